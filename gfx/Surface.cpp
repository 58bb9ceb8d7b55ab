/*
 * Copies and fills work on surfaces whose rows lie one after another, width pixels apart, in one
 * vector. The rectangle operations first test HasPixels, then clip, and only then form row
 * pointers, so their loops need no bounds checks. On a surface without pixels, as ReleaseSurface
 * leaves it, they do nothing.
 */
#include "gfx/Surface.h"

#include <algorithm>
#include <cstring>

void ResizeSurface(Surface& s, int width, int height) {
    s.width = width;
    s.height = height;
    s.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void ReleaseSurface(Surface& s) {
    s.width = s.height = 0;
    // Swapping with an empty vector drops the storage; clear() would keep the capacity.
    std::vector<uint32_t>().swap(s.pixels);
}

bool HasPixels(const Surface& s) {
    return s.width > 0 && s.height > 0 &&
           s.pixels.size() >= static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
}

namespace {

// Clips one axis of a copy; 64-bit so extreme arguments cannot overflow.
bool ClipAxis(int64_t& src, int64_t& dst, int64_t& len, int64_t srcSize, int64_t dstSize) {
    // Cutting the front off the source moves the target start by the same amount: src -3, dst 5,
    // len 10 becomes src 0, dst 8, len 7.
    if (src < 0) {
        dst -= src;
        len += src;
        src = 0;
    }
    if (dst < 0) {
        src -= dst;
        len += dst;
        dst = 0;
    }
    len = std::min({len, srcSize - src, dstSize - dst});
    return len > 0;
}

// __restrict promises that the rows do not overlap, so this is only for two different surfaces.
// d[x] is written on every pass, with its own value where the key matches, so the store needs no
// condition.
void CopyRowKeyed(const uint32_t* __restrict s, uint32_t* __restrict d, int n, uint32_t key) {
    for (int x = 0; x < n; ++x) {
        uint32_t v = s[x];
        d[x] = v != key ? v : d[x];
    }
}

}  // namespace

void CopyRect(const Surface& src, int srcX, int srcY, int width, int height, Surface& dst,
              int destX, int destY, bool keyed, uint32_t key) {
    if (!HasPixels(src) || !HasPixels(dst)) return;
    int64_t sx = srcX, sy = srcY, dx = destX, dy = destY, w = width, h = height;
    if (!ClipAxis(sx, dx, w, src.width, dst.width)) return;
    if (!ClipAxis(sy, dy, h, src.height, dst.height)) return;
    const uint32_t* s = src.pixels.data() + sy * src.width + sx;
    uint32_t* d = dst.pixels.data() + dy * dst.width + dx;
    const int n = static_cast<int>(w);
    if (&src == &dst) {
        // Same surface: rows in an order that never reads a row already written.
        for (int64_t row = 0; row < h; ++row) {
            // Moving down starts with the bottom row. With sy 0, dy 1 and h 3, row 2 goes to 3
            // first, then 1 to 2; from the top, row 1 would be overwritten before it was read.
            int64_t r = dy > sy ? h - 1 - row : row;
            const uint32_t* sr = s + r * src.width;
            uint32_t* dr = d + r * dst.width;
            if (!keyed) {
                std::memmove(dr, sr, static_cast<size_t>(n) * sizeof(uint32_t));
            } else {
                // The row may overlap itself sideways, so it is read whole before any pixel is
                // written.
                std::vector<uint32_t> tmp(sr, sr + n);
                for (int x = 0; x < n; ++x)
                    if (tmp[x] != key) dr[x] = tmp[x];
            }
        }
        return;
    }
    for (int64_t row = 0; row < h; ++row, s += src.width, d += dst.width) {
        if (keyed)
            CopyRowKeyed(s, d, n, key);
        else
            std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
    }
}

void FillInclusive(Surface& s, int left, int top, int right, int bottom, uint32_t value) {
    if (!HasPixels(s)) return;
    int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
    int64_t r = std::min<int64_t>(right, s.width - 1), b = std::min<int64_t>(bottom, s.height - 1);
    if (l > r || t > b) return;
    for (int64_t y = t; y <= b; ++y) {
        uint32_t* row = s.pixels.data() + y * s.width;
        // right is inclusive while std::fill stops before its end, hence the + 1.
        std::fill(row + l, row + r + 1, value);
    }
}

void FillAll(Surface& s, uint32_t value) {
    // Clearing to 0, every frame of every screen, is the common case: memset
    // is several times faster than the element loop on a 1.2 MB surface.
    if (value == 0) {
        if (!s.pixels.empty()) std::memset(s.pixels.data(), 0, s.pixels.size() * sizeof(uint32_t));
        return;
    }
    std::fill(s.pixels.begin(), s.pixels.end(), value);
}
