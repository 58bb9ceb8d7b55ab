// The graphics layer of the game window: software surfaces, the 16 bitmap
// slots, the palette, every blit the screens use, text and menus, and
// Present.
//
// Full-screen surfaces hold palette indices (0-255) and the palette is
// applied at present; window-mode surfaces hold 0xRRGGBB. Blits copy values
// and compare colour keys on values. Game thread only, except creation and
// release.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/DisplayBackend.h"

struct WindowFlags;

constexpr int BITMAP_SLOTS = 16;
constexpr int WORK_SURFACE_SIZE = 132;
constexpr int COLORBAR_SLOT = 4;
// The built-in colour-bar bitmap: its name in a bitmap set and its size.
constexpr const char* COLORBAR_NAME = "IDB_COLORBAR";
constexpr int COLORBAR_WIDTH = 156;
constexpr int COLORBAR_HEIGHT = 36;
// The palette build accepts at most this many colours from the bitmaps.
constexpr int PALETTE_BITMAP_COLOURS = 216;
// Window mode waits until a frame has taken at least this long.
constexpr uint32_t WINDOW_FRAME_MS = 13;

// Inclusive where the operation says so (FillRect), else left/top inclusive
// and right/bottom exclusive (ScrollFromFront).
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct RGB {
    uint8_t r = 0, g = 0, b = 0;
};

struct Surface {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // row after row
    uint32_t colourKey = 0;
};

struct BitmapSetEntry {
    std::string path;  // full path, or the name of a built-in bitmap
    int width = 0, height = 0;
};

struct BitmapSet {
    BitmapSetEntry entries[BITMAP_SLOTS];
    int count = 0;
};

struct BitmapSlot {
    std::string name;  // empty: free
    int width = 0, height = 0;
    Surface surface;
    int cells16Across = 0, cells16Down = 0;
    int cells32Across = 0, cells32Down = 0;
};

// One menu on the screen, drawn by DrawMenuList.
struct MenuList {
    bool released = false;
    int x = 0, y = 0;
    std::vector<std::string> labels;
    int cursor = 0;
    int centred = 0;
    std::vector<std::string> options[16];
    int selected[16] = {};
};

// The screens' horizontal offset (32); the results, ranking and replay
// screens and the staff roll add it to their x positions.
extern int ScreenOffsetX;

class Graphics {
public:
    Graphics(WindowFlags& flags, DisplayBackend* display);

    // Window creation: the front, back and work surfaces. 1, or 0 after a message.
    int CreateSurfaces();
    // Teardown: releases every surface, slot and the palette.
    void ReleaseSurfaces();

    int LoadBitmapSet(const BitmapSet* set);
    bool SelectBitmap(int slot);
    int BlitRect(int destX, int destY, int srcX, int srcY, int width, int height, int keyed);
    int BlitDissolve(int destX, int destY, int srcX, int srcY, int width, int height, int phase);
    int DrawTile16(int toFront, int x, int y, int tile);
    int DrawTilePart(int x, int y, int tile, int dx, int dy, int width, int height);
    int DrawTile32Keyed(int ignored, int x, int y, int tile, int ignored2);
    int DrawGlyph(int toFront, int x, int y, int tile, int height);
    int DrawGlyphKeyed(int toFront, int x, int y, int tile, int ignored, int height);
    int ScrollFromFront(const Rect& rect, int dx, int dy);
    void FillRect(const Rect& rect, int colour);
    void ClearBackBuffer();
    void ClearScreen(int ignored = 0);
    int Present();
    int RestoreSurfaces();
    void SetWorkSurfaceKey(int magenta);

    // Text (font in slot 1).
    void DrawText(int x, int y, const char* text, int colour, int keyed, int height);
    void InitMenuList(MenuList& menu);
    void DrawMenuList(MenuList& menu);
    void ReleaseMenuList(MenuList& menu);
    void DestroyMenuList(MenuList& menu);

    int SourceSlot = 0;
    int DrawOffsetX = 0, DrawOffsetY = 20;

    // Direct access for the screen fades and for tests.
    Surface& Back() { return back_; }
    Surface& Front() { return front_; }
    Surface& Work() { return work_; }
    BitmapSlot& Slot(int n) { return slots_[n]; }
    RGB* Palette() { return palette_; }  // 256 entries
    // Pixel value of palette entry / fixed colour in this display mode.
    uint32_t PixelValue(int paletteEntry) const;

    // The pixel values RGB (0, 0, 0) and magenta (255, 0, 255) map to in this
    // display mode (full screen: the nearest palette entry, lowest first).
    uint32_t BlackValue() const { return blackValue_; }
    uint32_t MagentaValue() const { return magentaValue_; }
    // Pixel value of any colour in this display mode.
    uint32_t PixelValueOf(RGB colour) const;

    // Full screen: shows the current front again with the current palette,
    // without swapping or pacing, so a palette change written through
    // Palette() shows at once (the screen fades). Window mode: nothing.
    void ShowPaletteChange();
    // Writes count entries from first on and shows the change (full screen).
    void SetPaletteEntries(int first, int count, const RGB* entries);

    // Any thread: the next Present (game thread) reloads every slot before it
    // shows the frame; every surface keeps its colour key. For the window thread's restore after a minimise,
    // which must not touch the surfaces while the game thread draws.
    void RequestRestoreSurfaces() { restoreRequested_.store(true); }

    // The slot that holds the colour-bar bitmap (COLORBAR_SLOT after the
    // start-up load), or -1.
    int ColorBarSlot() const { return colorBarSlot_; }

protected:
    bool FullScreen() const;
    // The surface of the current slot, or nullptr when it has none.
    const Surface* SourceSurface() const;
    // Builds slot n's picture from its name; 1, or 0 after a message.
    int LoadSlotPicture(int n, const std::vector<uint8_t>& file);
    void ComputeKeyValues();
    // The palette as 0xRRGGBB values.
    void PaletteLookup(uint32_t out[256]) const;

    WindowFlags& flags_;
    DisplayBackend* display_;
    Surface front_, back_, work_;
    BitmapSlot slots_[BITMAP_SLOTS];
    RGB palette_[256];
    uint32_t blackValue_ = 0, magentaValue_ = 0xFF00FF;
    int colorBarSlot_ = -1;
    std::atomic<bool> restoreRequested_{false};
    // Black has been handed to the display since the last shown frame.
    bool blackShown_ = false;
    // SetWorkSurfaceKey(1) is in force: a reload without a set (the restore)
    // keeps it, so a staff roll under way keeps its wipe pattern.
    bool workKeyMagenta_ = false;
};
