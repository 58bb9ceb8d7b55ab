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

#include "gfx/ChangedCells.h"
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
    // Kept: the parameters named ignored take no part; callers pass what the
    // screens always passed, so every call reads as it does in the screens.
    int DrawTile32Keyed(int ignored, int x, int y, int tile, int ignored2);
    // The 32 x 32 cell keyed and see-through: only the cell's pixels whose
    // column + row is even, and only inside clip (draw coordinates, right and
    // bottom exclusive). The same in both display modes.
    int DrawTile32Sheer(int x, int y, int tile, const Rect& clip);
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

    // Direct access for the screen fades and for tests. The drawing recorded
    // so far is done first, and the rest of the frame draws at once.
    Surface& Back();
    Surface& Front();
    Surface& Work();
    BitmapSlot& Slot(int n);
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

    // Drawing into back is recorded and done when its result is needed (at
    // the present, or when a surface is reached directly). A frame that
    // starts by clearing back and records the same operations as the frame
    // on the screen is the same picture: it is neither drawn nor handed on
    // again. Every operation also marks where back may come to differ from
    // front, which is what the display repaints.
    struct DrawOp {
        // SHEER: a keyed copy of every other pixel, those whose column + row
        // in the source rectangle plus phase is even.
        enum Kind : int32_t { COPY, FILL, CLEAR, DISSOLVE, SHEER };
        int32_t kind = COPY;
        int32_t source = 0;  // slot; FROM_FRONT: front
        uint32_t generation = 0;  // of the source slot
        int32_t srcX = 0, srcY = 0, width = 0, height = 0, destX = 0, destY = 0;
        int32_t keyed = 0;
        uint32_t value = 0;  // colour key; FILL: the value; DISSOLVE: the work surface's key
        int32_t phase = 0, bar = 0;  // DISSOLVE: phase, colour-bar slot
        uint32_t barGeneration = 0;
        bool operator==(const DrawOp&) const = default;
    };
    static constexpr int32_t FROM_FRONT = -1;

    // The current slot's surface and the origin of cell tile (16 or 32
    // pixels square) in it: -1 when the slot has no picture, 0 when the tile
    // lies outside the sheet, 1 when src, sx and sy are set.
    int FindCell(int tile, int size, const Surface*& src, int& sx, int& sy) const;
    int GlyphBlit(int toFront, int x, int y, int tile, int height, bool keyed);
    void Record(DrawOp op);
    void Execute(const DrawOp& op);
    // Does the recorded drawing.
    void Flush();
    // Flush, and back holds what it should hold in every pixel.
    void Materialise();
    // Copies front into back where back is stale.
    void RealiseBack();
    // The pixels where an operation may write (clipped later by the cells).
    static void OpRect(const DrawOp& op, int& x, int& y, int& w, int& h);
    // Where two frames recorded from a clear may differ.
    static void DiffCells(const std::vector<DrawOp>& a, const std::vector<DrawOp>& b,
                          ChangedCells& out);
    void CopyToFront(const Surface& src, int srcX, int srcY, int width, int height, int destX,
                     int destY, bool keyed, uint32_t key);
    void ResetTracking();
    // Unmarks the cells of changed_ that this frame did not draw on and
    // where back equals front (they were marked for a frame before).
    void DropUnchangedCarriedCells();
    void ReleaseDisplayFrame();
    void HandToDisplay(const ChangedCells& changed);

    std::vector<DrawOp> pending_;    // recorded, not yet done
    // For each copy of front onto itself among them: where back may differ
    // from front as it is done (elsewhere the copy changes nothing).
    std::vector<ChangedCells> selfCopies_;
    std::vector<DrawOp> log_;        // this frame since its clear (logged_)
    std::vector<DrawOp> shownLog_;   // the frame on front (shownValid_)
    bool logged_ = false;            // log_ holds every operation since a clear
    bool shownValid_ = false;
    bool eager_ = false;             // draw at once until the present
    bool doneThisFrame_ = false;     // some of this frame's drawing is done
    ChangedCells changed_;           // where back (as drawn) may differ from front
    ChangedCells startChanged_;      // changed_ as this frame started
    ChangedCells written_;           // what this frame has drawn on back
    ChangedCells stale_;             // where back's pixels lag behind what it should hold
    bool forceFull_ = true;          // the display must repaint everything
    bool frameHanded_ = false;       // the display may read front's pixels
    uint32_t shownLookup_[256] = {};
    uint32_t slotGeneration_[BITMAP_SLOTS] = {};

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
