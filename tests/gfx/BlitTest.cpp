/*
 * Checks copying, tile and glyph drawing, dissolves, scrolling and fills by reading back pixels of
 * the back and front surfaces. BlitTest loads one generated picture into slot 0 and paints both
 * surfaces with MARK, so a pixel still holding MARK was not written. Pattern and Expected work out
 * what a draw must leave. Draws pile up on the surfaces, so a test refills them before a fresh
 * comparison. The tests on GfxTest choose window or full-screen mode themselves with Make.
 */
#include <gtest/gtest.h>

#include "GfxFixture.h"
#include "gfx/ColorBar.h"
#include "gfx/Surface.h"

namespace {

// Pattern's largest value is 0x010000 + 47 * 64 + 63 = 0x010BFF, so MARK cannot be mistaken for a
// copied pixel.
constexpr uint32_t MARK = 0x00ABCDEF;

// Slot 0: a 64x48 picture with a unique value per pixel and a black pixel
// wherever (x + y) % 5 == 0.
uint32_t Pattern(int x, int y) { return (x + y) % 5 == 0 ? 0u : 0x010000u + uint32_t(y * 64 + x); }

class BlitTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        Make(true);
        WriteFile(TempPath("p.bmp"), MakeBmp(64, 48, 24, {}, Pattern));
        LoadSet({{TempPath("p.bmp"), {64, 48}}});
        FillAll(g->Back(), MARK);
        FillAll(g->Front(), MARK);
    }
    // What a copy of the pattern must leave on a MARK-filled back.
    uint32_t Expected(int x, int y, int dx, int dy, int sx, int sy, int w, int h, bool keyed) {
        // Clips to the target rectangle first, then to the picture, then applies the key. For the
        // case at (-20, -7) from source (3, 2), screen pixel (0, 0) has u = 20 and v = 7, so it
        // shows picture pixel (23, 9), value 0x010257.
        int u = x - dx, v = y - dy;
        if (u < 0 || v < 0 || u >= w || v >= h) return MARK;
        int px = sx + u, py = sy + v;
        if (px < 0 || py < 0 || px >= 64 || py >= 48) return MARK;
        uint32_t value = Pattern(px, py);
        return keyed && value == 0 ? MARK : value;
    }
};

}  // namespace

TEST_F(BlitTest, BlitRectCopiesTheInsideOfEveryRectangle) {
    struct Case {
        int dx, dy, sx, sy, w, h, keyed;
    };
    // After two plain copies, the cases hang over the edge of the screen or the picture, miss one
    // of them altogether, or have no width. The one with keyed 2 must copy black too, because
    // Expected gets keyed == 1, which is false for it.
    const Case cases[] = {
        {10, 10, 0, 0, 64, 48, 0},      {10, 10, 0, 0, 64, 48, 1},   {-20, -7, 3, 2, 40, 30, 0},
        {620, 470, 0, 0, 64, 48, 1},    {100, 100, -10, -5, 30, 30, 0}, {100, 100, 50, 40, 30, 30, 1},
        {-1000, 0, 0, 0, 64, 48, 0},    {0, 5000, 0, 0, 64, 48, 0},   {0, 0, 0, 0, 0, 10, 0},
        {300, 200, 0, 0, 2000000000, 2000000000, 2}, {5, 5, 70, 0, 10, 10, 0},
    };
    for (const Case& c : cases) {
        FillAll(g->Back(), MARK);
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " src " << c.sx << "," << c.sy << " "
                                        << c.w << "x" << c.h << " keyed " << c.keyed);
        EXPECT_EQ(g->BlitRect(c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.keyed), 1);
        int wrong = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                wrong += Px(g->Back(), x, y) != Expected(x, y, c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.keyed == 1);
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(g->BlitRect(0, 0, 0, 0, -1, 5, 0), 0);
}

TEST_F(BlitTest, SlotWithoutSurfaceGivesMinusOne) {
    // The set holds one picture, so slot 7 has no surface. That is reported as -1, apart from the
    // 0 for a bad cell or size.
    g->SourceSlot = 7;
    EXPECT_EQ(g->BlitRect(0, 0, 0, 0, 4, 4, 0), -1);
    EXPECT_EQ(g->DrawTile16(0, 0, 0, 0), -1);
    EXPECT_EQ(g->DrawGlyph(0, 0, 0, 0, 16), -1);
    EXPECT_EQ(g->BlitDissolve(0, 0, 0, 0, 4, 4, 6), -1);
}

