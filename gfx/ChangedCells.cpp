/*
 * Keeps a set of screen cells as one bit per cell and changes it by pixel rectangles or by another
 * set. Add rounds a rectangle outward and Remove rounds it inward, so a partly covered cell stays
 * marked rather than being lost. The bits beyond the last column stay zero because rows are marked
 * through RowMask; Count, All and SameRow rely on that.
 */
#include "gfx/ChangedCells.h"

#include <algorithm>
#include <bit>

namespace {

// Bits first..last-1 of a row of WORDS 64-bit words.
void RowMask(int first, int last, uint64_t out[], int words) {
    // For first = 60 and last = 70, word 0 gets bits 60 to 63 and word 1 gets bits 0 to 5.
    for (int w = 0; w < words; ++w) {
        int lo = std::max(first - 64 * w, 0), hi = std::min(last - 64 * w, 64);
        if (hi <= lo) {
            out[w] = 0;
        } else {
            // Shifting a 64-bit value by 64 is undefined, so a full upper end is handled apart.
            uint64_t upto = hi == 64 ? ~uint64_t(0) : (uint64_t(1) << hi) - 1;
            out[w] = upto & ~((uint64_t(1) << lo) - 1);
        }
    }
}

}  // namespace

void ChangedCells::Clear() {
    for (auto& row : bits_)
        for (uint64_t& w : row) w = 0;
}

void ChangedCells::SetAll() {
    uint64_t mask[WORDS];
    RowMask(0, COLS, mask, WORDS);
    for (auto& row : bits_)
        for (int w = 0; w < WORDS; ++w) row[w] = mask[w];
}

bool ChangedCells::Any() const {
    for (const auto& row : bits_)
        for (uint64_t w : row)
            if (w) return true;
    return false;
}

bool ChangedCells::All() const { return Count() == COLS * ROWS; }

int ChangedCells::Count() const {
    int n = 0;
    for (const auto& row : bits_)
        for (uint64_t w : row) n += std::popcount(w);
    return n;
}

void ChangedCells::Add(int x, int y, int width, int height) {
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t(x) + width, SCREEN_WIDTH);
    int64_t y1 = std::min<int64_t>(int64_t(y) + height, SCREEN_HEIGHT);
    // Rectangles that are empty, negative in size or wholly off the screen mark nothing.
    if (x1 <= x0 || y1 <= y0) return;
    uint64_t mask[WORDS];
    // x = 5 and width = 10 cover pixels 5 to 14, giving columns 0 up to but not including 2.
    RowMask(int(x0 / CELL_W), int((x1 + CELL_W - 1) / CELL_W), mask, WORDS);
    for (int64_t r = y0 / CELL_H; r < (y1 + CELL_H - 1) / CELL_H; ++r)
        for (int w = 0; w < WORDS; ++w) bits_[r][w] |= mask[w];
}

void ChangedCells::Add(const ChangedCells& other) {
    for (int r = 0; r < ROWS; ++r)
        for (int w = 0; w < WORDS; ++w) bits_[r][w] |= other.bits_[r][w];
}

void ChangedCells::Remove(int x, int y, int width, int height) {
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t(x) + width, SCREEN_WIDTH);
    int64_t y1 = std::min<int64_t>(int64_t(y) + height, SCREEN_HEIGHT);
    // Only the cells the rectangle covers completely.
    int c0 = int((x0 + CELL_W - 1) / CELL_W), c1 = int(x1 / CELL_W);
    int r0 = int((y0 + CELL_H - 1) / CELL_H), r1 = int(y1 / CELL_H);
    if (c1 <= c0 || r1 <= r0) return;
    uint64_t mask[WORDS];
    RowMask(c0, c1, mask, WORDS);
    for (int r = r0; r < r1; ++r)
        for (int w = 0; w < WORDS; ++w) bits_[r][w] &= ~mask[w];
}

bool ChangedCells::Has(int x, int y) const {
    if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return false;
    return CellSet(y / CELL_H, x / CELL_W);
}

bool ChangedCells::SameRow(int a, int b) const {
    for (int w = 0; w < WORDS; ++w)
        if (bits_[a][w] != bits_[b][w]) return false;
    return true;
}

void ChangedCells::Subtract(const ChangedCells& other) {
    for (int r = 0; r < ROWS; ++r)
        for (int w = 0; w < WORDS; ++w) bits_[r][w] &= ~other.bits_[r][w];
}
