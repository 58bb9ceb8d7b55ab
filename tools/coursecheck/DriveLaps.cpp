/*
 * Runs a driven car through the race core frame by frame and gathers lap times, wall hits and
 * allowance figures. Each frame takes the driver's input from the car as the last frame left it,
 * then moves the car, tests the gates and the walls, and runs the clocks, all on one local
 * RaceRun.
 */
#include "DriveLaps.h"

#include <algorithm>

#include "race/Car.h"
#include "race/Laps.h"
#include "race/Walls.h"

DriveOutcome DriveLaps(const Course& course, const uint8_t roadMask[256], int tune, AutoDriver& driver,
                       double speedFactor, int laps, const std::function<bool(const RaceRun&)>& frameDone) {
    CarTuningType tuning;
    LoadCarTuning(tuning, tune);
    RaceRun run;
    run.totalLaps = laps;
    run.remainingMs = course.timeLimit * 1000;
    run.car.x = course.startColumn * TILE_SIZE + TILE_SIZE / 2;
    run.car.y = course.startRow * TILE_SIZE + TILE_SIZE / 2;
    run.car.prevX = run.car.x;
    run.car.prevY = run.car.y;
    BuildGateRects(run, course);
    DriveOutcome out;
    out.leastMs = run.remainingMs;
    const int LIMIT = int(60 * 60 * 10 * speedFactor);  // ten minutes of frames
    while (out.frames < LIMIT && run.state != Finished && run.state != TimeUp) {
        InputBits in = driver.Input(run.car, speedFactor);
        int before = run.lapsDone;
        // Read before the steps of the frame, so a lap's spare time is the allowance the car came
        // in with.
        int32_t remaining = run.remainingMs;
        UpdateCar(run.car, in, run.state, run.remainingMs, tuning, speedFactor);
        TestGates(run, course, out.laps);
        if (TestWalls(run.car, course, roadMask) > 0) ++out.wallHits;
        UpdateClocks(run, speedFactor);
        // The frame that completes a lap counts towards spareMs and not towards leastMs.
        if (run.lapsDone > before) {
            out.spareMs = std::min(out.spareMs, remaining);
            if (run.lapsDone == laps) out.finishSpareMs = remaining;
        } else {
            out.leastMs = std::min(out.leastMs, run.remainingMs);
        }
        ++out.frames;
        if (frameDone && !frameDone(run)) break;
    }
    out.state = run.state;
    out.lapsDone = run.lapsDone;
    return out;
}
