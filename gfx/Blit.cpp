// The blits of the screens: rectangles, tiles, glyphs, the dissolve, the
// scroll, fills.
#include <algorithm>

#include "gfx/ColorBar.h"
#include "gfx/Graphics.h"
#include "gfx/Surface.h"

namespace {

// Positions computed from caller values in 64 bits, brought back into int
// range (anything clamped lies far outside every surface).
int Pos(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
}

// The source rectangle of cell tile in a sheet of across x down cells of
// size; false when the tile lies outside the sheet.
bool CellOrigin(int tile, int across, int down, int size, int& x, int& y) {
    if (across <= 0 || tile < 0) return false;
    int row = tile / across;
    if (row >= down) return false;
    x = (tile % across) * size;
    y = row * size;
    return true;
}

}  // namespace

int Graphics::BlitRect(int destX, int destY, int srcX, int srcY, int width, int height, int keyed) {
    const Surface* src = SourceSurface();
    if (!src) return -1;
    if (width < 0 || height < 0 || !HasPixels(back_)) return 0;
    CopyRect(*src, srcX, srcY, width, height, back_, destX, destY, keyed == 1, src->colourKey);
    return 1;
}

int Graphics::BlitDissolve(int destX, int destY, int srcX, int srcY, int width, int height,
                           int phase) {
    const Surface* src = SourceSurface();
    if (!src) return -1;
    if (colorBarSlot_ < 0 || !HasPixels(slots_[colorBarSlot_].surface)) return -1;
    if (width < 0 || height < 0 || !HasPixels(back_) || !HasPixels(work_)) return 0;
    const Surface& bar = slots_[colorBarSlot_].surface;
    CopyRect(*src, srcX, srcY, width, height, work_, 0, 0, false, 0);
    // The cell's black pixels overwrite the copy; its magenta ones keep it.
    int64_t cellX = int64_t(COLORBAR_CELL) * phase;
    int tilesRight = static_cast<int>(std::min<int64_t>(int64_t(width) + 24, work_.width));
    int tilesDown = static_cast<int>(std::min<int64_t>(int64_t(height) + 24, work_.height));
    for (int y = 0; y < tilesDown; y += COLORBAR_CELL)
        for (int x = 0; x < tilesRight; x += COLORBAR_CELL)
            CopyRect(bar, Pos(cellX), COLORBAR_CELL, COLORBAR_CELL, COLORBAR_CELL, work_, x, y,
                     true, bar.colourKey);
    CopyRect(work_, 0, 0, width, height, back_, destX, destY, true, work_.colourKey);
    return 1;
}

int Graphics::DrawTile16(int toFront, int x, int y, int tile) {
    const Surface* src = SourceSurface();
    if (!src) return -1;
    const BitmapSlot& slot = slots_[SourceSlot];
    int sx, sy;
    if (!CellOrigin(tile, slot.cells16Across, slot.cells16Down, 16, sx, sy)) return 0;
    Surface& dst = toFront ? front_ : back_;
    if (!HasPixels(dst)) return 0;
    CopyRect(*src, sx, sy, 16, 16, dst, Pos(int64_t(x) + DrawOffsetX), Pos(int64_t(y) + DrawOffsetY),
             false, 0);
    return 1;
}

int Graphics::DrawTilePart(int x, int y, int tile, int dx, int dy, int width, int height) {
    const Surface* src = SourceSurface();
    if (!src) return -1;
    const BitmapSlot& slot = slots_[SourceSlot];
    int sx, sy;
    if (!CellOrigin(tile, slot.cells16Across, slot.cells16Down, 16, sx, sy)) return 0;
    if (width < 0 || height < 0 || !HasPixels(back_)) return 0;
    CopyRect(*src, Pos(int64_t(sx) + dx), Pos(int64_t(sy) + dy), width, height, back_,
             Pos(int64_t(x) + DrawOffsetX), Pos(int64_t(y) + DrawOffsetY), false, 0);
    return 1;
}

int Graphics::DrawTile32Keyed(int, int x, int y, int tile, int) {
    const Surface* src = SourceSurface();
    if (!src) return -1;
    const BitmapSlot& slot = slots_[SourceSlot];
    int sx, sy;
    if (!CellOrigin(tile, slot.cells32Across, slot.cells32Down, 32, sx, sy)) return 0;
    if (!HasPixels(back_)) return 0;
    CopyRect(*src, sx, sy, 32, 32, back_, Pos(int64_t(x) + DrawOffsetX),
             Pos(int64_t(y) + DrawOffsetY), true, src->colourKey);
    return 1;
}

namespace {

int GlyphBlit(Graphics& g, const Surface& src, const BitmapSlot& slot, Surface& front,
              Surface& back, int toFront, int x, int y, int tile, int height, bool keyed) {
    int sx, sy;
    if (!CellOrigin(tile, slot.cells16Across, slot.cells16Down, 16, sx, sy)) return 0;
    int h = std::clamp(height, 0, 16);
    Surface& dst = toFront ? front : back;
    if (!HasPixels(dst)) return 0;
    // To back the drawn rows sit at the bottom of the 16-pixel cell.
    int64_t top = int64_t(y) + g.DrawOffsetY + (toFront ? 0 : 16 - h);
    CopyRect(src, sx, sy, 16, h, dst, Pos(int64_t(x) + g.DrawOffsetX), Pos(top), keyed,
             src.colourKey);
    return 1;
}

}  // namespace

int Graphics::DrawGlyph(int toFront, int x, int y, int tile, int height) {
    const Surface* src = SourceSurface();
    if (!src) return -1;
    return GlyphBlit(*this, *src, slots_[SourceSlot], front_, back_, toFront, x, y, tile, height,
                     false);
}

int Graphics::DrawGlyphKeyed(int toFront, int x, int y, int tile, int, int height) {
    const Surface* src = SourceSurface();
    if (!src) return -1;
    return GlyphBlit(*this, *src, slots_[SourceSlot], front_, back_, toFront, x, y, tile, height,
                     true);
}

int Graphics::ScrollFromFront(const Rect& rect, int dx, int dy) {
    if (!HasPixels(front_) || !HasPixels(back_)) return 0;
    // The part of rect that stays inside it after the move by (-dx, -dy).
    int64_t left = int64_t(rect.left) + std::max(dx, 0), right = int64_t(rect.right) + std::min(dx, 0);
    int64_t top = int64_t(rect.top) + std::max(dy, 0), bottom = int64_t(rect.bottom) + std::min(dy, 0);
    if (right <= left || bottom <= top) return 1;
    int64_t sx = left + DrawOffsetX, sy = top + DrawOffsetY;
    int w = static_cast<int>(std::min<int64_t>(right - left, 1 << 30));
    int h = static_cast<int>(std::min<int64_t>(bottom - top, 1 << 30));
    CopyRect(front_, Pos(sx), Pos(sy), w, h, back_, Pos(sx - dx), Pos(sy - dy), false, 0);
    return 1;
}

void Graphics::FillRect(const Rect& rect, int colour) {
    FillInclusive(back_, rect.left, rect.top, rect.right, rect.bottom, PixelValue(colour));
}

void Graphics::ClearBackBuffer() { FillAll(back_, 0); }
