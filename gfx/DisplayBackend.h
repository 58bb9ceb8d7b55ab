// Where presented frames go: the Qt window in the program, or the headless
// back-end that keeps frames for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

class ChangedCells;

// One present as the graphics layer hands it over.
struct PresentedFrame {
    // SCREEN_WIDTH x SCREEN_HEIGHT pixels: 0xRRGGBB in window mode, palette
    // indices (0-255 in the low byte) in full screen. They stay valid and
    // unchanged until the next PresentFrame, ReleaseFrame or ShowBlack call,
    // so a display may read them from its own thread until then.
    const uint32_t* pixels = nullptr;
    // Full screen: the 256 colours (0xRRGGBB) to show the indices with;
    // window mode: nullptr.
    const uint32_t* palette = nullptr;
    // Where the picture may differ from the one presented before (nothing
    // marked: the same picture).
    const ChangedCells* changed = nullptr;
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // Game thread, every present (and every palette change in full screen).
    // The default hands a copy to ShowFrame (converted through the palette
    // in full screen), changed or not.
    virtual void PresentFrame(const PresentedFrame& frame);
    // Game thread: the pixels of the last PresentFrame are about to be
    // written or freed; the display stops reading them (keeping a copy of
    // its own when it still needs the picture).
    virtual void ReleaseFrame() {}

    // A finished frame: SCREEN_WIDTH x SCREEN_HEIGHT pixels of 0xRRGGBB (in
    // full screen the palette has already been applied). Game thread. The
    // pixels are only valid during the call: copy them.
    virtual void ShowFrame(const uint32_t* pixels) = 0;
    // Full screen: a frame of palette indices (0-255 in the low byte) and the
    // 256 colours (0xRRGGBB) to show them with. Game thread; the pixels are
    // only valid during the call. The default converts into a buffer and
    // calls ShowFrame.
    virtual void ShowIndexedFrame(const uint32_t* indices, const uint32_t* palette);
    // The game is inactive: the window shows black.
    virtual void ShowBlack() = 0;
    // Full screen only: waits for the display's next refresh (the flip).
    // Returns at once when the window asks the game thread to end.
    virtual void WaitForRefresh() = 0;

private:
    std::vector<uint32_t> converted_;
};

// Writes the colours of count palette indices.
void ApplyPalette(const uint32_t* indices, const uint32_t* palette, uint32_t* out, size_t count);
