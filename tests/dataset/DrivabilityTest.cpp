// Every course driven by the automatic driver through the real race core,
// three laps with every car tune inside the course's time allowance; and
// through the whole race run (countdown, laps, finish) once per course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "AutoDriver.h"
#include "DataSetFixture.h"
#include "DriveLoop.h"
#include "base/Settings.h"
#include "course/CourseModel.h"
#include "race/Race.h"

namespace {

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
            DriveOutcome o = Drive(c, 0, driver, f);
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
            DriveOutcome o = Drive(c, tune, driver);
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

// The novice acts on the car as it was 140 ms (8 reference frames) ago: a
// car turned the other way gets the novice's correction that many frames
// later, the full-skill driver's at once; at 13 ms frames the delay
// is the same time, 11 frames.
TEST(DataSetDrivability, NoviceReactsEightReferenceFramesLate) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    const Course& course = CourseTable.courses[0];
    for (double f : {1.0, WINDOW_SPEED_FACTOR}) {
        SpeedFactor = f;
        const int late = int(std::lround(8 * f));
        for (bool novice : {false, true}) {
            SCOPED_TRACE(std::string(novice ? "novice" : "full skill") + " speed factor " + std::to_string(f));
            AutoDriver driver;
            ASSERT_TRUE(driver.Prepare(course, CourseTable.roadMask, 0, novice ? NOVICE : FULL_SKILL));
            // On the start straight, whose line runs up, facing right: steer
            // left.
            CarState car;
            car.x = course.startColumn * 16 + 8;
            car.y = course.startRow * 16 + 8;
            car.speed = 2 / f;
            car.heading = car.slideHeading = 270;
            car.vx = 2 / f;
            InputBits in = 0;
            for (int k = 0; k < 20; ++k) in = driver.Input(car, f);
            EXPECT_TRUE(in & INPUT_LEFT);
            // Now facing left, 90 degrees off the other way: steer right.
            car.heading = car.slideHeading = 90;
            car.vx = -2 / f;
            car.vy = 0;
            int firstRight = -1;
            for (int k = 0; k < 30 && firstRight < 0; ++k)
                if (driver.Input(car, f) & INPUT_RIGHT) firstRight = k;
            EXPECT_EQ(firstRight, novice ? late : 0);
        }
    }
    SpeedFactor = 1.0;
}