TEST_F(BlitTest, TilesUseCellNumbersAndTheDrawOffset) {
    // 64x48: 4x3 cells of 16, 2x1 cells of 32.
    ASSERT_EQ(g->DrawTile16(0, 100, 50, 6), 1);  // column 2, row 1
    // Row 70 is y 50 plus the draw offset of 20 rows. Cell 6 in a picture four cells wide is
    // column 6 % 4 = 2, row 6 / 4 = 1, so its pixels start at (32, 16).
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 16; ++u) ASSERT_EQ(Px(g->Back(), 100 + u, 70 + v), Pattern(32 + u, 16 + v));
    EXPECT_EQ(Px(g->Back(), 100, 69), MARK);
    EXPECT_EQ(g->DrawTile16(1, 0, 0, 0), 1);  // to front
    EXPECT_EQ(Px(g->Front(), 0, 20), Pattern(0, 0));
    EXPECT_EQ(g->DrawTile16(0, 0, 0, 12), 0);  // past the last cell
    EXPECT_EQ(g->DrawTile16(0, 0, 0, -1), 0);

    FillAll(g->Back(), MARK);
    g->DrawOffsetX = 5;
    g->DrawOffsetY = 0;
    // Cell 5 starts at (16, 16), so the part starts at (19, 20) and is 6 wide and 2 high. The
    // changed offset moves it from x 10 to 15 and leaves y at 10.
    ASSERT_EQ(g->DrawTilePart(10, 10, 5, 3, 4, 6, 2), 1);  // cell (1,1), part from (3,4)
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 6; ++u) EXPECT_EQ(Px(g->Back(), 15 + u, 10 + v), Pattern(19 + u, 20 + v));
    EXPECT_EQ(Px(g->Back(), 21, 10), MARK);

    FillAll(g->Back(), MARK);
    ASSERT_EQ(g->DrawTile32Keyed(0, 0, 0, 1, 0), 1);
    for (int v = 0; v < 32; ++v)
        for (int u = 0; u < 32; ++u) {
            uint32_t p = Pattern(32 + u, v);
            ASSERT_EQ(Px(g->Back(), 5 + u, v), p == 0 ? MARK : p);
        }
    // 48 rows hold one whole row of 32-pixel cells, so 0 and 1 are the valid cells.
    EXPECT_EQ(g->DrawTile32Keyed(0, 0, 0, 2, 0), 0);
}

TEST_F(BlitTest, GlyphHeightsSitAtTheBottomOfTheCellOnBack) {
    for (int height : {16, 8, 1, 0}) {
        FillAll(g->Back(), MARK);
        FillAll(g->Front(), MARK);
        ASSERT_EQ(g->DrawGlyph(0, 40, 40, 1, height), 1);
        ASSERT_EQ(g->DrawGlyphKeyed(1, 40, 40, 1, 0, height), 1);
        for (int v = 0; v < 16; ++v)
            for (int u = 0; u < 16; ++u) {
                // With height 8, v = 8 gives row 0 and v = 15 gives row 7, while v 0 to 7 stay
                // MARK. DrawGlyph copies black as well: Pattern(20, 0) is 0 and must arrive as 0,
                // where DrawGlyphKeyed leaves MARK.
                int row = v - (16 - height);  // back: the top rows at the bottom
                uint32_t back = row >= 0 ? Pattern(16 + u, row) : MARK;
                ASSERT_EQ(Px(g->Back(), 40 + u, 60 + v), back) << height;
                uint32_t p = v < height ? Pattern(16 + u, v) : MARK;  // front: at the top, keyed
                ASSERT_EQ(Px(g->Front(), 40 + u, 60 + v), p == 0 ? MARK : p) << height;
            }
    }
}

TEST_F(BlitTest, DissolvePhaseZeroShowsNothingAndTwelveEverything) {
    ASSERT_EQ(g->BlitDissolve(100, 100, 0, 0, 40, 30, 0), 1);
    for (uint32_t p : g->Back().pixels) ASSERT_EQ(p, MARK);

    ASSERT_EQ(g->BlitDissolve(100, 100, 5, 3, 40, 30, 12), 1);
    std::vector<uint32_t> dissolved = g->Back().pixels;
    FillAll(g->Back(), MARK);
    g->BlitRect(100, 100, 5, 3, 40, 30, 1);
    EXPECT_EQ(dissolved, g->Back().pixels);

    // Phase 6: exactly the cell's magenta pixels come through (where the
    // source is not black).
    FillAll(g->Back(), MARK);
    ASSERT_EQ(g->BlitDissolve(0, 0, 0, 0, 36, 36, 6), 1);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            // Phase 6 uses the colour bar's 12x12 cell at x 6 * 12 = 72, y 12, repeated over the
            // area; 36 pixels cover three repeats each way.
            bool through = ColorBarMagenta(72 + x % 12, 12 + y % 12) && Pattern(x, y) != 0;
            ASSERT_EQ(Px(g->Back(), x, y), through ? Pattern(x, y) : MARK) << x << "," << y;
        }
    // Out-of-range phases and sizes stay inside the work surface.
    EXPECT_EQ(g->BlitDissolve(0, 0, 0, 0, 500, 500, 40), 1);
    EXPECT_EQ(g->BlitDissolve(0, 0, 0, 0, 2000000000, 2000000000, -3), 1);
}

