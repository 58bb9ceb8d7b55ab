// Drawing is recorded and done when needed, frames that repeat the picture
// on the screen are not drawn again, and each present says where the picture
// may have changed. Checked against a plain model of the two surfaces that
// draws everything at once, frame by frame.
#include <gtest/gtest.h>

#include <random>

#include "GfxFixture.h"
#include "gfx/Surface.h"

namespace {

constexpr int W = SCREEN_WIDTH, H = SCREEN_HEIGHT;

// Slot 0: 64x64, a value per pixel, black (the key) where (x * y) % 7 == 3.
uint32_t Picture(int x, int y) { return (x * y) % 7 == 3 ? 0u : 0x200000u + uint32_t(y * 64 + x); }

// Front and back as the description has them, drawn at once.
struct Model {
    std::vector<uint32_t> front = std::vector<uint32_t>(W * H, 0), back = front;

    void Copy(const std::vector<uint32_t>* from, int fromW, int fromH, int sx, int sy, int w,
              int h, int dx, int dy, bool keyed, bool pictureSource) {
        std::vector<uint32_t> src;
        if (!pictureSource) src = *from;  // a copy: the scroll reads front as it was
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                int px = sx + u, py = sy + v, qx = dx + u, qy = dy + v;
                if (px < 0 || py < 0 || px >= fromW || py >= fromH) continue;
                if (qx < 0 || qy < 0 || qx >= W || qy >= H) continue;
                uint32_t value = pictureSource ? Picture(px, py) : src[py * W + px];
                if (keyed && value == 0) continue;
                back[qy * W + qx] = value;
            }
    }
    void Blit(int dx, int dy, int sx, int sy, int w, int h, bool keyed) {
        Copy(nullptr, 64, 64, sx, sy, w, h, dx, dy, keyed, true);
    }
    void Fill(int l, int t, int r, int b, uint32_t value) {
        for (int y = std::max(t, 0); y <= std::min(b, H - 1); ++y)
            for (int x = std::max(l, 0); x <= std::min(r, W - 1); ++x) back[y * W + x] = value;
    }
    // ScrollFromFront of the playfield (0, 0, 512, 448) at draw offset (0, 20).
    void Scroll(int dx, int dy) {
        int left = std::max(dx, 0), right = 512 + std::min(dx, 0);
        int top = std::max(dy, 0), bottom = 448 + std::min(dy, 0);
        if (right <= left || bottom <= top) return;
        Copy(&front, W, H, left, top + 20, right - left, bottom - top, left - dx, top + 20 - dy,
             false, false);
    }
    void TileToFront(int x, int y, int tile) {
        for (int v = 0; v < 16; ++v)
            for (int u = 0; u < 16; ++u) {
                int qx = x + u, qy = y + 20 + v;
                if (qx >= 0 && qy >= 0 && qx < W && qy < H)
                    front[qy * W + qx] = Picture((tile % 4) * 16 + u, (tile / 4) * 16 + v);
            }
    }
};

class DeferredDrawing : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        Make(true);
        WriteFile(TempPath("p.bmp"), MakeBmp(64, 64, 24, {}, Picture));
        LoadSet({{TempPath("p.bmp"), {64, 64}}});
        g->SelectBitmap(0);
    }

    // Presents on both and checks the shown frame, and that every pixel that
    // differs from the frame shown before lies in a cell said to change.
    void Present(Model& m, bool active = true) {
        flags.Active = active;
        size_t frames = display.FrameCount();
        std::vector<uint32_t> before = display.LastFrame();
        int shown = g->Present();
        flags.Active = true;
        if (!active) {
            EXPECT_EQ(shown, 0);
            EXPECT_EQ(display.FrameCount(), frames);
            return;
        }
        ASSERT_EQ(shown, 1);
        std::swap(m.front, m.back);
        ASSERT_EQ(display.FrameCount(), frames + 1);
        std::vector<uint32_t> now = display.LastFrame();
        ASSERT_EQ(now, m.front) << "frame " << frames;
        if (before.empty() || afterBlack_) {
            afterBlack_ = false;
            return;
        }
        ChangedCells changed = display.LastChanged();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (now[y * W + x] != before[y * W + x]) {
                    ASSERT_TRUE(changed.Has(x, y)) << "frame " << frames << " pixel " << x << "," << y;
                }
    }
    bool afterBlack_ = false;
};

}  // namespace

