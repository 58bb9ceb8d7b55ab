// Gates and lap counting, the clocks and the allowance, and the replay
// stream's head and records.
#include <gtest/gtest.h>

#include <cmath>

#include "RaceFixture.h"
#include "race/Laps.h"

namespace {

// The car's box is 16 pixels on a side. A positive vx or a zero one picks the right edge, but only
// a positive vy picks the top, since vy counts upwards while the map's y grows downwards.
TEST(LeadingPoint, CornerLeadingTheMotion) {
    const struct {
        double vx, vy;
        int x, y;
    } cases[] = {
        {1, 1, 116, 200},    // right and up: right edge, top
        {-1, 1, 100, 200},   // left and up
        {-1, -1, 100, 216},  // left and down (the map's y grows)
        {1, -1, 116, 216},
        {0, 0, 116, 216},    // a motionless axis counts as right / down
    };
    for (const auto& c : cases) {
        CarState car;
        // The fractions show that the position is truncated before the 16 is added: 100.9 gives
        // 100 or 116, where rounding would give 101 or 117.
        car.x = 100.9;
        car.y = 200.7;
        car.vx = c.vx;
        car.vy = c.vy;
        GatePoint p = LeadingPoint(car);
        EXPECT_EQ(p.x, c.x) << c.vx << "," << c.vy;
        EXPECT_EQ(p.y, c.y) << c.vx << "," << c.vy;
    }
}

TEST(PointInGate, EndsIncluded) {
    GateRect r{16, 32, 48, 64, 0, 0};
    EXPECT_TRUE(PointInGate(r, {16, 32}));
    EXPECT_TRUE(PointInGate(r, {48, 64}));
    // In each miss one coordinate lies a single pixel outside (49 against right 48, 31 against top
    // 32) while the other is well inside, so each axis has to be tested on its own.
    EXPECT_FALSE(PointInGate(r, {49, 40}));
    EXPECT_FALSE(PointInGate(r, {20, 31}));
}

// A gate passes when the motion agrees with its direction on at least one axis: {1, 1} with (-1,
// -1) passes on y alone. As vy counts upwards, dirY = 1 (down the map) needs a negative vy. A
// direction of 0 never agrees, nor does a speed of 0, and the size of either does not matter (5
// with 0.01 passes).
TEST(PassesGate, SenseOfMotionPerAxis) {
    const struct {
        int dirX, dirY;
        double vx, vy;
        bool passes;
    } cases[] = {
        {1, 0, 2, 0, true},   {1, 0, -2, 0, false}, {-1, 0, -2, 0, true}, {1, 0, 0, 5, false},
        {0, 1, 0, -2, true},  {0, 1, 0, 2, false},  {0, -1, 0, 2, true},  {0, -1, 0, 0, false},
        {1, 1, -1, -1, true}, {1, 1, -1, 1, false}, {0, 0, 3, 3, false},  {0, 0, -3, -3, false},
        {5, 0, 0.01, 0, true},
    };
    for (const auto& c : cases) {
        GateRect r{0, 0, 0, 0, c.dirX, c.dirY};
        EXPECT_EQ(PassesGate(r, c.vx, c.vy), c.passes) << c.dirX << " " << c.dirY << " " << c.vx << " " << c.vy;
    }
}

class GatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The course must exist before BuildGateRects, which derives the pixel rectangles from its
        // gates.
        MakeRingCourse();
        run.totalLaps = 3;
        BuildGateRects(run, course);
        // The 7 marks an entry as untouched, so a test can tell which lap times TestGates wrote.
        for (uint32_t& t : CourseTable.lapTimes) t = 7;
    }
    void TearDown() override { FreeTestCourses(); }

    // The car's box placed so that its leading point, moving up or down,
    // lies in the start band (right) or the checkpoint band (left).
    void MoveUpAt(double x) {
        // Moving up and right, the leading point is the top right corner: x = 800 gives (816,
        // 590), inside the start rectangle of 720..992 by 560..640.
        run.car.x = x;
        run.car.y = 590;
        run.car.vx = 0.5;
        run.car.vy = 3;
    }
    void MoveDownAt(double x) {
        // Moving down and left, it is the bottom left corner: x = 300 gives (300, 586).
        run.car.x = x;
        run.car.y = 570;
        run.car.vx = -0.5;
        run.car.vy = -3;
    }

    // This refers into the global table, so a test that changes course.gates changes CourseTable
    // itself.
    Course& course = CourseTable.courses[0];
    RaceRun run;
    RaceHarness h;
};

