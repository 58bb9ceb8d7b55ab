// PCM WAVE files: 16-bit mono.
#pragma once

#include <cstdint>
#include <vector>

constexpr int EFFECT_RATE = 22050;

// The bytes of a RIFF WAVE file holding the samples as 16-bit mono PCM.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int rate);
