// The end of a race driven with the controls held and Escape pressed: the
// finish phase's wait for release, its exit on a press and release or on
// Escape, a failed present in it, the closing fade; and the order of work
// inside a racing frame, the ticks and the frame statistics that carry over
// from the last race.
#include <gtest/gtest.h>

#include <vector>

#include "RaceFixture.h"
#include "base/Settings.h"
#include "course/Replays.h"
#include "race/Laps.h"
#include "race/Race.h"

namespace {

class FinishPhase : public ::testing::Test {
protected:
    explicit FinishPhase(bool windowed = true) : h(windowed) {}
    void SetUp() override {
        MakeRingCourse();
        CourseTable.raceLaps = 1;
        FrameStats = FrameStatsType{};
        SpeedFactor = 1.0;
        probe.input = Circle;  // throttle and left stay held through the finish
    }
    void TearDown() override { FreeTestCourses(); }

    uint32_t SpeedWord() const {
        return ReplayBuffer[4] | ReplayBuffer[5] << 8 | ReplayBuffer[6] << 16 |
               static_cast<uint32_t>(ReplayBuffer[7]) << 24;
    }

    RaceHarness h;
    TestProbe& probe = h.probe;
};

// Full screen: no window-mode pacing in Present, so only the waits count.
class FinishPhaseFullScreen : public FinishPhase {
protected:
    FinishPhaseFullScreen() : FinishPhase(false) {}
};

constexpr InputBits HELD = INPUT_UP | INPUT_LEFT;

// Nothing is drawn while the controls are still held from the race; then a
// press arms the exit, and the frame after its release leaves: pressed on
// the third frame, released on the fourth, left after the fifth.
TEST_F(FinishPhase, WaitsForReleaseThenLeavesAfterAPressAndRelease) {
    std::vector<int> framesWhileHeld;
    probe.finishInput = [&](int n, int frames) -> InputBits {
        if (n < 6) {
            framesWhileHeld.push_back(frames);
            return HELD;
        }
        return frames == 3 ? INPUT_BUTTON1 : 0;
    };
    EXPECT_EQ(RunRace(0, TimeAttack), 0);
    EXPECT_EQ(framesWhileHeld, std::vector<int>(6, 0));
    EXPECT_EQ(probe.finishFrames, 5);
    // 6 held and 1 free read of the first wait, 4 frame reads (the fifth
    // frame leaves before reading), 1 read of the last wait.
    EXPECT_EQ(probe.finishReads, 12);
}

// A press held over several frames keeps resetting finishTicks: the exit
// waits for the release. (The press lets go after 40 reads in any case, so
// that an exit taken too early fails instead of waiting for ever.)
TEST_F(FinishPhase, AHeldPressWaitsForItsRelease) {
    probe.finishInput = [](int n, int frames) -> InputBits {
        return frames >= 3 && frames <= 6 && n < 40 ? INPUT_BUTTON2 : 0;
    };
    EXPECT_EQ(RunRace(0, TimeAttack), 0);
    EXPECT_EQ(probe.finishFrames, 8);
}

// Escape in the finish phase ends it and is cleared; a button still held
// then is waited for before the race returns.
TEST_F(FinishPhase, EscapeEndsItAndIsCleared) {
    int escapeAtRead = -1;
    probe.finishInput = [&](int n, int frames) -> InputBits {
        if (frames >= 50) return INPUT_BUTTON1;  // keeps a broken exit from hanging
        if (escapeAtRead >= 0) return n < escapeAtRead + 5 ? INPUT_BUTTON1 : 0;
        return 0;
    };
    probe.onFinishFrame = [&](const RaceRun&, int k) {
        if (k == 3) {
            h.window.flags.EscapeRequested = true;
            escapeAtRead = probe.finishReads;
        }
    };
    EXPECT_EQ(RunRace(0, TimeAttack), 0);
    EXPECT_FALSE(h.window.flags.EscapeRequested);
    EXPECT_EQ(probe.finishFrames, 4);
    // The frame's read (the button), four more held reads, one free read.
    EXPECT_EQ(probe.finishReads, escapeAtRead + 6);
    ASSERT_NE(ReplayBuffer, nullptr);
    EXPECT_EQ(SpeedWord(), static_cast<uint32_t>(SpeedFactor * 100000));
}

// At time up the finish phase ends the same way, and the race leaves no replay.
TEST_F(FinishPhase, EscapeAfterTimeUpReturnsMinusOneWithoutAReplay) {
    MakeRingCourse(0, 2, 20);
    probe.onFinishFrame = [&](const RaceRun&, int k) {
        if (k == 1) h.window.flags.EscapeRequested = true;
    };
    probe.finishInput = [](int, int frames) -> InputBits { return frames >= 50 ? INPUT_BUTTON1 : 0; };
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    EXPECT_EQ(probe.last.state, TimeUp);
    EXPECT_FALSE(h.window.flags.EscapeRequested);
    EXPECT_EQ(probe.finishFrames, 2);
    EXPECT_EQ(ReplayBuffer, nullptr);
}

TEST_F(FinishPhase, FailedPresentStopsTheMusicAndDiscardsTheReplay) {
    probe.onFinishFrame = [&](const RaceRun&, int k) {
        if (k == 1) h.window.flags.Active = false;
    };
    probe.finishInput = [](int, int frames) -> InputBits { return frames >= 50 ? INPUT_BUTTON1 : 0; };
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    h.window.flags.Active = true;
    EXPECT_EQ(probe.finishFrames, 2);
    EXPECT_EQ(ReplayBuffer, nullptr);
    EXPECT_EQ(replayLength, 0u);
    EXPECT_EQ(probe.Count(SOUND_STOP_BGM, 0), 1);
}

// The finish phase begins at the first frame whose lap clock passes 700 ms.
// With 17 ms countdown frames f = 17.5 / 17 and the clock adds
// trunc(16.66666 / f) = trunc(16.19) = 16 ms a frame, counted from 0 in the
// frame of the finish: 44 frames make 704. finishTicks grows by 1/f a frame.
TEST_F(FinishPhase, BeginsWhenTheLapClockPasses700) {
    probe.keepHistory = true;
    EXPECT_EQ(RunRace(0, TimeAttack), 0);
    int finishedFrames = 0;
    for (const RaceRun& r : probe.history) finishedFrames += r.state == Finished ? 1 : 0;
    EXPECT_EQ(finishedFrames, 44);
    EXPECT_EQ(probe.last.lapClock[LAP_MILLIS], 704);
    EXPECT_NEAR(probe.last.finishTicks, 44 * (17 / 17.5), 1e-9);
}

// raceTicks is -1 when the countdown ends and grows by 1/f every frame.
TEST_F(FinishPhase, RaceTicksCountReferenceFrames) {
    double ticks = 0;
    probe.onRacingFrame = [&](const RaceRun& run, int k) {
        if (k == 99) {
            ticks = run.raceTicks;
            h.window.flags.EscapeRequested = true;
        }
    };
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    EXPECT_NEAR(ticks, -1 + 100 * (17 / 17.5), 1e-9);
}

// The closing fade of a finished race: GS and NONE (lowest bit 1) fade over
// 350 ms in 3-level steps, delay 350 div 33 = 10 ms for the 34 levels, then
// 500 ms of black and 900 ms more; GM and XG over 250 ms, 7 ms a level, then
// 500 ms. In full screen no present adds to these waits.
TEST_F(FinishPhaseFullScreen, ClosingFadeFollowsTheMusicType) {
    const struct {
        int music;
        uint32_t ms;
    } cases[] = {{MUSIC_GM, 34 * 7 + 500}, {MUSIC_GS, 34 * 10 + 500 + 900}, {MUSIC_XG, 34 * 7 + 500},
                 {MUSIC_NONE, 34 * 10 + 500 + 900}};
    for (const auto& c : cases) {
        probe = TestProbe(h.clock);
        probe.input = Circle;
        uint32_t lastRead = 0;
        probe.finishInput = [&](int, int frames) -> InputBits {
            lastRead = h.clock.Now();
            return frames == 1 ? INPUT_BUTTON1 : 0;
        };
        SetModeField(MODE_MUSIC_SHIFT, 3, c.music);
        EXPECT_EQ(RunRace(0, TimeAttack), 0);
        EXPECT_EQ(h.clock.Now() - lastRead, c.ms) << c.music;
    }
}

// The frame-time average runs on from the last race into the countdown: a
// previous average of 40 ms over 1000 frames and 295 countdown frames of
// 17 ms give 17.5 / ((1000 x 40 + 295 x 17) / 1295) at GO. The rest of the
// statistics start again at GO.
TEST_F(FinishPhaseFullScreen, CountdownAverageContinuesFromTheLastRace) {
    FrameStats.avgFrameMs = 40;
    FrameStats.avgCount = 1000;
    FrameStats.maxFrameMs = 999;
    FrameStats.minFrameMs = 1;
    FrameStats.jamCount = 7;
    double atGo = 0;
    FrameStatsType afterTen;
    probe.onRacingFrame = [&](const RaceRun&, int k) {
        if (k == 0) atGo = SpeedFactor;
        if (k == 9) {
            afterTen = FrameStats;
            h.window.flags.EscapeRequested = true;
        }
    };
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    ASSERT_EQ(probe.countdownFrames, 295);
    EXPECT_NEAR(atGo, 17.5 / ((1000 * 40.0 + 295 * 17.0) / 1295), 1e-9);
    EXPECT_EQ(afterTen.avgCount, 10);
    EXPECT_EQ(afterTen.maxFrameMs, 17u);
    EXPECT_EQ(afterTen.minFrameMs, 17u);
    EXPECT_EQ(afterTen.jamCount, 0u);
}

// The gate test comes before the wall test: a lap is counted by the moved
// position even when the wall test then puts the car back. A wall crosses
// the map at tile row 10 and the start gate lies on it (tile rows 10 and 11,
// pixels 160 to 176), the checkpoint on the way up to it. Driving straight
// up at about 7 px a frame, the car's top edge goes from y 179 into row 10
// in one frame: into the gate and into the wall at once.
TEST_F(FinishPhase, GateTestComesBeforeTheWallTest) {
    Course& course = CourseTable.courses[0];
    for (int col = 1; col < 63; ++col) course.tiles[10 * course.width + col] = WALL;
    course.gates[0] = Gate{40, 10, 50, 11, 0, -1};
    course.gates[1] = Gate{40, 20, 50, 21, 0, -1};
    probe.input = [](int) -> InputBits { return INPUT_UP; };
    probe.keepHistory = true;
    probe.onRacingFrame = [&](const RaceRun&, int k) {
        if (k == 600) h.window.flags.EscapeRequested = true;  // a broken order never finishes
    };
    EXPECT_EQ(RunRace(0, TimeAttack), 0);
    int lapFrame = -1;
    for (size_t i = 0; i < probe.history.size() && lapFrame < 0; ++i)
        if (probe.history[i].lapsDone == 1) lapFrame = static_cast<int>(i);
    ASSERT_GT(lapFrame, 0);
    int firstHit = -1;
    for (const SoundEvent& e : probe.sounds)
        if (firstHit < 0 && e.call == SOUND_PLAY_SE && e.a == 3) firstHit = e.frame;
    EXPECT_EQ(firstHit, lapFrame);
    // Put back: the car stands where it was before the move, outside the gate.
    const RaceRun& r = probe.history[lapFrame];
    EXPECT_EQ(r.car.x, r.car.prevX);
    EXPECT_EQ(r.car.y, r.car.prevY);
    EXPECT_GT(TruncToInt(r.car.y), 176);
    EXPECT_EQ(r.state, Finished);
}

}  // namespace
