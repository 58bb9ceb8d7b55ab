#include "DriveLoop.h"

#include <algorithm>

#include "app/GameApp.h"
#include "app/Settings.h"
#include "race/Car.h"
#include "race/Laps.h"
#include "race/RaceProbe.h"
#include "race/Walls.h"

HeadlessGame::HeadlessGame(bool windowed) : window{&display, &host, windowed} {
    SetTickSource(&clock);
    display.refreshHz = 0;
    theGameWindow = &window;
    GraphicsAlive = 1;
    BitmapSet set = StartupBitmapSet();
    ready = window.CreateSurfaces() == 1 && window.LoadBitmapSet(&set) == 1;
}

HeadlessGame::~HeadlessGame() {
    SetRaceProbe(nullptr);
    GraphicsAlive = 0;
    window.ReleaseSurfaces();
    theGameWindow = nullptr;
    SetTickSource(nullptr);
    Mode = MODE_DEFAULT;
}

DriveOutcome Drive(int c, int tune, AutoDriver& driver, double speedFactor, int laps) {
    const Course& course = CourseTable.courses[c];
    LoadCarTuning(tune);
    BuildDirectionTable();
    SpeedFactor = speedFactor;
    RaceRun run;
    run.course = c;
    run.totalLaps = laps;
    run.remainingMs = course.timeLimit * 1000;
    run.car.x = course.startColumn * 16 + 8;
    run.car.y = course.startRow * 16 + 8;
    run.car.prevX = run.car.x;
    run.car.prevY = run.car.y;
    BuildGateRects(run, course);
    DriveOutcome out;
    out.leastMs = run.remainingMs;
    const int LIMIT = int(60 * 60 * 10 * speedFactor);  // ten minutes of frames
    while (out.frames < LIMIT && run.state != Finished && run.state != TimeUp) {
        InputBits in = driver.Input(run.car);
        int before = run.lapsDone;
        int32_t remaining = run.remainingMs;
        UpdateCar(run.car, in, run.state, run.remainingMs);
        TestGates(run, course);
        if (TestWalls(run.car, course, CourseTable.roadMask) > 0) ++out.wallHits;
        UpdateClocks(run);
        if (run.lapsDone > before) {
            out.spareMs = std::min(out.spareMs, remaining);
            if (run.lapsDone == laps) out.finishSpareMs = remaining;
        } else {
            out.leastMs = std::min(out.leastMs, run.remainingMs);
        }
        ++out.frames;
    }
    out.state = run.state;
    out.lapsDone = run.lapsDone;
    for (int k = 0; k < MAX_LAPS; ++k) out.laps[k] = CourseTable.lapTimes[k];
    return out;
}
