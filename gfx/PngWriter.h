// A small PNG encoder for frame dumps: 8-bit RGB, no filtering, the image
// data in uncompressed ("stored") deflate blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// pixels: width x height of 0xRRGGBB, row after row.
std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height);
bool WritePngFile(const std::string& path, const uint32_t* pixels, int width, int height);
