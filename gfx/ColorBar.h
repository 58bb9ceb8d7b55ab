// The program's built-in colour-bar bitmap "IDB_COLORBAR": 156x36, black and
// magenta (255, 0, 255), in 12x12 cells of 13 columns. Rows 12-23 are the
// dither cells of the dissolve and the window-mode fade: column n has 12n of
// its 144 pixels magenta in an ordered pattern (column 0 all black, column 12
// all magenta). Rows 0-11 are horizontal stripe cells (column n: its top n
// rows magenta), rows 24-35 vertical bar cells (column n: its left n columns
// magenta).
#pragma once

#include <cstdint>
#include <vector>

constexpr int COLORBAR_CELL = 12;

// The bitmap as the bytes of a 1-bit BMP file with a 40-byte header and the
// colour table black, magenta: the palette build takes both colours from it.
const std::vector<uint8_t>& ColorBarBitmapFile();

// True when pixel (x, y) of the colour bar is magenta.
bool ColorBarMagenta(int x, int y);
