// The blits of the screens: rectangles, tiles, glyphs, the dissolve, the
// scroll, fills. Drawing into back is recorded (Record) and done later in
// the same order (Execute); drawing into front is done at once.
#include <algorithm>

#include "gfx/ColorBar.h"
#include "gfx/Graphics.h"
#include "gfx/Surface.h"

namespace {

// Positions computed from caller values in 64 bits, brought back into int
// range (anything clamped lies far outside every surface).
int Pos(int64_t v) {
    // With x = 2147483647 and DrawOffsetX = 10 the 64-bit sum is 2147483657, which becomes
    // 1073741824 here instead of wrapping to a negative position.
    return static_cast<int>(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
}

// The source rectangle of cell tile in a sheet of across x down cells of
// size; false when the tile lies outside the sheet.
bool CellOrigin(int tile, int across, int down, int size, int& x, int& y) {
    // across is the divisor below, so zero must be turned away first.
    if (across <= 0 || tile < 0) return false;
    // Tile 23 in a sheet 10 cells across, with size 16, is in row 2 and column 3, so x = 48 and y
    // = 32.
    int row = tile / across;
    if (row >= down) return false;
    x = (tile % across) * size;
    y = row * size;
    return true;
}

}  // namespace

// Gives -1 without a source surface, 0 for a tile outside the sheet and 1 when the cell was found.
// sx and sy are set only for 1, so callers return any other result as it is.
int Graphics::FindCell(int tile, int size, const Surface*& src, int& sx, int& sy) const {
    src = SourceSurface();
    if (!src) return -1;
    const BitmapSlot& slot = slots_[SourceSlot];
    bool inside = size == 32 ? CellOrigin(tile, slot.cells32Across, slot.cells32Down, 32, sx, sy)
                             : CellOrigin(tile, slot.cells16Across, slot.cells16Down, 16, sx, sy);
    return inside ? 1 : 0;
}

// Positions are used as given, without the DrawOffsetX and DrawOffsetY that the tile methods add.
// Only keyed == 1 turns the colour key on; any other value copies every pixel.
int Graphics::BlitRect(int destX, int destY, int srcX, int srcY, int width, int height, int keyed) {
    const Surface* src = SourceSurface();
    if (!src) return -1;
    if (width < 0 || height < 0 || !HasPixels(back_)) return 0;
    DrawOp op;
    op.source = SourceSlot;
    op.srcX = srcX, op.srcY = srcY, op.width = width, op.height = height;
    op.destX = destX, op.destY = destY;
    op.keyed = keyed == 1;
    // The key travels with the operation, so Execute needs no second look at the source's key.
    op.value = src->colourKey;
    Record(op);
    return 1;
}

// A missing source or colour bar gives -1; a negative size or a missing back or work surface gives
// 0. The mixing itself waits for Execute, which uses work_ as scratch space.
int Graphics::BlitDissolve(int destX, int destY, int srcX, int srcY, int width, int height,
                           int phase) {
    const Surface* src = SourceSurface();
    if (!src) return -1;
    if (colorBarSlot_ < 0 || !HasPixels(slots_[colorBarSlot_].surface)) return -1;
    if (width < 0 || height < 0 || !HasPixels(back_) || !HasPixels(work_)) return 0;
    DrawOp op;
    op.kind = DrawOp::DISSOLVE;
    op.source = SourceSlot;
    op.srcX = srcX, op.srcY = srcY, op.width = width, op.height = height;
    op.destX = destX, op.destY = destY;
    // The last step of a dissolve copies from work_ to back_, so it needs the key of work_, not
    // that of the source.
    op.value = work_.colourKey;
    op.phase = phase;
    op.bar = colorBarSlot_;
    Record(op);
    return 1;
}

int Graphics::DrawTile16(int toFront, int x, int y, int tile) {
    const Surface* src;
    int sx, sy;
    if (int found = FindCell(tile, 16, src, sx, sy); found != 1) return found;
    Surface& dst = toFront ? front_ : back_;
    if (!HasPixels(dst)) return 0;
    int dx = Pos(int64_t(x) + DrawOffsetX), dy = Pos(int64_t(y) + DrawOffsetY);
    if (toFront) {
        // CopyToFront first does all pending drawing, so a tile drawn to front keeps its place in
        // the order of calls.
        CopyToFront(*src, sx, sy, 16, 16, dx, dy, false, 0);
        return 1;
    }
    DrawOp op;
    op.source = SourceSlot;
    op.srcX = sx, op.srcY = sy, op.width = 16, op.height = 16, op.destX = dx, op.destY = dy;
    Record(op);
    return 1;
}

// dx and dy move the source position within the sheet, not the destination. For a cell at sx = 48,
// dx = 4 and width = 8 read columns 52 to 59 and draw them starting at x.
int Graphics::DrawTilePart(int x, int y, int tile, int dx, int dy, int width, int height) {
    const Surface* src;
    int sx, sy;
    if (int found = FindCell(tile, 16, src, sx, sy); found != 1) return found;
    if (width < 0 || height < 0 || !HasPixels(back_)) return 0;
    DrawOp op;
    op.source = SourceSlot;
    op.srcX = Pos(int64_t(sx) + dx), op.srcY = Pos(int64_t(sy) + dy);
    op.width = width, op.height = height;
    op.destX = Pos(int64_t(x) + DrawOffsetX), op.destY = Pos(int64_t(y) + DrawOffsetY);
    Record(op);
    return 1;
}

// The two unnamed parameters have no effect: the tile goes to back, with the source's colour key.
int Graphics::DrawTile32Keyed(int, int x, int y, int tile, int) {
    const Surface* src;
    int sx, sy;
    if (int found = FindCell(tile, 32, src, sx, sy); found != 1) return found;
    if (!HasPixels(back_)) return 0;
    DrawOp op;
    op.source = SourceSlot;
    op.srcX = sx, op.srcY = sy, op.width = 32, op.height = 32;
    op.destX = Pos(int64_t(x) + DrawOffsetX), op.destY = Pos(int64_t(y) + DrawOffsetY);
    op.keyed = 1;
    op.value = src->colourKey;
    Record(op);
    return 1;
}

// Draws every second pixel of the cell in a chessboard pattern, so what lies beneath shows between
// them. clip is in the same coordinates as x and y, before the draw offset is added.
int Graphics::DrawTile32Sheer(int x, int y, int tile, const Rect& clip) {
    const Surface* src;
    int sx, sy;
    if (int found = FindCell(tile, 32, src, sx, sy); found != 1) return found;
    if (!HasPixels(back_)) return 0;
    // The part of the cell inside clip; the pattern keeps to the cell.
    int64_t left = std::max<int64_t>(x, clip.left), right = std::min<int64_t>(int64_t(x) + 32, clip.right);
    int64_t top = std::max<int64_t>(y, clip.top), bottom = std::min<int64_t>(int64_t(y) + 32, clip.bottom);
    // A cell wholly outside clip counts as success, and nothing is recorded.
    if (right <= left || bottom <= top) return 1;
    int ox = static_cast<int>(left - x), oy = static_cast<int>(top - y);
    DrawOp op;
    op.kind = DrawOp::SHEER;
    op.source = SourceSlot;
    op.srcX = sx + ox, op.srcY = sy + oy;
    op.width = static_cast<int>(right - left), op.height = static_cast<int>(bottom - top);
    op.destX = Pos(left + DrawOffsetX), op.destY = Pos(top + DrawOffsetY);
    op.keyed = 1;
    op.value = src->colourKey;
    // Keeps the pattern fixed to the cell when clipping cuts its left or top. With x = 100 and
    // clip.left = 103, ox is 3 and the phase 1, so Execute starts the first row at i = 1, which is
    // cell column 4, a column the unclipped tile also draws.
    op.phase = (ox + oy) & 1;
    Record(op);
    return 1;
}

// The common body of DrawGlyph and DrawGlyphKeyed. It takes the top h rows of the cell, with h
// held to 0..16 so that a large height cannot reach into the cell below.
int Graphics::GlyphBlit(int toFront, int x, int y, int tile, int height, bool keyed) {
    const Surface* src;
    int sx, sy;
    if (int found = FindCell(tile, 16, src, sx, sy); found != 1) return found;
    int h = std::clamp(height, 0, 16);
    Surface& dst = toFront ? front_ : back_;
    if (!HasPixels(dst)) return 0;
    // To back the drawn rows sit at the bottom of the 16-pixel cell.
    int64_t top = int64_t(y) + DrawOffsetY + (toFront ? 0 : 16 - h);
    int dx = Pos(int64_t(x) + DrawOffsetX);
    if (toFront) {
        CopyToFront(*src, sx, sy, 16, h, dx, Pos(top), keyed, src->colourKey);
        return 1;
    }
    DrawOp op;
    op.source = SourceSlot;
    op.srcX = sx, op.srcY = sy, op.width = 16, op.height = h, op.destX = dx, op.destY = Pos(top);
    op.keyed = keyed;
    op.value = src->colourKey;
    Record(op);
    return 1;
}

int Graphics::DrawGlyph(int toFront, int x, int y, int tile, int height) {
    return GlyphBlit(toFront, x, y, tile, height, false);
}

int Graphics::DrawGlyphKeyed(int toFront, int x, int y, int tile, int, int height) {
    return GlyphBlit(toFront, x, y, tile, height, true);
}

int Graphics::ScrollFromFront(const Rect& rect, int dx, int dy) {
    if (!HasPixels(front_) || !HasPixels(back_)) return 0;
    // The part of rect that stays inside it after the move by (-dx, -dy).
    int64_t left = int64_t(rect.left) + std::max(dx, 0), right = int64_t(rect.right) + std::min(dx, 0);
    int64_t top = int64_t(rect.top) + std::max(dy, 0), bottom = int64_t(rect.bottom) + std::min(dy, 0);
    if (right <= left || bottom <= top) return 1;
    int64_t sx = left + DrawOffsetX, sy = top + DrawOffsetY;
    DrawOp op;
    op.source = FROM_FRONT;
    op.srcX = Pos(sx), op.srcY = Pos(sy);
    op.width = static_cast<int>(std::min<int64_t>(right - left, 1 << 30));
    op.height = static_cast<int>(std::min<int64_t>(bottom - top, 1 << 30));
    op.destX = Pos(sx - dx), op.destY = Pos(sy - dy);
    Record(op);
    return 1;
}

void Graphics::FillRect(const Rect& rect, int colour) {
    if (!HasPixels(back_)) return;
    DrawOp op;
    op.kind = DrawOp::FILL;
    // A fill keeps its right and bottom corner, both inclusive, in width and height; OpRect and
    // FillInclusive read them that way. The draw offset is not added.
    op.destX = rect.left, op.destY = rect.top, op.width = rect.right, op.height = rect.bottom;
    op.value = PixelValue(colour);
    Record(op);
}

void Graphics::ClearBackBuffer() {
    if (!HasPixels(back_)) return;
    DrawOp op;
    op.kind = DrawOp::CLEAR;
    // Record can drop the operations waiting before a clear, unless one of them is a dissolve.
    Record(op);
}

// Carries out one operation, called by Flush in recorded order or by Record at once while eager_
// is set. The meaning of phase depends on the kind: a bar column for DISSOLVE, a pattern parity
// for SHEER, and an index into selfCopies_ for a copy of front onto itself.
void Graphics::Execute(const DrawOp& op) {
    switch (op.kind) {
    case DrawOp::COPY: {
        // Record stored the changed cells of that moment under this index, so selfCopies_ must
        // live until the operation has run. Without a valid index the whole rectangle is copied
        // below.
        if (op.source == FROM_FRONT && op.srcX == op.destX && op.srcY == op.destY &&
            op.phase >= 0 && static_cast<size_t>(op.phase) < selfCopies_.size()) {
            // Front onto itself: back already equals front outside these cells.
            const int64_t l = op.srcX, t = op.srcY;
            const int64_t r = l + op.width, b = t + op.height;
            selfCopies_[op.phase].ForEachRect([&](int x, int y, int w, int h) {
                int64_t x0 = std::max<int64_t>(x, l), y0 = std::max<int64_t>(y, t);
                int64_t x1 = std::min<int64_t>(int64_t(x) + w, r), y1 = std::min<int64_t>(int64_t(y) + h, b);
                if (x1 > x0 && y1 > y0)
                    CopyRect(front_, int(x0), int(y0), int(x1 - x0), int(y1 - y0), back_, int(x0),
                             int(y0), false, 0);
            });
            break;
        }
        const Surface& src = op.source == FROM_FRONT ? front_ : slots_[op.source].surface;
        CopyRect(src, op.srcX, op.srcY, op.width, op.height, back_, op.destX, op.destY,
                 op.keyed != 0, op.value);
        break;
    }
    case DrawOp::FILL:
        FillInclusive(back_, op.destX, op.destY, op.width, op.height, op.value);
        break;
    case DrawOp::CLEAR:
        FillAll(back_, 0);
        break;
    case DrawOp::DISSOLVE: {
        const Surface& src = slots_[op.source].surface;
        const Surface& bar = slots_[op.bar].surface;
        // The source goes to the corner of work_ first, so that the pattern can be stamped on it
        // without touching the source or back.
        CopyRect(src, op.srcX, op.srcY, op.width, op.height, work_, 0, 0, false, 0);
        // The cell's black pixels overwrite the copy; its magenta ones keep it.
        int64_t cellX = int64_t(COLORBAR_CELL) * op.phase;
        // The stamping may run up to two cells past the rectangle but stops at the edge of work_;
        // the final copy takes only op.width by op.height.
        int tilesRight = static_cast<int>(std::min<int64_t>(int64_t(op.width) + 24, work_.width));
        int tilesDown = static_cast<int>(std::min<int64_t>(int64_t(op.height) + 24, work_.height));
        for (int y = 0; y < tilesDown; y += COLORBAR_CELL)
            for (int x = 0; x < tilesRight; x += COLORBAR_CELL)
                CopyRect(bar, Pos(cellX), COLORBAR_CELL, COLORBAR_CELL, COLORBAR_CELL, work_, x, y,
                         true, bar.colourKey);
        // Pixels of work_ that equal its key are skipped here, so back keeps its own pixels there.
        CopyRect(work_, 0, 0, op.width, op.height, back_, op.destX, op.destY, true, op.value);
        break;
    }
    case DrawOp::SHEER: {
        const Surface& src = slots_[op.source].surface;
        if (!HasPixels(src)) break;
        // This loop indexes the pixels directly, so it has to test each row and column against
        // both surfaces itself.
        for (int j = 0; j < op.height; ++j) {
            int64_t sy = int64_t(op.srcY) + j, dy = int64_t(op.destY) + j;
            if (sy < 0 || sy >= src.height || dy < 0 || dy >= back_.height) continue;
            // With phase 0, row 0 draws columns 0, 2, 4 and row 1 draws 1, 3, 5; phase 1 swaps
            // them.
            for (int i = (j + op.phase) & 1; i < op.width; i += 2) {
                int64_t sx = int64_t(op.srcX) + i, dx = int64_t(op.destX) + i;
                if (sx < 0 || sx >= src.width || dx < 0 || dx >= back_.width) continue;
                uint32_t p = src.pixels[size_t(sy * src.width + sx)];
                if (p != op.value) back_.pixels[size_t(dy * back_.width + dx)] = p;
            }
        }
        break;
    }
    }
}
