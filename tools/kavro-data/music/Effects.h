// The sound-effect synthesiser: an effect is a recipe of layers (tones,
// filtered noise, an engine, a crowd, a tune) mixed into one mono signal.
// The recipe notation is described in data-src/sfx/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a recipe and renders it at EFFECT_RATE, normalised to the recipe's
// peak. Returns 0, or -1 with a message in error.
int SynthesiseEffect(const std::string& recipePath, std::vector<int16_t>& samples, std::string& error);
