// The 256-entry palette: built from the bitmaps' colour tables, with the
// fixed interface colours in entries 224-239.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/Graphics.h"

constexpr int FIXED_COLOUR_FIRST = 224;
constexpr int FIXED_COLOUR_COUNT = 16;
constexpr int BLANK_CELL_COLOUR = 229;

// The fixed colour of entry 224-239; black for any other entry.
RGB FixedColour(int entry);

// Fills palette from the colour tables of files (in slot order), then the
// fixed colours; every other entry black. false when the tables give more
// than PALETTE_BITMAP_COLOURS colours (palette left all black then).
bool BuildPalette(const std::vector<const std::vector<uint8_t>*>& files, RGB palette[256]);

// The entry nearest to colour (squared distance), the lowest on a tie.
int NearestPaletteEntry(const RGB palette[256], RGB colour);

inline uint32_t PackRGB(RGB c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }
inline RGB UnpackRGB(uint32_t v) {
    return RGB{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