// Random frames of the kinds the screens draw: menus that clear and redraw
// (mostly the same picture), race frames that scroll the last frame and
// repair parts, tiles drawn to front, pixels set through Back(), inactive
// presents. Every presented frame equals the model's.
TEST_F(DeferredDrawing, RandomFramesShowWhatDrawingAtOnceShows) {
    Model m;
    std::mt19937 rng(1234);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    int cursor = 0;
    for (int frame = 0; frame < 400; ++frame) {
        SCOPED_TRACE(frame);
        int kind = pick(10);
        if (kind < 5) {
            // A menu: clear, the same pieces, a cursor that sometimes moves.
            if (pick(4) == 0) cursor = pick(3);
            g->ClearBackBuffer();
            m.Fill(0, 0, W - 1, H - 1, 0);
            g->BlitRect(100, 50, 0, 0, 64, 32, 1);
            m.Blit(100, 50, 0, 0, 64, 32, true);
            for (int row = 0; row < 3; ++row) {
                int sy = row == cursor ? 32 : 48;
                g->BlitRect(200, 200 + 20 * row, 0, sy, 48, 16, 1);
                m.Blit(200, 200 + 20 * row, 0, sy, 48, 16, true);
            }
            g->FillRect(Rect{10, 460, 29, 469}, 236);
            m.Fill(10, 460, 29, 469, 0xFFFFFF);
        } else if (kind < 8) {
            // A race frame: the last frame moved, a strip and a sprite.
            int dx = pick(5) - 2, dy = pick(5) - 2;
            if (pick(3) == 0) dx = dy = 0;
            g->ScrollFromFront(Rect{0, 0, 512, 448}, dx, dy);
            m.Scroll(dx, dy);
            int x = pick(600) - 20, y = pick(440);
            g->BlitRect(x, y, 32, 32, 32, 32, 1);
            m.Blit(x, y, 32, 32, 32, 32, true);
            int sy = pick(4) * 16;
            g->BlitRect(520, 100, 0, sy, 64, 16, 0);
            m.Blit(520, 100, 0, sy, 64, 16, false);
        } else if (kind == 8) {
            // A tile straight to front, then a frame drawn on what back holds.
            int x = pick(600), y = pick(400), tile = pick(16);
            g->DrawTile16(1, x, y, tile);
            m.TileToFront(x, y, tile);
            g->FillRect(Rect{600, 0, 639, 9}, 230);
            m.Fill(600, 0, 639, 9, 0x6868FF);
        } else {
            // A pixel set by hand.
            int at = pick(W * H);
            g->BlitRect(0, 0, 0, 0, 8, 8, 0);
            m.Blit(0, 0, 0, 0, 8, 8, false);
            g->Back().pixels[at] = 0x123456;
            m.back[at] = 0x123456;
        }
        bool active = pick(12) != 0;
        if (!active) afterBlack_ = true;
        Present(m, active);
        if (HasFailure()) return;
    }
    // Menus stood still for most of their frames, and those were not drawn again.
    EXPECT_GT(display.UnchangedCount(), 20u);
}

// A menu that does not change: from its second frame on, nothing is handed
// on as changed; moving the cursor changes only the two rows it touches.
TEST_F(DeferredDrawing, AStillMenuIsNotDrawnAgainAndACursorMoveChangesItsRows) {
    auto draw = [&](int cursor) {
        g->ClearBackBuffer();
        g->BlitRect(100, 50, 0, 0, 64, 32, 1);
        for (int row = 0; row < 4; ++row)
            g->BlitRect(200, 200 + 20 * row, 0, row == cursor ? 32 : 48, 48, 16, 1);
    };
    draw(0);
    g->Present();
    draw(0);
    g->Present();
    std::vector<uint32_t> still = display.LastFrame();
    size_t unchanged = display.UnchangedCount();
    for (int i = 0; i < 10; ++i) {
        draw(0);
        ASSERT_EQ(g->Present(), 1);
    }
    EXPECT_EQ(display.UnchangedCount(), unchanged + 10);
    EXPECT_EQ(display.LastFrame(), still);
    EXPECT_EQ(display.FrameCount(), 12u);  // every present still reaches the display

    draw(2);
    g->Present();
    ChangedCells changed = display.LastChanged();
    // Rows 0 and 2 of the menu: y 200-215 and 240-255, x 200-247.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool inRows = x >= 200 && x < 248 && ((y >= 200 && y < 216) || (y >= 240 && y < 256));
            if (inRows) {
                ASSERT_TRUE(changed.Has(x, y)) << x << "," << y;
            }
            if (changed.Has(x, y)) {
                ASSERT_TRUE(x >= 192 && x < 256 && y >= 196 && y < 260) << x << "," << y;
            }
        }
    // Back holds the frame before, as after any present.
    EXPECT_EQ(Px(g->Back(), 200, 200), still[200 * W + 200]);
}

// A race frame that does not scroll copies most of the last frame onto
// itself: only the repaired parts count as changed.
TEST_F(DeferredDrawing, ARaceFrameWithoutScrollChangesOnlyWhatItRepairs) {
    g->BlitRect(0, 100, 0, 0, 64, 64, 0);
    g->Present();
    g->ScrollFromFront(Rect{0, 0, 512, 448}, 0, 0);
    g->Present();
    g->ScrollFromFront(Rect{0, 0, 512, 448}, 0, 0);
    g->BlitRect(300, 300, 0, 0, 32, 32, 1);
    g->Present();
    ChangedCells changed = display.LastChanged();
    EXPECT_TRUE(changed.Has(300, 300));
    EXPECT_TRUE(changed.Has(331, 331));
    EXPECT_FALSE(changed.Has(100, 100));
    EXPECT_FALSE(changed.Has(500, 30));
    // Outside the playfield nothing was drawn and both frames are black.
    EXPECT_FALSE(changed.Has(600, 200));
    // The sprite's 32x32 pixels from (300, 300) touch 5 x 8 cells of 8x4.
    EXPECT_EQ(changed.Count(), 40);
}

// Full screen: the same indices under a new palette are a new picture.
TEST_F(GfxTest, FullScreenPaletteChangeRepaintsEverything) {
    Make(false);
    g->FillRect(Rect{0, 0, 639, 479}, 7);
    g->Present();
    g->FillRect(Rect{0, 0, 639, 479}, 7);
    g->Present();
    g->ClearBackBuffer();
    g->FillRect(Rect{0, 0, 639, 479}, 7);
    g->Present();
    g->ClearBackBuffer();
    g->FillRect(Rect{0, 0, 639, 479}, 7);
    g->Present();
    EXPECT_FALSE(display.LastChanged().Any());
    g->Palette()[7] = RGB{1, 2, 3};
    g->ClearBackBuffer();
    g->FillRect(Rect{0, 0, 639, 479}, 7);
    g->Present();
    EXPECT_TRUE(display.LastChanged().All());
    EXPECT_EQ(display.LastFrame()[1000], 0x010203u);
}
