// The one pass from a presented frame to the image a window shows: the
// palette look-up (full screen), the whole-factor nearest-neighbour scaling
// and the write into the destination, each destination pixel written once
// (the repeated rows of a factor above 1 as copies of the row just written).
#pragma once

#include <cstddef>
#include <cstdint>

// The largest whole factor that fits a 640x480 picture into width x height (>= 1).
int FrameScaleFactor(int width, int height);

// Where the 640x480 picture goes in an area of width x height: scaled by the
// largest whole factor that fits, centred, the bars around it split evenly
// (an odd pixel goes to the right or bottom bar). An area smaller than the
// picture shows about its middle (x or y negative).
struct FramePlacement {
    int scale = 1;
    int x = 0, y = 0;
    int width = 0, height = 0;  // the scaled picture
};
FramePlacement PlaceFrame(int width, int height);

// The window sizes offered: the picture at 1x to 4x.
constexpr int WINDOW_SCALE_MAX = 4;
// The largest window size 1..WINDOW_SCALE_MAX whose client area (the picture
// at that factor, plus extraHeight for the menu bar) and the window frame
// (frameWidth, frameHeight) fit the screen's work area; 1 when none does.
int FittingWindowScale(int workWidth, int workHeight, int frameWidth, int frameHeight, int extraHeight);

// Writes the rectangle [x0, x1) x [y0, y1) of the frame scaled by k (those
// are coordinates in the scaled picture, 0..640k x 0..480k; the rectangle is
// clipped to it). src: 640x480 values, 0xRRGGBB, or palette indices (low
// byte) when palette (256 colours 0xRRGGBB) is given. dst: where the
// rectangle's top-left pixel goes, stride pixels from one row to the next.
// Written pixels are opaque (alpha 0xFF), as Qt's RGB32 images hold them.
void ScaleFrame(const uint32_t* src, const uint32_t* palette, int k, int x0, int y0, int x1,
                int y1, uint32_t* dst, ptrdiff_t stride);
