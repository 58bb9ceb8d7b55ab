// Reading Windows BMP files from memory: uncompressed 1-, 4-, 8-, 24- and
// 32-bit pictures, bottom-up or top-down. Every read stays inside the given
// bytes whatever they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Graphics.h"

struct BmpInfo {
    int headerSize = 0;  // 40 for the plain header
    int width = 0, height = 0;  // height > 0
    bool topDown = false;
    int bitsPerPixel = 0;
    int colourCount = 0;  // entries of the colour table that are read
    size_t tableOffset = 0, pixelOffset = 0, stride = 0;
};

// Checks the file header and the picture's layout. false: not a picture we
// can read (then nothing of info is meaningful).
bool ParseBmp(const uint8_t* data, size_t size, BmpInfo& info);

// The colours a bitmap gives the palette: the table of a 40-byte header with
// at most 8 bits per pixel (colours-used, or 2^bits when that is 0), without
// its trailing pure-black entries. Nothing for any other file.
std::vector<RGB> BmpPaletteColours(const uint8_t* data, size_t size);

// The picture stretched (nearest pixel) to width x height as 0xRRGGBB, row
// after row from the top. false when the file cannot be read.
bool DecodeBmpStretched(const uint8_t* data, size_t size, int width, int height,
                        std::vector<uint32_t>& out);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