TEST_F(GatesTest, RectanglesInPixels) {
    // Gates are stored in cells of 16 pixels, so the start band runs from 45 * 16 = 720 to 62 * 16
    // = 992 across.
    EXPECT_EQ(run.startRect.left, 45 * 16);
    EXPECT_EQ(run.startRect.right, 62 * 16);
    EXPECT_EQ(run.startRect.top, 35 * 16);
    EXPECT_EQ(run.startRect.bottom, 40 * 16);
    EXPECT_EQ(run.startRect.dirY, -1);
    EXPECT_EQ(run.checkpointRect.left, 16);
    EXPECT_EQ(run.checkpointRect.dirY, 1);
}

TEST_F(GatesTest, CheckpointThenStartCompletesALap) {
    run.lapClock[LAP_MINUTES] = 1;
    run.lapClock[LAP_SECONDS] = 2;
    run.lapClock[LAP_MILLIS] = 345;
    run.remainingMs = 5000;
    MoveUpAt(800);
    TestGates(run, course);  // the first crossing after GO counts nothing
    EXPECT_EQ(run.state, Racing);
    MoveDownAt(300);
    TestGates(run, course);
    EXPECT_EQ(run.state, CheckpointPassed);
    MoveUpAt(800);
    TestGates(run, course);
    EXPECT_EQ(run.state, Racing);
    EXPECT_EQ(run.lapsDone, 1);
    // 1 min 2 s 345 ms is 60000 + 2000 + 345. The time goes to the entry of the lap just
    // completed, and the next entry keeps its 7.
    EXPECT_EQ(CourseTable.lapTimes[0], 62345u);
    EXPECT_EQ(CourseTable.lapTimes[1], 7u);
    EXPECT_EQ(run.lapClock[LAP_MINUTES] + run.lapClock[LAP_SECONDS] + run.lapClock[LAP_MILLIS], 0);
    // A completed lap adds 20000 ms to what is left of the allowance, here 5000.
    EXPECT_EQ(run.remainingMs, 25000);
    EXPECT_TRUE(run.lapFlag);
    EXPECT_TRUE(h.probe.sounds.empty());
}

TEST_F(GatesTest, WrongWaysCountNothing) {
    MoveUpAt(300);  // checkpoint against its sense
    TestGates(run, course);
    EXPECT_EQ(run.state, Racing);
    MoveDownAt(300);
    TestGates(run, course);
    ASSERT_EQ(run.state, CheckpointPassed);
    MoveDownAt(800);  // start gate backwards
    TestGates(run, course);
    EXPECT_EQ(run.state, CheckpointPassed);
    EXPECT_EQ(run.lapsDone, 0);
    // Sliding sideways, the car still has its leading point (816, 586) in the start rectangle, but
    // there is no motion along the gate's dirY.
    run.car.vy = 0;  // standing in it
    run.car.vx = 2;
    TestGates(run, course);
    EXPECT_EQ(run.lapsDone, 0);
}

TEST_F(GatesTest, PracticeModeNeverCompletesALap) {
    // The checkpoint still registers in this mode. Only the start gate is without effect, so the
    // state stays at CheckpointPassed.
    run.practiceMode = true;
    MoveDownAt(300);
    TestGates(run, course);
    MoveUpAt(800);
    TestGates(run, course);
    EXPECT_EQ(run.state, CheckpointPassed);
    EXPECT_EQ(run.lapsDone, 0);
    EXPECT_FALSE(run.lapFlag);
}

TEST_F(GatesTest, CheckpointWinsWhereTheGatesOverlap) {
    course.gates[1] = course.gates[0];
    course.gates[1].dirY = -1;
    // SetUp built the rectangles from the old gates, so they have to be built again after the
    // change.
    BuildGateRects(run, course);
    // With this state the same move would normally complete a lap. On the shared rectangle the
    // checkpoint takes the crossing instead.
    run.state = CheckpointPassed;
    MoveUpAt(800);
    TestGates(run, course);
    EXPECT_EQ(run.lapsDone, 0);
}

