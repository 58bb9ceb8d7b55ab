// Rectangle copies and fills between software surfaces, clipped to both
// surfaces: whatever the arguments, nothing outside a surface is read or
// written.
#pragma once

#include <cstdint>

#include "gfx/Graphics.h"

// Gives the surface its size, every pixel 0.
void ResizeSurface(Surface& s, int width, int height);
void ReleaseSurface(Surface& s);
bool HasPixels(const Surface& s);

// Copies the rectangle (srcX, srcY, width, height) of src to dst at
// (destX, destY). keyed: pixels equal to key are left out. Negative sizes
// copy nothing.
void CopyRect(const Surface& src, int srcX, int srcY, int width, int height, Surface& dst,
              int destX, int destY, bool keyed, uint32_t key);

// Fills (left, top)-(right, bottom) inclusive with value.
void FillInclusive(Surface& s, int left, int top, int right, int bottom, uint32_t value);
void FillAll(Surface& s, uint32_t value);
