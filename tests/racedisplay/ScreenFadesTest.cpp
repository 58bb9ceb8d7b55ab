// Palette fades in full screen, the dither wipe in window mode, and the
// levels and delays of the timed fade-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DisplayFixture.h"
#include "gfx/ColorBar.h"
#include "race/ScreenFades.h"

using namespace racedisplay;

namespace {

// Checks what a fade level does to the screen: 100 leaves the picture alone, 0 makes it black, and
// with a palette 200 makes it white. In full screen the pixels are palette indexes, so a level
// recomputes the 256 colours between SavePalette and RestorePalette and shows at once. In a window
// a level picks a 12-pixel dither cell, which blackens part of the back buffer and needs a
// present. FadeOutScreen steps down from 100 in either way, and its tests read the recorded frames
// with their ticks.
std::vector<RGB> PaletteCopy(GameWindow& w) {
    return std::vector<RGB>(w.graphics.Palette(), w.graphics.Palette() + 256);
}

bool SameRGB(const RGB& a, const RGB& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// No pixel is 0, so black ones found later come from the fade. The period 977 has no factor in
// common with the 12-pixel cells.
void FillPattern(Surface& s) {
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = 0x102030u + static_cast<uint32_t>(i % 977) * 0x10101u;
}

}  // namespace

TEST(FadePalette, ScalesTheSavedPaletteTowardsBlackAndWhite) {
    WindowFixture f(false);
    ASSERT_TRUE(f.ok);
    GameWindow& w = f.w();
    std::vector<RGB> saved = PaletteCopy(w);
    ASSERT_EQ(saved[236].r, 255);  // fixed colour white
    SavePalette();
    EXPECT_EQ(paletteSaved, 1);

    struct Case {
        int level;
        int (*channel)(int);
    };
    // Up to 100 a channel is scaled down, above it is moved towards 255, and the result is cut to
    // a whole number: 155 becomes 77 at 50 and 205 at 150.
    const Case cases[] = {
        {100, [](int c) { return c; }},
        {50, [](int c) { return c / 2; }},
        {0, [](int) { return 0; }},
        {150, [](int c) { return static_cast<int>((255 - c) * 0.5 + c); }},
        {200, [](int) { return 255; }},
        {3, [](int c) { return static_cast<int>(c * (3 * 0.01)); }},
    };
    for (const Case& k : cases) {
        // Each level is computed from the saved palette, not from the one last set; otherwise
        // everything after level 0 would start from black.
        FadePalette(k.level);
        for (int i = 0; i < 256; ++i) {
            const RGB& p = w.graphics.Palette()[i];
            ASSERT_EQ(p.r, k.channel(saved[i].r)) << "level " << k.level << " entry " << i;
            ASSERT_EQ(p.g, k.channel(saved[i].g)) << "level " << k.level << " entry " << i;
            ASSERT_EQ(p.b, k.channel(saved[i].b)) << "level " << k.level << " entry " << i;
        }
    }
    FadePalette(50);
    EXPECT_EQ(w.graphics.Palette()[236].r, 127);

    // Outside 0-200 nothing changes.
    std::vector<RGB> before = PaletteCopy(w);
    FadePalette(201);
    FadePalette(-1);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(SameRGB(w.graphics.Palette()[i], before[i]));

    RestorePalette();
    EXPECT_EQ(paletteSaved, 0);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(SameRGB(w.graphics.Palette()[i], saved[i]));
}

TEST(FadePalette, FullScreenChangeShowsWithoutPresent) {
    WindowFixture f(false);
    ASSERT_TRUE(f.ok);
    GameWindow& w = f.w();
    std::fill(w.graphics.Back().pixels.begin(), w.graphics.Back().pixels.end(), 236u);  // white
    w.graphics.Present();
    size_t shown = f.display.frames.size();
    SavePalette();
    FadePalette(50);
    ASSERT_GT(f.display.frames.size(), shown);
    EXPECT_EQ(f.display.frames.back().pixels[0], 0x7F7F7Fu);
    RestorePalette();
}

TEST(WipeScreen, DitherCellsOverTheBackBuffer) {
    WindowFixture f(true);
    ASSERT_TRUE(f.ok);
    GameWindow& w = f.w();
    Surface& back = w.graphics.Back();
    FillPattern(back);
    std::vector<uint32_t> picture = back.pixels;
    int slotBefore = w.graphics.SourceSlot;

    // 100 and 101-108: cell 12, all magenta, the picture stays.
    WipeScreen(100);
    EXPECT_EQ(back.pixels, picture);
    EXPECT_EQ(w.graphics.SourceSlot, slotBefore);

    // 0 and anything above 108 (a fade towards white): all black.
    for (int level : {0, 109, 200}) {
        // The wipe blackens the buffer in place, so each level needs the picture back first.
        back.pixels = picture;
        WipeScreen(level);
        EXPECT_TRUE(std::all_of(back.pixels.begin(), back.pixels.end(), [](uint32_t v) { return v == 0; }))
            << "level " << level;
    }

    // 50: cell 6, every screen pixel black where that cell is black,
    // including the last, 4-pixel column.
    back.pixels = picture;
    WipeScreen(50);
    int black = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            size_t i = static_cast<size_t>(y) * SCREEN_WIDTH + x;
            // Cells lie side by side, 12 pixels wide, in the row of the bar that starts at y 12,
            // and repeat from the screen's corner. Magenta keeps the picture, the rest turns
            // black.
            bool magenta = ColorBarMagenta(6 * 12 + x % 12, 12 + y % 12);
            ASSERT_EQ(back.pixels[i], magenta ? picture[i] : 0u) << x << "," << y;
            black += magenta ? 0 : 1;
        }
    // The loop above takes its pattern from ColorBarMagenta itself; this count checks
    // independently that level 50 blackens half the screen.
    EXPECT_EQ(black, SCREEN_WIDTH * SCREEN_HEIGHT / 2);