TEST_F(BlitTest, ScrollMovesTheLastFrameAndLeavesTheUncoveredStrip) {
    Surface& front = g->Front();
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) front.pixels[y * SCREEN_WIDTH + x] = uint32_t(y * 1000 + x);
    Rect playfield{0, 0, 512, 448};
    for (auto [dx, dy] : {std::pair{3, -2}, std::pair{-5, 4}, std::pair{0, 0}}) {
        FillAll(g->Back(), MARK);
        ASSERT_EQ(g->ScrollFromFront(playfield, dx, dy), 1);
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                int fx = x + dx, fy = y + dy;  // where the pixel came from
                // The playfield's 448 rows lie on screen rows 20 to 467. With (3, -2), back (0,
                // 22) gets front (3, 20), but back (0, 21) would need row 19, above the playfield,
                // and keeps MARK.
                bool moved = x < 512 && y >= 20 && y < 468 && fx >= 0 && fx < 512 && fy >= 20 && fy < 468;
                ASSERT_EQ(Px(g->Back(), x, y), moved ? uint32_t(fy * 1000 + fx) : MARK)
                    << dx << "," << dy << " at " << x << "," << y;
            }
    }
    FillAll(g->Back(), MARK);
    EXPECT_EQ(g->ScrollFromFront(playfield, 600, 0), 1);  // everything uncovered
    for (uint32_t p : g->Back().pixels) ASSERT_EQ(p, MARK);
}

TEST_F(BlitTest, FillRectIsInclusiveAndClipped) {
    // Right and bottom belong to the rectangle, so equal edges fill one pixel. It lands on row 6
    // itself: FillRect does not add the draw offset that tiles get.
    g->FillRect(Rect{5, 6, 5, 6}, 236);
    int filled = 0;
    for (uint32_t p : g->Back().pixels) filled += p != MARK;
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(Px(g->Back(), 5, 6), 0xFFFFFFu);
    g->FillRect(Rect{630, 470, 900, 900}, 231);
    EXPECT_EQ(Px(g->Back(), 639, 479), 0xFF7676u);
    EXPECT_EQ(Px(g->Back(), 629, 479), MARK);
    g->FillRect(Rect{-50, -50, -1, -1}, 231);
    g->FillRect(Rect{10, 10, 9, 20}, 231);  // right before left: nothing
    EXPECT_EQ(Px(g->Back(), 10, 10), MARK);
}

TEST_F(GfxTest, FullScreenFillsWriteEntryNumbers) {
    Make(false);
    // In full screen a pixel holds a palette entry number, so 237 is stored as it is instead of
    // being turned into a colour.
    g->FillRect(Rect{0, 0, 3, 3}, 237);
    EXPECT_EQ(Px(g->Back(), 3, 3), 237u);
    EXPECT_EQ(g->PixelValue(237), 237u);
    g->ClearBackBuffer();
    EXPECT_EQ(Px(g->Back(), 3, 3), 0u);
}

TEST_F(GfxTest, ClearScreenClearsBothSurfaces) {
    Make(true);
    FillAll(g->Back(), 5);
    FillAll(g->Front(), 6);
    g->ClearScreen(0);
    for (uint32_t p : g->Back().pixels) ASSERT_EQ(p, 0u);
    for (uint32_t p : g->Front().pixels) ASSERT_EQ(p, 0u);
}

TEST_F(GfxTest, WorkSurfaceKeySwitchesBetweenBlackAndMagenta) {
    Make(true);
    g->SetWorkSurfaceKey(1);
    EXPECT_EQ(g->Work().colourKey, 0xFF00FFu);
    g->SetWorkSurfaceKey(0);
    EXPECT_EQ(g->Work().colourKey, 0u);
}

TEST_F(GfxTest, RestoreKeepsEverySurfacesKey) {
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "window" : "full screen");
        Make(windowed);
        WriteFile(TempPath("k.bmp"), MakeBmp(16, 16, 24, {}, [](int, int) { return 0x0A0B0Cu; }));
        LoadSet({{TempPath("k.bmp"), {16, 16}}});
        // Read after loading, because in full screen these are entry numbers that depend on the
        // loaded palette. Were they equal, the checks below could not tell a kept key from a reset
        // one.
        const uint32_t black = g->BlackValue(), magenta = g->MagentaValue();
        ASSERT_NE(black, magenta);
        // The staff roll keys its work surface on magenta; a minimise and
        // restore reloads the bitmaps meanwhile.
        g->SetWorkSurfaceKey(1);
        g->RequestRestoreSurfaces();
        g->Present();
        EXPECT_EQ(g->Work().colourKey, magenta);
        EXPECT_EQ(g->RestoreSurfaces(), 1);
        EXPECT_EQ(g->Work().colourKey, magenta);
        EXPECT_EQ(g->Slot(0).surface.colourKey, black);
        EXPECT_EQ(g->Slot(g->ColorBarSlot()).surface.colourKey, magenta);
        g->SetWorkSurfaceKey(0);
        EXPECT_EQ(g->RestoreSurfaces(), 1);
        EXPECT_EQ(g->Work().colourKey, black);
        // A new set starts on black again.
        g->SetWorkSurfaceKey(1);
        LoadSet({{TempPath("k.bmp"), {16, 16}}});
        EXPECT_EQ(g->Work().colourKey, black);
    }
}