TEST_F(GatesTest, LastLapFinishesWithFadeAndEffect) {
    run.lapsDone = 2;
    run.state = CheckpointPassed;
    MoveUpAt(800);
    TestGates(run, course);
    EXPECT_EQ(run.state, Finished);
    EXPECT_EQ(run.lapsDone, 3);
    EXPECT_EQ(h.probe.Count(SOUND_FADE_OUT_BGM, 1000), 1);
    EXPECT_EQ(h.probe.Count(SOUND_PLAY_SE, 4), 1);
    // No further lap after the finish.
    MoveDownAt(300);
    // A checkpoint crossing must not turn Finished back into CheckpointPassed, or the next start
    // crossing would count a fourth lap.
    TestGates(run, course);
    EXPECT_EQ(run.state, Finished);
}

// Even with a lap count beyond the ten lapTimes entries, no entry past the
// end is written (lapTimes is the last field of the course table).
TEST_F(GatesTest, LapsBeyondTenNeverWritePastLapTimes) {
    run.totalLaps = 12;
    // The next lap's index is now one past the last entry. The total of 12 keeps this lap from
    // being the final one, and the lap is still counted although its time is not stored.
    run.lapsDone = MAX_LAPS;
    run.state = CheckpointPassed;
    MoveUpAt(800);
    TestGates(run, course);
    EXPECT_EQ(run.lapsDone, MAX_LAPS + 1);
    for (uint32_t t : CourseTable.lapTimes) EXPECT_EQ(t, 7u);
}

// Each step is about 16.67 / f with the fraction dropped: 0.875 gives 19.05, so 19, and 1.75 gives
// 9.52, so 9. In the last case 16.66666 / f is just under 17 and gives 16 for the lap clock, while
// 16.666666 / f is just over it and gives 17 for the allowance.
TEST(UpdateClocks, RatesAtSeveralFrameLengths) {
    const struct {
        double f;
        int lapStep, allowanceStep;
    } cases[] = {
        {1.0, 16, 16},          // NO-WAIT, or 17.5 ms frames
        {0.875, 19, 19},        // 20 ms frames
        {1.75, 9, 9},           // 10 ms frames
        {17.5 / 17, 16, 16},    // 17 ms
        {17.5 / 33, 31, 31},    // 33 ms
        {0.46, 36, 36},         // the lowest factor at GO
        {0.2, 83, 83},          // the lowest factor of a re-estimate
        {16.666663 / 17, 16, 17},  // between 16.66666 and 16.666666: the two constants differ
    };
    RaceHarness h;
    for (const auto& c : cases) {
        SpeedFactor = c.f;
        RaceRun run;
        run.remainingMs = 60000;
        UpdateClocks(run);
        EXPECT_EQ(run.lapClock[LAP_MILLIS], c.lapStep) << c.f;
        EXPECT_EQ(run.remainingMs, 60000 - c.allowanceStep) << c.f;
        EXPECT_EQ(run.state, Racing);
    }
    // SpeedFactor is global, so it is put back for the tests that follow.
    SpeedFactor = 1.0;
}

TEST(UpdateClocks, ThousandFramesAtFactorOneAreSixteenSeconds) {
    RaceHarness h;
    SpeedFactor = 1.0;
    RaceRun run;
    run.remainingMs = 60000;
    for (int i = 0; i < 1000; ++i) UpdateClocks(run);
    // The fraction is lost on every frame, so 1000 frames make 1000 * 16 ms and not 16667.
    EXPECT_EQ(LapClockMs(run), 16000u);
    EXPECT_EQ(run.lapClock[LAP_SECONDS], 16);
    EXPECT_EQ(run.remainingMs, 44000);
    // The allowance runs out on the way, at frame 3750, yet the lap clock goes on: 4000 * 16 =
    // 64000 ms, carried into 1 min 4 s.
    for (int i = 0; i < 3000; ++i) UpdateClocks(run);
    EXPECT_EQ(run.lapClock[LAP_MINUTES], 1);
    EXPECT_EQ(run.lapClock[LAP_SECONDS], 4);
    EXPECT_EQ(LapClockMs(run), 64000u);
}

