// Where presented frames go: the Qt window in the program, or the headless
// back-end that keeps frames for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // A finished frame: SCREEN_WIDTH x SCREEN_HEIGHT pixels of 0xRRGGBB (in
    // full screen the palette has already been applied). Game thread. The
    // pixels are only valid during the call: copy them.
    virtual void ShowFrame(const uint32_t* pixels) = 0;
    // Full screen: a frame of palette indices (0-255 in the low byte) and the
    // 256 colours (0xRRGGBB) to show them with. Game thread; the pixels are
    // only valid during the call. The default converts into a buffer and
    // calls ShowFrame; a back-end can convert straight into its own buffer
    // and save a pass over the frame.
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
