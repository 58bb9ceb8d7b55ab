/*
 * Works out how large a fixed-size frame is drawn in a given area and copies it there at a whole
 * factor. ScaleFrame clips the rectangle and picks a colour functor, Lookup or Direct; ScaleRows
 * then walks the destination rows, and ScaleRow builds the pixels of one. The functor is a
 * template argument, so the palette choice is made once per call, not per pixel.
 */
#include "gfx/FrameScale.h"

#include <algorithm>
#include <cstring>

#include "gfx/DisplayBackend.h"

namespace {

constexpr uint32_t OPAQUE = 0xFF000000u;

struct Direct {
    uint32_t operator()(uint32_t v) const { return v | OPAQUE; }
};
struct Lookup {
    const uint32_t* table;
    // The mask keeps any value inside the 256-entry table.
    uint32_t operator()(uint32_t v) const { return table[v & 0xFF]; }
};

// One destination row [x0, x1) from source row s, written from d on.
template <class Colour>
void ScaleRow(const uint32_t* __restrict s, int k, int x0, int x1, uint32_t* __restrict d,
              Colour colour) {
    if (k == 1) {
        s += x0;
        for (int n = x1 - x0, i = 0; i < n; ++i) d[i] = colour(s[i]);
        return;
    }
    int x = x0;
    // With k = 3, x0 = 4 and x1 = 11, sx starts at 1: pixels 4 and 5 take source 1, the whole run
    // 6 to 8 takes source 2, and the tail 9 and 10 takes source 3.
    int sx = x0 / k;
    // A partly covered first source pixel.
    if (x0 % k) {
        uint32_t v = colour(s[sx++]);
        int n = std::min(k - x0 % k, x1 - x);
        for (int j = 0; j < n; ++j) *d++ = v;
        x += n;
    }
    if (k == 2) {
        for (; x + 2 <= x1; x += 2, ++sx, d += 2) {
            uint32_t v = colour(s[sx]);
            d[0] = v;
            d[1] = v;
        }
    } else {
        for (; x + k <= x1; x += k, ++sx, d += k) {
            uint32_t v = colour(s[sx]);
            for (int j = 0; j < k; ++j) d[j] = v;
        }
    }
    if (x < x1) {
        uint32_t v = colour(s[sx]);
        while (x++ < x1) *d++ = v;
    }
}

template <class Colour>
void ScaleRows(const uint32_t* src, int k, int x0, int y0, int x1, int y1, uint32_t* dst,
               ptrdiff_t stride, Colour colour) {
    for (int y = y0; y < y1; ++y, dst += stride) {
        // The k rows of one source row are alike: the first is built, the
        // others repeat it.
        if (y % k != 0 && y > y0) {
            std::memcpy(dst, dst - stride, sizeof(uint32_t) * static_cast<size_t>(x1 - x0));
            continue;
        }
        ScaleRow(src + static_cast<ptrdiff_t>(y / k) * SCREEN_WIDTH, k, x0, x1, dst, colour);
    }
}

}  // namespace

int FrameScaleFactor(int width, int height) {
    int k = std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
    // A smaller area gives k = 0, raised to 1 so the picture keeps its full size and overhangs the
    // area.
    return k < 1 ? 1 : k;
}

FramePlacement PlaceFrame(int width, int height) {
    FramePlacement p;
    p.scale = FrameScaleFactor(width, height);
    p.width = SCREEN_WIDTH * p.scale;
    p.height = SCREEN_HEIGHT * p.scale;
    p.x = (width - p.width) / 2;
    p.y = (height - p.height) / 2;
    return p;
}

int FittingWindowScale(int workWidth, int workHeight, int frameWidth, int frameHeight, int extraHeight) {
    for (int k = WINDOW_SCALE_MAX; k > 1; --k) {
        // 64-bit sums: the sizes come from the window system.
        long long w = static_cast<long long>(SCREEN_WIDTH) * k + frameWidth;
        long long h = static_cast<long long>(SCREEN_HEIGHT) * k + frameHeight + extraHeight;
        if (w <= workWidth && h <= workHeight) return k;
    }
    return 1;
}

void ScaleFrame(const uint32_t* src, const uint32_t* palette, int k, int x0, int y0, int x1,
                int y1, uint32_t* dst, ptrdiff_t stride) {
    if (!src || !dst || k < 1) return;
    // Clipping moves the rectangle's top-left, and dst with it.
    if (x0 < 0) dst -= x0, x0 = 0;
    // y0 = -2 moves dst on by two strides, so the first visible row still lands in its own place.
    if (y0 < 0) dst -= static_cast<ptrdiff_t>(y0) * stride, y0 = 0;
    x1 = std::min(x1, SCREEN_WIDTH * k);
    y1 = std::min(y1, SCREEN_HEIGHT * k);
    if (x1 <= x0 || y1 <= y0) return;
    if (palette) {
        uint32_t table[256];
        // Alpha is set here once per entry, which spares Lookup an OR per pixel.
        for (int i = 0; i < 256; ++i) table[i] = palette[i] | OPAQUE;
        ScaleRows(src, k, x0, y0, x1, y1, dst, stride, Lookup{table});
    } else {
        ScaleRows(src, k, x0, y0, x1, y1, dst, stride, Direct{});
    }
}