TEST(UpdateClocks, AllowanceEndsBelowSeventeen) {
    RaceHarness h;
    // The step is 19 here: 20 - 19 leaves 1, which is below 17, so the next call sets it to 0
    // instead of going negative.
    SpeedFactor = 0.875;
    RaceRun run;
    run.remainingMs = 20;
    run.car.speed = 5;  // still moving: no time-up yet
    UpdateClocks(run);
    EXPECT_EQ(run.remainingMs, 1);
    UpdateClocks(run);
    EXPECT_EQ(run.remainingMs, 0);
    EXPECT_EQ(run.state, Racing);
    EXPECT_TRUE(h.probe.sounds.empty());

    // Time is up only when both speeds are below 0.3 at f = 1: exactly 0.3 still races, and so
    // does a slide of 0.4. The comparison is signed, so -2.0 counts as stopped. A finished race
    // stays finished and starts no fade.
    const struct {
        int32_t remaining;
        double speed, slide;
        RaceState before, after;
    } cases[] = {
        {0, 0.0, 0.0, Racing, TimeUp},   {16, 0.3, 0.0, Racing, Racing},   {-40, 0.0, 0.0, CheckpointPassed, TimeUp},
        {0, -2.0, -1.0, Racing, TimeUp}, {0, 0.1, 0.4, Racing, Racing},    {0, 0.0, 0.0, Finished, Finished},
    };
    SpeedFactor = 1.0;
    for (const auto& c : cases) {
        // The harness is shared by all cases, so sounds of an earlier one would spoil the count.
        h.probe.sounds.clear();
        run = RaceRun{};
        run.remainingMs = c.remaining;
        run.car.speed = c.speed;
        run.car.slideSpeed = c.slide;
        run.state = c.before;
        UpdateClocks(run);
        EXPECT_EQ(run.remainingMs, 0) << c.remaining;
        EXPECT_EQ(run.state, c.after) << c.remaining << " " << c.speed;
        EXPECT_EQ(h.probe.Count(SOUND_FADE_OUT_BGM, 1000), c.after == TimeUp ? 1 : 0);
    }
}

// The allowance runs while it is at least 17 (17 - 16 = 1 at f = 1); the
// stop test compares with 0.3/f: at f = 0.5 a car at 0.5 counts as stopped.
TEST(UpdateClocks, AllowanceBoundaryAndTheStopTestOverF) {
    RaceHarness h;
    // At f = 2.0 the limit is 0.15, so 0.14 ends the race, while 0.16 on either speed keeps it
    // going. With 17 or 18 left a standing car is still Racing, because the stop test waits until
    // the allowance has run out.
    const struct {
        double f;
        int32_t remaining;
        double speed, slide;
        int32_t remainingAfter;
        RaceState after;
    } cases[] = {
        {1.0, 17, 0, 0, 1, Racing},      {1.0, 18, 0, 0, 2, Racing},     {1.0, 16, 0, 0, 0, TimeUp},
        {0.5, 16, 0.5, 0.5, 0, TimeUp},  {0.5, 16, 0.65, 0, 0, Racing},  {2.0, 16, 0.14, 0.1, 0, TimeUp},
        {2.0, 16, 0.16, 0.1, 0, Racing}, {2.0, 16, 0.1, 0.16, 0, Racing},
    };
    for (const auto& c : cases) {
        SpeedFactor = c.f;
        RaceRun run;
        run.remainingMs = c.remaining;
        run.car.speed = c.speed;
        run.car.slideSpeed = c.slide;
        UpdateClocks(run);
        EXPECT_EQ(run.remainingMs, c.remainingAfter) << c.f << " " << c.remaining << " " << c.speed;
        EXPECT_EQ(run.state, c.after) << c.f << " " << c.remaining << " " << c.speed;
    }
    SpeedFactor = 1.0;
}

TEST(UpdateClocks, PracticeModeKeepsTheAllowance) {
    RaceHarness h;
    SpeedFactor = 1.0;
    RaceRun run;
    run.practiceMode = true;
    run.remainingMs = 30000;
    for (int i = 0; i < 500; ++i) UpdateClocks(run);
    EXPECT_EQ(run.remainingMs, 30000);
    // The lap clock runs on in practice: 500 * 16 = 8000 ms.
    EXPECT_EQ(LapClockMs(run), 8000u);
}

}  // namespace
