// Every course driven by the automatic driver through the real race core,
// three laps with every car tune inside the course's time allowance; and
// through the whole race run (countdown, laps, finish) once per course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "AutoDriver.h"
#include "DataSetFixture.h"
#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/Settings.h"
#include "app/Tick.h"
#include "app/WindowHost.h"
#include "course/CourseModel.h"
#include "gfx/HeadlessDisplay.h"
#include "race/Car.h"
#include "race/Laps.h"
#include "race/Race.h"
#include "race/Walls.h"

namespace {

// A game window without a screen or sound card, for the race's sound calls
// and its drawing.
struct HeadlessGame {
    TestClock clock{0};
    HeadlessDisplay display{0};
    WindowHost host;
    GameWindow window{&display, &host, false};
    HeadlessGame() {
        SetTickSource(&clock);
        display.refreshHz = 0;
        theGameWindow = &window;
        GraphicsAlive = 1;
        BitmapSet set = StartupBitmapSet();
        ready = window.CreateSurfaces() == 1 && window.LoadBitmapSet(&set) == 1;
    }
    bool ready = false;
    ~HeadlessGame() {
        SetRaceProbe(nullptr);
        GraphicsAlive = 0;
        window.ReleaseSurfaces();
        theGameWindow = nullptr;
        SetTickSource(nullptr);
        Mode = MODE_DEFAULT;
    }
};

struct Outcome {
    RaceState state = Racing;
    int lapsDone = 0;
    int frames = 0;
    int wallHits = 0;  // frames in which the car hit a wall
    uint32_t laps[MAX_LAPS] = {};
    int32_t spareMs = 1 << 30;  // least allowance left when a lap was completed
};

// The racing loop's car, gate, wall and clock steps at a steady frame rate
// (SpeedFactor 1, as with GraphicConfig NO-WAIT), driven by the driver.
Outcome Drive(int c, int tune, AutoDriver& driver, double speedFactor = 1.0) {
    const Course& course = CourseTable.courses[c];
    LoadCarTuning(tune);
    BuildDirectionTable();
    SpeedFactor = speedFactor;
    RaceRun run;
    run.course = c;
    run.totalLaps = 3;
    run.remainingMs = course.timeLimit * 1000;
    run.car.x = course.startColumn * 16 + 8;
    run.car.y = course.startRow * 16 + 8;
    run.car.prevX = run.car.x;
    run.car.prevY = run.car.y;
    BuildGateRects(run, course);
    Outcome out;
    const int LIMIT = int(60 * 60 * 10 * speedFactor);  // ten minutes of frames
    while (out.frames < LIMIT && run.state != Finished && run.state != TimeUp) {
        InputBits in = driver.Input(run.car);
        int before = run.lapsDone;
        int32_t remaining = run.remainingMs;
        UpdateCar(run.car, in, run.state, run.remainingMs);
        TestGates(run, course);
        if (TestWalls(run.car, course, CourseTable.roadMask) > 0) ++out.wallHits;
        UpdateClocks(run);
        if (run.lapsDone > before) out.spareMs = std::min(out.spareMs, remaining);
        ++out.frames;
    }
    out.state = run.state;
    out.lapsDone = run.lapsDone;
    for (int k = 0; k < MAX_LAPS; ++k) out.laps[k] = CourseTable.lapTimes[k];
    return out;
}

const char* TUNE_NAMES[3] = {"DRIFT", "SEMI-DR", "SPEED"};

}  // namespace

// The driver keeps to its line at other frame rates too (every per-frame
// amount of the car divided by SpeedFactor): a little slower and faster
// machines, and the 13 ms frames of window mode.
TEST(DataSetDrivability, DriverFinishesAtOtherFrameRates) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    HeadlessGame game;
    for (double f : {0.95, 1.35, 1.75}) {
        for (int c = 0; c < CourseTable.courseCount; c += 3) {
            SCOPED_TRACE("course " + std::to_string(c + 1) + " speed factor " + std::to_string(f));
            AutoDriver driver;
            ASSERT_TRUE(driver.Prepare(CourseTable.courses[c], CourseTable.roadMask, 0));
            Outcome o = Drive(c, 0, driver, f);
            EXPECT_EQ(o.state, Finished);
            EXPECT_GT(o.spareMs, 0);
        }
    }
    SpeedFactor = 1.0;
}

TEST(DataSetDrivability, ThreeLapsInsideTheAllowanceWithEveryTune) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    HeadlessGame game;
    for (int c = 0; c < CourseTable.courseCount; ++c) {
        const Course& course = CourseTable.courses[c];
        for (int tune = 0; tune < 3; ++tune) {
            SCOPED_TRACE("course " + std::to_string(c + 1) + " tune " + TUNE_NAMES[tune]);
            AutoDriver driver;
            ASSERT_TRUE(driver.Prepare(course, CourseTable.roadMask, tune));
            Outcome o = Drive(c, tune, driver);
            std::printf("course %2d %-7s  laps %5.2f %5.2f %5.2f  allowance %3d + %2d  spare %6.2f s  hits %d\n",
                        c + 1, TUNE_NAMES[tune], o.laps[0] / 1000.0, o.laps[1] / 1000.0, o.laps[2] / 1000.0,
                        course.timeLimit, course.lapExtension, o.spareMs / 1000.0, o.wallHits);
            EXPECT_EQ(o.state, Finished);
            EXPECT_EQ(o.lapsDone, 3);
            EXPECT_GT(o.spareMs, 0);
        }
    }
}

// Drives like AutoDriverProbe and lets the READY countdown pass in a few
// long frames, so the test spends its time on the racing frames.
class QuickCountdownProbe : public AutoDriverProbe {
public:
    QuickCountdownProbe(AutoDriver& d, TestClock& clock) : AutoDriverProbe(d), clock_(clock) {}
    void FrameDrawn(const RaceRun& run, uint32_t frameStart) override {
        AutoDriverProbe::FrameDrawn(run, frameStart);
        if (!racing_) clock_.Set(frameStart + 250);
    }
    void RacingFrameDone(const RaceRun& run) override {
        racing_ = true;
        AutoDriverProbe::RacingFrameDone(run);
    }

private:
    TestClock& clock_;
    bool racing_ = false;
};

TEST(DataSetDrivability, WholeRaceRunFinishesCoursesOfEveryForm) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    HeadlessGame game;
    ASSERT_TRUE(game.ready);
    SetModeField(MODE_GRAPHIC_SHIFT, 3, GRAPHIC_NO_WAIT);
    SetModeField(MODE_TUNE_SHIFT, 3, 0);
    // Byte and word maps, the first round, the longest main and bonus laps.
    for (int c : {0, 2, 9, 10, 15}) {
        SCOPED_TRACE("course " + std::to_string(c + 1));
        AutoDriver driver;
        ASSERT_TRUE(driver.Prepare(CourseTable.courses[c], CourseTable.roadMask, 0));
        QuickCountdownProbe probe(driver, game.clock);
        SetRaceProbe(&probe);
        int result = RunRace(c, TimeAttack);
        SetRaceProbe(nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(probe.last.lapsDone, 3);
        EXPECT_EQ(probe.last.state, Finished);
    }
}
