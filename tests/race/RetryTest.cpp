// The retry key: a race ends at once from the countdown, the race, TIME UP
// and FINISH, and starts again on the same course with the short countdown.
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "base/Settings.h"
#include "course/Replays.h"
#include "input/Controls.h"
#include "race/Race.h"

namespace {

constexpr int RETRY_KEY = ' ';  // the presets' retry key

class RetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeRingCourse(0);
        MakeRingCourse(1);
        FrameStats = FrameStatsType{};
        SpeedFactor = 1.0;
        QuickRetryOn = true;
        SetCurrentControls(PresetControls(0));
        h.window.input.SetKeyConfig(0);  // the retry key gets its place in the key state
    }
    void TearDown() override {
        h.window.input.OnKeyUp(RETRY_KEY);
        QuickRetryOn = true;
        FreeTestCourses();
    }
    void PressRetry() { h.window.input.OnKeyDown(RETRY_KEY); }
    void ReleaseRetry() { h.window.input.OnKeyUp(RETRY_KEY); }

    RaceHarness h;
    TestProbe& probe = h.probe;
};

}  // namespace

TEST_F(RetryTest, EndsTheRaceAtOnceFromEveryPhaseWithoutAReplay) {
    enum Where { COUNTDOWN, RACING, TIME_UP, FINISH };
    for (Where where : {COUNTDOWN, RACING, TIME_UP, FINISH}) {
        SCOPED_TRACE(where);
        MakeRingCourse(0, where == TIME_UP ? 1 : 60);
        probe = TestProbe(h.clock);
        // TIME UP: no throttle, the one-second allowance runs out at once.
        probe.input = where == TIME_UP ? [](int) -> InputBits { return 0; } : Circle;
        probe.finishInput = [](int, int) -> InputBits { return 0; };  // the end screen waits
        probe.onCountdownFrame = [&](const RaceRun&, int k) {
            if (where == COUNTDOWN && k == 10) PressRetry();
        };
        probe.onRacingFrame = [&](const RaceRun&, int k) {
            if (where == RACING && k == 50) PressRetry();
        };
        RaceState endState = Racing;
        probe.onFinishFrame = [&](const RaceRun& run, int k) {
            endState = run.state;
            if (k == 3) PressRetry();
        };
        EXPECT_EQ(RunRace(0, TimeAttack), RACE_RETRY);
        ReleaseRetry();
        EXPECT_EQ(ReplayBuffer, nullptr);
        if (where < TIME_UP) {
            EXPECT_EQ(probe.Count(SOUND_FADE_OUT_BGM, 1000), 0);  // no abandon's fade
        }
        EXPECT_EQ(probe.Count(SOUND_STOP_BGM, 0), 1);
        if (where == COUNTDOWN) {
            EXPECT_EQ(probe.racingFrames, 0);
        }
        if (where == RACING) {
            EXPECT_EQ(probe.racingFrames, 51);
        }
        if (where == TIME_UP) {
            EXPECT_EQ(endState, TimeUp);
        }
        if (where == FINISH) {
            EXPECT_EQ(endState, Finished);
        }
        if (where >= TIME_UP) {
            EXPECT_EQ(probe.finishFrames, 4);
        }
    }
}

// A key held since before the race (the press that retried the last one)
// counts only after it has been let go.
TEST_F(RetryTest, AKeyHeldFromBeforeCountsOnlyOnceReleased) {
    PressRetry();
    probe.input = Circle;
    EXPECT_EQ(RunRace(0, TimeAttack), 0);

    probe = TestProbe(h.clock);
    probe.input = Circle;
    probe.onRacingFrame = [&](const RaceRun&, int k) {
        if (k == 5) ReleaseRetry();
        if (k == 9) PressRetry();
    };
    EXPECT_EQ(RunRace(0, TimeAttack), RACE_RETRY);
    EXPECT_EQ(probe.racingFrames, 10);  // frames 0-9, then the retry
}

// The restart is the same course; with "Quick Retry" its countdown starts
// at "2": GO after 2 s (the first 17 ms frame past 2000 ms is frame 118)
// instead of 5 s (frame 295).
TEST_F(RetryTest, RestartsTheSameRoundWithTheShortCountdownWhenChosen) {
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick);
        QuickRetryOn = quick;
        probe = TestProbe(h.clock);
        probe.input = Circle;
        bool retried = false;
        probe.onRacingFrame = [&](const RaceRun&, int k) {
            if (!retried && k == 20) {
                retried = true;
                PressRetry();
            } else if (retried) {
                ReleaseRetry();
            }
        };
        int retries = -1;
        EXPECT_EQ(RunRaceWithRetries(1, TimeAttack, &retries), 0);
        EXPECT_EQ(retries, 1);
        ASSERT_EQ(probe.racesBegun, (std::vector<int>{1, 1}));
        EXPECT_EQ(probe.countdownFramesOfRace[0], 295);
        EXPECT_EQ(probe.countdownFramesOfRace[1], quick ? 118 : 295);
        EXPECT_NE(ReplayBuffer, nullptr);  // the finished run's
        // Beeps: three counts in the full countdown, "2" and "1" in the short.
        EXPECT_EQ(probe.Count(SOUND_PLAY_SE, 1), quick ? 3 + 2 : 3 + 3);
    }
}
