// Driving a loaded course with the automatic driver through the race core's
// frame steps, and a headless game window for whole race runs.
#pragma once

#include <cstdint>

#include "AutoDriver.h"
#include "DriveLaps.h"
#include "app/GameWindow.h"
#include "base/Tick.h"
#include "base/WindowHost.h"
#include "course/CourseModel.h"
#include "gfx/HeadlessDisplay.h"
#include "race/RaceRun.h"
#include "tests/support/GameGlobals.h"

// A game window without a screen or sound card, for the race's sound calls
// and its drawing. windowed: Present makes every frame last 13 ms, as in
// window mode.
struct HeadlessGame {
    explicit HeadlessGame(bool windowed = false);
    ~HeadlessGame();
    TestClock clock{0};
    HeadlessDisplay display{0};
    WindowHost host;
    GameWindow window;
    GameGlobals globals{&window, &clock, nullptr, SettingsWord.load()};
    bool ready = false;
};

// DriveLaps on course c of the course table.
DriveOutcome Drive(int c, int tune, AutoDriver& driver, double speedFactor = 1.0, int laps = 3);

constexpr double WINDOW_SPEED_FACTOR = 17.5 / 13.0;
