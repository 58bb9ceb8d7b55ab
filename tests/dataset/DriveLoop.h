// Driving a loaded course with the automatic driver through the race core's
// frame steps, and a headless game window for whole race runs.
#pragma once

#include <cstdint>

#include "AutoDriver.h"
#include "app/GameWindow.h"
#include "app/Tick.h"
#include "app/WindowHost.h"
#include "course/CourseModel.h"
#include "gfx/HeadlessDisplay.h"
#include "race/RaceState.h"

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
    bool ready = false;
};

struct DriveOutcome {
    RaceState state = Racing;
    int lapsDone = 0;
    int frames = 0;
    int wallHits = 0;  // frames in which the car hit a wall
    uint32_t laps[MAX_LAPS] = {};
    int32_t spareMs = 1 << 30;  // least allowance left when a lap was completed
    int32_t leastMs = 1 << 30;  // least allowance left at any frame
    int32_t finishSpareMs = 0;  // allowance left as the last lap was completed
};

// The racing loop's car, gate, wall and clock steps at a steady frame rate
// (SpeedFactor 1 as with GraphicConfig NO-WAIT; 17.5 / 13 for the 13 ms
// frames of window mode), driven by the driver, for laps laps of course c.
DriveOutcome Drive(int c, int tune, AutoDriver& driver, double speedFactor = 1.0, int laps = 3);

constexpr double WINDOW_SPEED_FACTOR = 17.5 / 13.0;
