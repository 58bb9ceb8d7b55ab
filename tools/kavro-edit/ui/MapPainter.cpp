/*
 * Lets the game's graphics layer draw into its back buffer and copies the result out as Qt images.
 * Area, Tile and Car each clear that buffer, select slot 0, draw at the playfield's origin and let
 * Grab read the pixels back. They share the one buffer, so each picture must be copied out before
 * the next is begun. Until Load succeeds they draw nothing and the buffer stays cleared.
 */
#include "MapPainter.h"

#include "course/CourseModel.h"
#include "race/RaceDisplay.h"

namespace {

// kavro.bmp as the game loads it into slot 0.
constexpr int SHEET_WIDTH = 256, SHEET_HEIGHT = 400;

}  // namespace

MapPainter::MapPainter() {
    flags_.Windowed = true;  // pixels are 0xRRGGBB
    gfx_ = std::make_unique<Graphics>(flags_, nullptr);
    gfx_->CreateSurfaces();
}

MapPainter::~MapPainter() { gfx_->ReleaseSurfaces(); }

bool MapPainter::Load(const std::string& dir) {
    BitmapSet set;
    set.entries[0].path = dir + "/data/kavro.bmp";
    set.entries[0].width = SHEET_WIDTH;
    set.entries[0].height = SHEET_HEIGHT;
    set.count = 1;
    loaded_ = gfx_->LoadBitmapSet(&set) == 1 && gfx_->SelectBitmap(0);
    folder_ = loaded_ ? dir : std::string();
    // The cached tiles go even when loading fails, so neither tiles of the former sheet nor black
    // ones drawn before a load stay in use.
    for (QImage& t : tiles_) t = QImage();
    return loaded_;
}

int MapPainter::TileCount() const {
    const BitmapSlot& slot = gfx_->Slot(0);
    return loaded_ ? slot.cells16Across * slot.cells16Down : 0;
}

QImage MapPainter::Grab(int x, int y, int width, int height, bool keyed) {
    const Surface& back = gfx_->Back();
    QImage image(width, height, keyed ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const uint32_t key = gfx_->BlackValue();
    const int ox = gfx_->DrawOffsetX + x, oy = gfx_->DrawOffsetY + y;
    for (int r = 0; r < height; ++r) {
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(r));
        const int sy = oy + r;
        for (int c = 0; c < width; ++c) {
            const int sx = ox + c;
            uint32_t v = 0;
            // Pixels outside the back buffer are read as 0 instead of past its end.
            if (sx >= 0 && sy >= 0 && sx < back.width && sy < back.height)
                v = back.pixels[static_cast<size_t>(sy) * back.width + sx];
            if (keyed) {
                // Only the 24 colour bits are compared: a pixel of the key colour becomes fully
                // transparent, any other fully opaque.
                out[c] = (v & 0xFFFFFF) == (key & 0xFFFFFF) ? 0u : (0xFF000000u | v);
            } else {
                out[c] = 0xFF000000u | v;
            }
        }
    }
    return image;
}

QImage MapPainter::Area(const Course& course, int x, int y, int width, int height) {
    if (width > PLAYFIELD_W) width = PLAYFIELD_W;
    if (height > PLAYFIELD_H) height = PLAYFIELD_H;
    // Callers get a null image for an empty area.
    if (width <= 0 || height <= 0) return QImage();
    gfx_->ClearBackBuffer();
    if (loaded_) {
        gfx_->SelectBitmap(0);
        RedrawMapArea(*gfx_, course, x, y, 0, 0, width, height);
    }
    return Grab(0, 0, width, height, false);
}

QImage MapPainter::Tile(int code) {
    // Only codes 0 to 255 have a place in tiles_; others are drawn anew on each call.
    if (code >= 0 && code < 256 && !tiles_[code].isNull()) return tiles_[code];
    gfx_->ClearBackBuffer();
    if (loaded_) {
        gfx_->SelectBitmap(0);
        gfx_->DrawTile16(0, 0, 0, code);
    }
    QImage t = Grab(0, 0, TILE_SIZE, TILE_SIZE, false);
    if (code >= 0 && code < 256) tiles_[code] = t;
    return t;
}

QImage MapPainter::Car(int sector) {
    gfx_->ClearBackBuffer();
    if (loaded_) {
        gfx_->SelectBitmap(0);
        gfx_->DrawTile32Keyed(0, 0, 0, sector, 0);
    }
    return Grab(0, 0, 2 * TILE_SIZE, 2 * TILE_SIZE, true);
}
