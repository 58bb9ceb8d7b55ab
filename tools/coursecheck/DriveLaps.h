// Driving a course with the automatic driver through the race core's frame
// steps (car, gates, walls, clocks), without the countdown, the drawing or
// the sound of a whole race run.
#pragma once

#include <cstdint>
#include <functional>

#include "AutoDriver.h"
#include "course/CourseModel.h"
#include "race/RaceRun.h"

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

// laps laps of course with its time allowance, at a steady frame rate
// (SpeedFactor 1 as with GraphicConfig NO-WAIT; 17.5 / 13 for the 13 ms
// frames of window mode), driven by driver (prepared for course), with the
// tune's constants; the lap times land in the outcome's laps (laps not
// completed stay 0). The game's state is not touched. Stops at the finish,
// at TIME UP, after ten minutes of frames, or when frameDone (called after
// every frame) returns false.
DriveOutcome DriveLaps(const Course& course, const uint8_t roadMask[256], int tune, AutoDriver& driver,
                       double speedFactor = 1.0, int laps = 3,
                       const std::function<bool(const RaceRun&)>& frameDone = {});
