// The parts of the 640x480 picture that may have changed, as a grid of
// 8x4-pixel cells: what the graphics layer tracks between presents and what
// a display repaints.
#pragma once

#include <cstdint>

#include "gfx/DisplayBackend.h"

class ChangedCells {
public:
    static constexpr int CELL_W = 8, CELL_H = 4;
    static constexpr int COLS = SCREEN_WIDTH / CELL_W, ROWS = SCREEN_HEIGHT / CELL_H;

    void Clear();
    void SetAll();
    bool Any() const;
    bool All() const;
    // Marks every cell that the rectangle touches (clipped to the picture).
    void Add(int x, int y, int width, int height);
    void Add(const ChangedCells& other);
    // Unmarks every cell that the rectangle covers completely.
    void Remove(int x, int y, int width, int height);
    // Unmarks the cells marked in other.
    void Subtract(const ChangedCells& other);
    // Calls fn(column, row) for every marked cell.
    template <class F>
    void ForEachCell(F fn) const;
    void UnmarkCell(int column, int row) { bits_[row][column >> 6] &= ~(uint64_t(1) << (column & 63)); }
    // Whether the cell under pixel (x, y) is marked.
    bool Has(int x, int y) const;
    // Calls fn(x, y, width, height) with pixel rectangles, one per run of
    // marked cells, rows with the same runs joined: together exactly the
    // marked cells.
    template <class F>
    void ForEachRect(F fn) const;
    // The number of marked cells.
    int Count() const;

private:
    static constexpr int WORDS = (COLS + 63) / 64;
    bool SameRow(int a, int b) const;
    bool CellSet(int row, int col) const { return (bits_[row][col >> 6] >> (col & 63)) & 1; }

    uint64_t bits_[ROWS][WORDS] = {};
};

template <class F>
void ChangedCells::ForEachCell(F fn) const {
    for (int row = 0; row < ROWS; ++row)
        for (int w = 0; w < WORDS; ++w)
            for (uint64_t bits = bits_[row][w]; bits; bits &= bits - 1)
                fn(64 * w + __builtin_ctzll(bits), row);
}

template <class F>
void ChangedCells::ForEachRect(F fn) const {
    int row = 0;
    while (row < ROWS) {
        int end = row + 1;
        while (end < ROWS && SameRow(row, end)) ++end;
        int col = 0;
        while (col < COLS) {
            if (!CellSet(row, col)) {
                ++col;
                continue;
            }
            int last = col + 1;
            while (last < COLS && CellSet(row, last)) ++last;
            fn(col * CELL_W, row * CELL_H, (last - col) * CELL_W, (end - row) * CELL_H);
            col = last;
        }
        row = end;
    }
}
