// The game's process-wide state that a test harness points at its own
// window, clock and race probe: theGameWindow, the tick source,
// GraphicsAlive, the race probe and the settings word SettingsWord. The
// constructor sets them; the destructor puts back what was there before
// (the tick source: the system clock), so that no harness leaves a window
// that is gone, or its settings, to the tests after it.
//
// Declare it after the window it points at, so that it goes first.
#pragma once

#include <cstdint>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "base/WindowFlags.h"
#include "race/RaceProbe.h"

class GameGlobals {
public:
    explicit GameGlobals(GameWindow* window, TickSource* clock = nullptr, RaceProbe* probe = nullptr,
                         uint32_t mode = MODE_DEFAULT)
        : window_(theGameWindow), graphicsAlive_(GraphicsAlive.load()), probe_(CurrentRaceProbe()),
          mode_(SettingsWord.load()) {
        SetTickSource(clock);
        SetWindow(window);
        SetRaceProbe(probe);
        SettingsWord = mode;
    }
    ~GameGlobals() {
        SetRaceProbe(probe_);
        GraphicsAlive = graphicsAlive_;
        theGameWindow = window_;
        SetTickSource(nullptr);
        SettingsWord = mode_;
    }
    // Points the game at another window (or none), for a harness that
    // builds its window again in the middle of a test.
    void SetWindow(GameWindow* window) {
        theGameWindow = window;
        GraphicsAlive = window != nullptr ? 1 : 0;
    }
    GameGlobals(const GameGlobals&) = delete;
    GameGlobals& operator=(const GameGlobals&) = delete;

private:
    GameWindow* window_;
    int graphicsAlive_;
    RaceProbe* probe_;
    uint32_t mode_;
};
