/*
 * Fades the picture level by level, in one of two ways chosen by the window's Windowed flag. In
 * full screen each level is worked out from the saved palette, so SavePalette has to come before
 * the first FadePalette. In window mode a 12 x 12 cell picked by the level is tiled over the back
 * buffer, which the caller must then present. FadeOutScreen runs the whole sequence for either
 * mode.
 */
#include "race/ScreenFades.h"

#include "app/GameWindow.h"
#include "gfx/Surface.h"

int paletteSaved = 0;

namespace {

RGB savedPalette[256];
// Stays within 0-11, as SetWipePhase is its only writer.
int wipePhase = 0;

constexpr int DITHER_CELL = 12;
constexpr int DITHER_ROW = 12;  // rows 12-23 of the colour-bar sheet
constexpr int DITHER_CELLS = 13;

uint8_t ClampChannel(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void SavePalette() {
    const RGB* pal = theGameWindow->graphics.Palette();
    for (int i = 0; i < 256; ++i) savedPalette[i] = pal[i];
    paletteSaved = 1;
}

void RestorePalette() {
    theGameWindow->graphics.SetPaletteEntries(0, 256, savedPalette);
    paletteSaved = 0;
}

void FadePalette(int level) {
    if (level < 0 || level > 200) return;
    GameWindow& w = *theGameWindow;
    if (w.flags.Windowed) {
        WipeScreen(level);
        return;
    }
    RGB faded[256];
    for (int i = 0; i < 256; ++i) {
        // Worked from the saved copy, not the current palette, so rounding does not add up over
        // the levels. A channel of 200 becomes 100 at level 50 and 227 at level 150.
        const RGB& c = savedPalette[i];
        int ch[3] = {c.r, c.g, c.b};
        for (int& v : ch) {
            if (level <= 100) {
                double k = level * 0.01;
                v = static_cast<int>(v * k);
            } else {
                double k = (level - 100) * 0.01;
                v = static_cast<int>((255 - v) * k + v);
            }
        }
        faded[i] = RGB{ClampChannel(ch[0]), ClampChannel(ch[1]), ClampChannel(ch[2])};
    }
    // All 256 entries at once; in full screen the change shows at once.
    w.graphics.SetPaletteEntries(0, 256, faded);
}

void WipeScreen(int level) {
    GameWindow& w = *theGameWindow;
    int n = static_cast<int>(level * 0.01 * 12.0);
    // Level 50 picks cell 6 and level 100 cell 12, the last; levels from 109 up fall back to cell
    // 0.
    if (n < 0 || n > DITHER_CELLS - 1) n = 0;
    int cellX = DITHER_CELL * n;
    Surface& back = w.graphics.Back();
    int sheetSlot = w.graphics.ColorBarSlot() >= 0 ? w.graphics.ColorBarSlot() : COLORBAR_SLOT;

    if (wipePhase == 0) {
        int previous = w.graphics.SourceSlot;
        w.graphics.SelectBitmap(sheetSlot);
        for (int y = 0; y < SCREEN_HEIGHT; y += DITHER_CELL)
            for (int x = 0; x < SCREEN_WIDTH; x += DITHER_CELL) {
                int width = SCREEN_WIDTH - x < DITHER_CELL ? SCREEN_WIDTH - x : DITHER_CELL;
                w.graphics.BlitRect(x, y, cellX, DITHER_ROW, width, DITHER_CELL, 1);
            }
        w.graphics.SelectBitmap(previous);
        return;
    }

    // The cell twice, one above the other, on the work surface; its rows
    // p..p+11 are the cell shifted up by p rows with wrap-around.
    const Surface& sheet = w.graphics.Slot(sheetSlot).surface;
    Surface& work = w.graphics.Work();
    CopyRect(sheet, cellX, DITHER_ROW, DITHER_CELL, DITHER_CELL, work, 0, 0, false, 0);
    CopyRect(sheet, cellX, DITHER_ROW, DITHER_CELL, DITHER_CELL, work, 0, DITHER_CELL, false, 0);
    for (int y = 0; y < SCREEN_HEIGHT; y += DITHER_CELL)
        for (int x = 0; x < SCREEN_WIDTH; x += DITHER_CELL) {
            int width = SCREEN_WIDTH - x < DITHER_CELL ? SCREEN_WIDTH - x : DITHER_CELL;
            // wipePhase is at most 11, so the 12 rows read end at row 22, within the 24 rows built
            // above.
            CopyRect(work, 0, wipePhase, width, DITHER_CELL, back, x, y, true, work.colourKey);
        }
}

int SetWipePhase(int v) {
    if (v < 0) return v;
    wipePhase = v % 12;
    return v / 12;
}

void FadeOutScreen(int durationMs, int step) {
    GameWindow& w = *theGameWindow;
    // A step outside 1..100 would divide by zero or never reach the end:
    // such a fade shows a single level.
    if (durationMs < 0) durationMs = 0;
    int levels = step > 0 ? 100 / step : 0;
    // With 1000 ms and step 5 this is 1000 / 20 = 50 ms a level; level 0 is shown too, so 21 waits
    // make 1050 ms.
    uint32_t delay = static_cast<uint32_t>(levels > 0 ? durationMs / levels : durationMs);
    if (step <= 0) step = 101;
    if (w.flags.Windowed) {
        for (int level = 100; level >= 0; level -= step) {
            FadePalette(level);
            w.graphics.Present();
            w.WaitMs(delay);
        }
        w.graphics.ClearScreen();
        w.WaitMs(500);
        return;
    }
    // A set flag means a copy is already held; copying again after a fade would store the darkened
    // colours.
    if (paletteSaved == 0) SavePalette();
    for (int level = 100; level >= 0; level -= step) {
        FadePalette(level);
        w.WaitMs(delay);
    }
    // Cleared before RestorePalette, or the picture would flash up again in its full colours.
    w.graphics.ClearScreen();
    w.WaitMs(500);
    RestorePalette();
}
