#include "gfx/ColorBar.h"

#include "gfx/Graphics.h"

namespace {

// The 12x12 threshold map of the dither cells: a 4x4 ordered pattern whose
// every step is spread again over a 3x3 pattern, so the 144 thresholds are
// 0..143, each once, and every level lights evenly spread pixels.
int Threshold(int x, int y) {
    static const int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    static const int spread3[3][3] = {{0, 5, 2}, {3, 8, 7}, {6, 1, 4}};
    return bayer4[y % 4][x % 4] * 9 + spread3[y / 4][x / 4];
}

void PutLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
void PutLe16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}

std::vector<uint8_t> BuildFile() {
    constexpr int w = COLORBAR_WIDTH, h = COLORBAR_HEIGHT;
    constexpr size_t stride = ((w + 31) / 32) * 4;
    constexpr size_t tableOffset = 14 + 40, pixelOffset = tableOffset + 8;
    std::vector<uint8_t> f(pixelOffset + stride * h, 0);
    f[0] = 'B';
    f[1] = 'M';
    PutLe32(f, 2, static_cast<uint32_t>(f.size()));
    PutLe32(f, 10, pixelOffset);
    PutLe32(f, 14, 40);
    PutLe32(f, 18, w);
    PutLe32(f, 22, h);
    PutLe16(f, 26, 1);
    PutLe16(f, 28, 1);
    PutLe32(f, 46, 2);  // colours used
    // Table: 0 black, 1 magenta (B, G, R, 0).
    f[tableOffset + 4] = 255;
    f[tableOffset + 6] = 255;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = f.data() + pixelOffset + stride * (h - 1 - y);  // bottom-up
        for (int x = 0; x < w; ++x)
            if (ColorBarMagenta(x, y)) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    return f;
}

}  // namespace

bool ColorBarMagenta(int x, int y) {
    if (x < 0 || y < 0 || x >= COLORBAR_WIDTH || y >= COLORBAR_HEIGHT) return false;
    int column = x / COLORBAR_CELL, cx = x % COLORBAR_CELL, cy = y % COLORBAR_CELL;
    switch (y / COLORBAR_CELL) {
    case 0: return cy < column;
    case 1: return Threshold(cx, cy) < COLORBAR_CELL * column;
    default: return cx < column;
    }
}

const std::vector<uint8_t>& ColorBarBitmapFile() {
    static const std::vector<uint8_t> file = BuildFile();
    return file;
}