    // The cell number truncates: 55 gives 6.6, cell 6 as for 50; 108 gives
    // 12.96, cell 12, which leaves the picture.
    const std::vector<uint32_t> at50 = back.pixels;
    back.pixels = picture;
    WipeScreen(55);
    EXPECT_EQ(back.pixels, at50);
    back.pixels = picture;
    WipeScreen(108);
    EXPECT_EQ(back.pixels, picture);
}

TEST(WipeScreen, PhaseShiftsTheCellUpWithWrap) {
    WindowFixture f(true);
    ASSERT_TRUE(f.ok);
    GameWindow& w = f.w();
    EXPECT_EQ(SetWipePhase(-5), -5);
    // 29 is two whole cells of 12 and 5 pixels: 2 is returned and 5 remains as the phase.
    EXPECT_EQ(SetWipePhase(29), 2);  // phase 5
    w.graphics.SetWorkSurfaceKey(1);  // magenta transparent: the black pixels darken
    Surface& back = w.graphics.Back();
    FillPattern(back);
    std::vector<uint32_t> picture = back.pixels;
    WipeScreen(25);  // cell 3
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            size_t i = static_cast<size_t>(y) * SCREEN_WIDTH + x;
            // Screen row 0 shows cell row 5, and row 7 wraps round to cell row 0.
            bool magenta = ColorBarMagenta(3 * 12 + x % 12, 12 + (y + 5) % 12);
            ASSERT_EQ(back.pixels[i], magenta ? picture[i] : 0u) << x << "," << y;
        }
    // The phase outlives this window, so it goes back to 0 for the tests that follow.
    SetWipePhase(0);
    w.graphics.SetWorkSurfaceKey(0);
}

