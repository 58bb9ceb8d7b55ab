// The pause key: the race stands still on the PAUSE screen and goes on as if
// it had never stopped; RETRY and LEAVE end it as the retry key and Escape do.
#include <gtest/gtest.h>

#include <vector>

#include "RaceFixture.h"
#include "base/Settings.h"
#include "course/Replays.h"
#include "input/Controls.h"
#include "race/Race.h"

namespace {

constexpr int PAUSE_KEY = 'P';  // the presets' pause key

struct RaceResult {
    int result = 0;
    std::vector<uint32_t> laps;
    std::vector<uint8_t> replay;
    int racingFrames = 0, pauseFrames = 0;
    uint32_t maxFrameMs = 0, endTick = 0;
    double speedFactor = 0;
};

class PauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeRingCourse(0);
        SetCurrentControls(PresetControls(0));
        h.window.input.SetKeyConfig(0);
    }
    void TearDown() override {
        h.window.input.OnKeyUp(PAUSE_KEY);
        FreeTestCourses();
    }
    // The circle race; with pauseAt >= 0 the pause key goes down at the end
    // of that racing frame, up two PAUSE frames later, and down again (to
    // resume) after pauseFrames of them; pick (0 RESUME, 1 RETRY, 2 LEAVE)
    // is taken with Down and Return instead when it is not 0.
    RaceResult Race(int pauseAt, int pauseFrames, int pick = 0) {
        FrameStats = FrameStatsType{};
        SpeedFactor = 1.0;
        h.clock.Set(1000);
        probe = TestProbe(h.clock);
        InputBits menuInput = 0;
        bool inPause = false;
        probe.input = [&](int k) -> InputBits { return inPause ? menuInput : Circle(k); };
        probe.onRacingFrame = [&](const RaceRun&, int k) {
            if (k == pauseAt) h.window.input.OnKeyDown(PAUSE_KEY);
            if (k == pauseAt + 1) h.window.input.OnKeyUp(PAUSE_KEY);
        };
        RaceResult out;
        probe.onPauseFrame = [&](const RaceRun&, int k) {
            inPause = true;
            out.pauseFrames = k + 1;
            if (k == 2) h.window.input.OnKeyUp(PAUSE_KEY);
            if (pick == 0 && k == pauseFrames) {
                h.window.input.OnKeyDown(PAUSE_KEY);
                inPause = false;
            }
            if (pick != 0 && k >= pauseFrames) {
                const int step = k - pauseFrames;  // Down pick times, then Return
                menuInput = step % 2 == 1 ? 0 : step / 2 < pick ? INPUT_DOWN : INPUT_ENTER;
            }
        };
        out.result = RunRace(0, TimeAttack);
        for (int k = 0; k < 3; ++k) out.laps.push_back(CourseTable.lapTimes[k]);
        if (ReplayBuffer) out.replay.assign(ReplayBuffer, ReplayBuffer + replayLength);
        out.racingFrames = probe.racingFrames;
        out.maxFrameMs = FrameStats.maxFrameMs;
        out.speedFactor = SpeedFactor;
        out.endTick = h.clock.Now();
        return out;
    }

    RaceHarness h;
    TestProbe& probe = h.probe;
};

}  // namespace

// Paused in the middle for 200 frames: the same lap times, replay bytes,
// frame statistics and speed factor as the same race without the pause;
// only the wall clock has gone on.
TEST_F(PauseTest, APausedRaceKeepsItsGameTimeExactly) {
    const RaceResult plain = Race(-1, 0);
    ASSERT_EQ(plain.result, 0);
    ASSERT_EQ(plain.pauseFrames, 0);
    const RaceResult paused = Race(100, 200);
    ASSERT_EQ(paused.result, 0);
    EXPECT_EQ(paused.pauseFrames, 201);
    EXPECT_EQ(paused.laps, plain.laps);
    EXPECT_EQ(paused.replay, plain.replay);
    EXPECT_EQ(paused.racingFrames, plain.racingFrames);
    EXPECT_EQ(paused.maxFrameMs, plain.maxFrameMs);
    EXPECT_EQ(paused.speedFactor, plain.speedFactor);
    EXPECT_GE(paused.endTick - plain.endTick, 200u * 17);
    // The music stops for the pause and its song starts again after it.
    EXPECT_EQ(probe.Count(SOUND_STOP_BGM, 0), 1);
    EXPECT_EQ(probe.Count(SOUND_PLAY_BGM, 1), 2);
}

TEST_F(PauseTest, RetryAndLeaveFromThePauseScreen) {
    const RaceResult retried = Race(50, 5, 1);
    EXPECT_EQ(retried.result, RACE_RETRY);
    EXPECT_EQ(ReplayBuffer, nullptr);
    EXPECT_EQ(retried.racingFrames, 51);
    const RaceResult left = Race(50, 5, 2);
    EXPECT_EQ(left.result, -1);  // as Escape: abandoned
    EXPECT_EQ(left.racingFrames, 51);
    EXPECT_FALSE(h.window.flags.EscapeRequested);
}
