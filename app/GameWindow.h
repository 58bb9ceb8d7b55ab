// The one game window object: the shared flags, the graphics layer, the
// input layer and the sound service in one place, reached through
// theGameWindow.
//
// This is the portable half of the window; the Qt main window is its
// WindowHost (platform/) and shows the frames it presents. Tests build one
// with the headless display back-end and no host.
#pragma once

#include "app/WindowFlags.h"
#include "gfx/Graphics.h"
#include "input/Input.h"
#include "sound/SoundService.h"

class GameWindow : public WindowFlags, public Graphics, public Input, public SoundService {
public:
    GameWindow(DisplayBackend* display, WindowHost* windowHost, bool windowed);
    ~GameWindow();

    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Busy-waits ms milliseconds of the tick, ending the game thread when
    // EndRequested is set; returns at once while GraphicsAlive is 0.
    void WaitMs(uint32_t ms);

    bool WasMinimised = false;
};

extern GameWindow* theGameWindow;
