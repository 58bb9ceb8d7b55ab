// Where presented frames go: the Qt window in the program, or the headless
// back-end that keeps frames for tests.
#pragma once

#include <cstdint>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // A finished frame: SCREEN_WIDTH x SCREEN_HEIGHT pixels of 0xRRGGBB (in
    // full screen the palette has already been applied). Game thread. The
    // pixels are only valid during the call: copy them.
    virtual void ShowFrame(const uint32_t* pixels) = 0;
    // The game is inactive: the window shows black.
    virtual void ShowBlack() = 0;
    // Full screen only: waits for the display's next refresh (the flip).
    // Returns at once when the window asks the game thread to end.
    virtual void WaitForRefresh() = 0;
};
