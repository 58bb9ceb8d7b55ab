// Golden frames: whole presented frames stored as PNG files in
// tests/fixtures/racedisplay/, compared pixel for pixel. On a mismatch the
// expected and the actual frame are written as PNG files beside each other
// (in $KAVRO_DUMP_FRAMES, else golden-mismatch/ in the build folder) and
// the failure names the first differing pixel with both colours.
// KAVRO_UPDATE_GOLDEN=1 stores the actual frames instead; review the new
// pictures like a code change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG files of 8-bit RGB, compressed; the reader takes what the writer
// writes (no interlace, any of the five row filters) and refuses the rest.
bool WriteGoldenPng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
bool ReadGoldenPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height);

// The first pixel where two frames of the same size differ, -1 when none.
long FirstDifference(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual);

// Compares a 640 x 480 frame with the golden frame name; a gtest failure
// (with the PNGs written) on any difference.
void ExpectGoldenFrame(const std::string& name, const std::vector<uint32_t>& pixels);