TEST(FadeOutScreen, LevelsAndDelaysInBothModes) {
    struct Case {
        int duration, step;
        uint32_t delay;
        int levels;
    };
    // The levels run from 100 down by step while above 0, and the delay fits duration / (100 /
    // step) in whole numbers: step 8 gives 400 / 12 = 33 and 13 levels ending at 4, step 3 gives
    // 250 / 33 = 7 and 34 levels ending at 1.
    const Case cases[] = {{400, 8, 33, 13}, {250, 3, 7, 34}, {350, 3, 10, 34}};
    for (const Case& k : cases) {
        // Full screen: one palette change per level, delay apart, no presents.
        {
            WindowFixture f(false);
            ASSERT_TRUE(f.ok);
            GameWindow& w = f.w();
            std::fill(w.graphics.Back().pixels.begin(), w.graphics.Back().pixels.end(), 236u);
            w.graphics.Present();
            std::vector<RGB> normal = PaletteCopy(w);
            f.display.frames.clear();
            uint32_t start = GetTickCount();
            FadeOutScreen(k.duration, k.step);
            const auto& fr = f.display.frames;
            ASSERT_GE(fr.size(), static_cast<size_t>(k.levels)) << k.duration;
            for (int i = 0; i < k.levels; ++i) {
                int level = 100 - i * k.step;
                // Level 92 gives 255 * 0.92 = 234, and the product with 0x10101 puts it in all
                // three channels.
                uint32_t grey = static_cast<uint32_t>(255 * (level * 0.01));
                EXPECT_EQ(fr[i].pixels[0], grey * 0x10101u) << "level " << level;
                EXPECT_EQ(fr[i].tick, start + k.delay * i) << "level " << level;
            }
            // Then the cleared screen, 500 ms, and the normal palette back.
            EXPECT_GE(GetTickCount(), fr[k.levels - 1].tick + k.delay + 500);
            EXPECT_EQ(paletteSaved, 0);
            for (int i = 0; i < 256; ++i) EXPECT_TRUE(SameRGB(w.graphics.Palette()[i], normal[i]));
            EXPECT_EQ(f.display.frames.back().pixels[0], 0u);
        }
        // Window mode: a wipe and a present per level, the dither growing.
        {
            WindowFixture f(true);
            ASSERT_TRUE(f.ok);
            GameWindow& w = f.w();
            FillPattern(w.graphics.Back());
            w.graphics.Present();
            FillPattern(w.graphics.Back());
            f.display.frames.clear();
            FadeOutScreen(k.duration, k.step);
            const auto& fr = f.display.frames;
            ASSERT_EQ(fr.size(), static_cast<size_t>(k.levels) + 1) << k.duration;  // + the cleared screen
            int lastBlack = -1;
            for (int i = 0; i < k.levels; ++i) {
                int black = static_cast<int>(std::count(fr[i].pixels.begin(), fr[i].pixels.end(), 0u));
                // Equal counts are allowed because neighbouring levels can share a cell: 97 and 94
                // give 11.64 and 11.28, both cell 11.
                EXPECT_GE(black, lastBlack);
                lastBlack = black;
                if (i > 0) {
                    EXPECT_GE(fr[i].tick - fr[i - 1].tick, k.delay);
                }
            }
            EXPECT_EQ(static_cast<int>(std::count(fr.back().pixels.begin(), fr.back().pixels.end(), 0u)),
                      SCREEN_WIDTH * SCREEN_HEIGHT);
            EXPECT_GE(GetTickCount(), fr.back().tick + 500);
        }
    }
}

TEST(FadeOutScreen, StepsOutsideTheRangeStillEnd) {
    WindowFixture f(true);
    ASSERT_TRUE(f.ok);
    // A step of 0 or less would never bring the level down, and 150 makes 100 / step 0, which
    // cannot divide the duration.
    for (int step : {0, -3, 150}) {
        f.display.frames.clear();
        FadeOutScreen(300, step);
        EXPECT_LE(f.display.frames.size(), 3u) << step;
    }
}
