// Whole races on the ring course: countdown, GO, laps, time-up, Escape,
// practice runs, the frame-rate measurement and the replay stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "RaceFixture.h"
#include "base/Settings.h"
#include "course/Replays.h"
#include "race/Laps.h"
#include "race/Race.h"
#include "race/Secrets.h"

namespace {

// Every test starts with course 0 rebuilt and the frame statistics and speed factor reset.
// TearDown frees the courses; the replay stays readable until the harness is destroyed after the
// test body.
class RaceRunTest : public ::testing::Test {
protected:
    explicit RaceRunTest(bool windowed = true) : h(windowed) {}
    void SetUp() override {
        MakeRingCourse();
        FrameStats = FrameStatsType{};
        SpeedFactor = 1.0;
        // A marker no real lap would give, so a test can tell written entries from untouched ones.
        for (uint32_t& t : CourseTable.lapTimes) t = 0xDEADBEEF;
    }
    void TearDown() override { FreeTestCourses(); }

    // Escape at the end of racing frame k.
    void EscapeAtRacingFrame(int k) {
        // Takes the place of any racing hook set before, and is itself lost when a test assigns a
        // new TestProbe, so call it after that assignment. k is captured by value because the hook
        // outlives this call.
        probe.onRacingFrame = [this, k](const RaceRun&, int i) {
            if (i == k) h.window.flags.EscapeRequested = true;
        };
    }

    RaceHarness h;
    // A reference into the harness, so it must be declared after h. Assigning a new TestProbe
    // resets the installed probe in place, and the pointer held by the globals stays valid.
    TestProbe& probe = h.probe;
};

// Frames shorter than the 13 ms of window mode need full screen.
class RaceRunShortFrameTest : public RaceRunTest {
protected:
    RaceRunShortFrameTest() : RaceRunTest(false) {}
};

// Walks the 3-byte records behind the head and counts those whose third byte has its top bit set.
// With replayLength 0 the loop body never runs, so a null ReplayBuffer is not read.
int CountLapMarks() {
    int n = 0;
    for (uint32_t i = REPLAY_HEAD_SIZE; i + 3 <= replayLength; i += 3) n += (ReplayBuffer[i + 2] & 0x80) ? 1 : 0;
    return n;
}

// Decodes sign and magnitude, not two's complement: 0x05 is 5, 0x85 is -5, and 0x80 is 0.
int Delta(uint8_t b) { return (b & 0x80) ? -(b & 0x7F) : (b & 0x7F); }

TEST_F(RaceRunTest, CircleCompletesTheLapsAndRecordsTheReplay) {
    probe.input = Circle;
    EXPECT_EQ(RunRace(0, TimeAttack), 0);
    EXPECT_EQ(probe.last.lapsDone, 3);
    EXPECT_EQ(probe.last.state, Finished);
    // The same race as tests/fixtures/race/ring-circle-drift-17ms.race. With
    // 17 ms frames f = 17.5 / 17 and every frame adds trunc(16.66666 / f) = 16
    // ms to the lap clock, so the laps are whole frames of 16 ms, and the race
    // ends 44 frames (704 ms of lap clock) after the last lap.
    const uint32_t recorded[3] = {3120, 2960, 2960};
    uint32_t total = 0;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(CourseTable.lapTimes[k], recorded[k]) << k;
        EXPECT_EQ(CourseTable.lapTimes[k] % 16, 0u) << k;
        total += CourseTable.lapTimes[k];
    }
    // 3120 + 2960 + 2960 = 9040 ms is 565 frames of 16 ms, so the race has 565 + 44 = 609 racing
    // frames.
    EXPECT_EQ(total, 16u * (probe.racingFrames - 44));
    EXPECT_EQ(CourseTable.lapTimes[3], 0xDEADBEEF);  // later entries keep older values

    // The stream: head, then one record per racing frame up to the finish phase.
    ASSERT_NE(ReplayBuffer, nullptr);
    EXPECT_EQ(replayLength, REPLAY_HEAD_SIZE + 3u * probe.racingFrames);
    const uint8_t head[] = {1, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(ReplayBuffer, head, 4), 0);
    // The speed word is stored low byte first, while the start position below is stored high byte
    // first. The last byte is widened to unsigned before the shift so that it cannot run into the
    // sign bit of an int. A factor of 17.5 / 17 gives 102941.
    const uint32_t speedWord = ReplayBuffer[4] | ReplayBuffer[5] << 8 | ReplayBuffer[6] << 16 |
                               static_cast<uint32_t>(ReplayBuffer[7]) << 24;
    EXPECT_EQ(speedWord, static_cast<uint32_t>(std::trunc(SpeedFactor * 100000)));
    // The middle of the start tile in pixels: 44 * 16 + 8 = 712 across and 32 * 16 + 8 = 520 down.
    EXPECT_EQ(ReplayBuffer[8] << 8 | ReplayBuffer[9], 44 * 16 + 8);
    EXPECT_EQ(ReplayBuffer[10] << 8 | ReplayBuffer[11], 32 * 16 + 8);
    EXPECT_EQ(ReplayBuffer[12], 0);
    EXPECT_EQ(CountLapMarks(), 3);
    int x = 44 * 16 + 8, y = 32 * 16 + 8;
    // Adding up all the steps from the start must land on the car's final whole-pixel position. A
    // rounding error that built up from record to record would show here.
    for (uint32_t i = REPLAY_HEAD_SIZE; i < replayLength; i += 3) {
        x += Delta(ReplayBuffer[i]);
        y += Delta(ReplayBuffer[i + 1]);
        // The top bit is the lap mark, so it is masked off before the range check.
        EXPECT_LT(ReplayBuffer[i + 2] & 0x7F, 24);
    }
    EXPECT_EQ(x, TruncToInt(probe.last.car.x));
    EXPECT_EQ(y, TruncToInt(probe.last.car.y));

    EXPECT_EQ(probe.Count(SOUND_PLAY_BGM, 1), 1);
    EXPECT_EQ(probe.Count(SOUND_PLAY_SE, 4), 1);
    EXPECT_EQ(probe.Count(SOUND_PLAY_SE, 5), 0);
    EXPECT_GE(probe.Count(SOUND_FADE_OUT_BGM, 1000), 1);
    EXPECT_EQ(probe.finishFrames, 3);  // pressed on the first, released on the second
}

// One lap is enough to reach the finish effect. Effects 4 and 5 exclude each other, and 9 - effect
// names the one that must stay silent.
TEST_F(RaceRunTest, FinishEffectAndClosingFadeFollowTheMusicType) {
    const struct {
        int music, effect;
    } cases[] = {{MUSIC_GM, 4}, {MUSIC_GS, 5}, {MUSIC_XG, 4}, {MUSIC_NONE, 5}};
    for (const auto& c : cases) {
        // The sounds pile up in the probe, so without a fresh one the counts of earlier cases
        // would be added in.
        probe = TestProbe(h.clock);
        probe.input = Circle;
        CourseTable.raceLaps = 1;
        SetModeField(MODE_MUSIC_SHIFT, 3, c.music);
        EXPECT_EQ(RunRace(0, TimeAttack), 0);
        EXPECT_EQ(probe.Count(SOUND_PLAY_SE, c.effect), 1) << c.music;
        EXPECT_EQ(probe.Count(SOUND_PLAY_SE, 9 - c.effect), 0) << c.music;
    }
}

// Times are measured from the first sound, which comes at the start of the countdown. The race is
// ended on its first frame, since only the sounds up to GO matter.
TEST_F(RaceRunTest, CountdownBeepsAtTwoThreeFourAndGoesAtFiveSeconds) {
    uint32_t start = 0;
    EscapeAtRacingFrame(0);
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    ASSERT_GE(probe.sounds.size(), 5u);
    EXPECT_EQ(probe.sounds[0].call, SOUND_PLAY_SE);
    EXPECT_EQ(probe.sounds[0].a, 0);
    start = probe.sounds[0].tick;
    const uint32_t at[] = {2000, 3000, 4000};
    for (int i = 0; i < 3; ++i) {
        const SoundEvent& e = probe.sounds[1 + i];
        EXPECT_EQ(e.a, 1);
        // A beep comes on the first frame past its time, so it may be up to one frame late: 118
        // frames of 17 ms end at 2006 ms, 295 frames at 5015 ms.
        EXPECT_GT(e.tick - start, at[i]);
        EXPECT_LE(e.tick - start, at[i] + 17);
    }
    const SoundEvent& go = probe.sounds[4];
    EXPECT_EQ(go.a, 2);
    EXPECT_GT(go.tick - start, 5000u);
    EXPECT_LE(go.tick - start, 5017u);
    EXPECT_EQ(probe.countdownFrames, 295);  // 5001 ms in 17 ms frames
}

TEST_F(RaceRunShortFrameTest, SpeedFactorAtGoFollowsTheCountdownFrames) {
    const struct {
        uint32_t frameMs;
        int graphic;
        double expect;
    } cases[] = {
        {17, GRAPHIC_NORMAL, 17.5 / 17}, {10, GRAPHIC_NORMAL, 1.75}, {25, GRAPHIC_NORMAL, 0.7},
        {40, GRAPHIC_NORMAL, 0.46},      {40, GRAPHIC_NO_WAIT, 1.0}, {10, GRAPHIC_NO_WAIT, 1.0},
    };
    for (const auto& c : cases) {
        probe = TestProbe(h.clock);
        FrameStats = FrameStatsType{};
        SetModeField(MODE_GRAPHIC_SHIFT, 3, c.graphic);
        const uint32_t ms = c.frameMs;
        probe.frameMs = [ms](RacePhase, int) { return ms; };
        double seen = 0;
        // Read on the first racing frame, before 16 frames have passed and the factor could be
        // estimated again.
        probe.onRacingFrame = [&](const RaceRun&, int) {
            seen = SpeedFactor;
            h.window.flags.EscapeRequested = true;
        };
        EXPECT_EQ(RunRace(0, TimeAttack), -1);
        EXPECT_EQ(seen, c.expect) << c.frameMs << " " << c.graphic;
        EXPECT_EQ(adaptSpeedFactor, c.graphic == GRAPHIC_NORMAL);
    }
}

// The probe moves the clock just 3 ms per frame, so the rest up to MIN_FRAME_MS has to come from
// the race's own wait. Minimum and maximum being equal shows that no racing frame slipped through
// shorter.
TEST_F(RaceRunShortFrameTest, FrameMinimumIsTenMilliseconds) {
    probe.frameMs = [](RacePhase, int) -> uint32_t { return 3; };
    EscapeAtRacingFrame(20);
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    EXPECT_EQ(FrameStats.minFrameMs, MIN_FRAME_MS);
    EXPECT_EQ(FrameStats.maxFrameMs, MIN_FRAME_MS);
}

// A 16-frame average that jumps is accepted unless the factor would fall by
// more than 1.2; the factor never goes below 0.2.
TEST_F(RaceRunShortFrameTest, ReEstimationAcceptsOrRejectsASuddenSlowdown) {
    const struct {
        // Alternating 17 and 18 ms averages 17.5 ms, which makes the factor at GO exactly 1.0.
        uint32_t countdownMs[2];  // alternating
        uint32_t racingMs;
        double atGo, after16;
        uint32_t jams;
    } cases[] = {
        {{17, 18}, 40, 1.0, 0.4375, 0},   // difference 0.5625: accepted
        {{10, 10}, 40, 1.75, 1.75, 1},    // difference 1.3125: refused, counted
        {{17, 18}, 100, 1.0, 0.2, 0},     // 0.175 is raised to 0.2
        {{17, 18}, 17, 1.0, 17.5 / 17, 0},
    };
    for (const auto& c : cases) {
        probe = TestProbe(h.clock);
        FrameStats = FrameStatsType{};
        const auto cm = c.countdownMs;
        const uint32_t rm = c.racingMs;
        probe.frameMs = [cm, rm](RacePhase p, int k) { return p == RacePhase::Countdown ? cm[k % 2] : rm; };
        double atGo = 0, after16 = 0;
        uint32_t jams = 0;
        probe.onRacingFrame = [&](const RaceRun&, int k) {
            if (k == 0) atGo = SpeedFactor;
            // k counts from 0, so this is the sixteenth frame. The average has just been closed,
            // as avgCount being back at 0 shows, and the new factor is already set.
            if (k == 15) {
                after16 = SpeedFactor;
                jams = FrameStats.jamCount;
                EXPECT_EQ(FrameStats.avgCount, 0);
                h.window.flags.EscapeRequested = true;
            }
        };
        EXPECT_EQ(RunRace(0, TimeAttack), -1);
        EXPECT_DOUBLE_EQ(atGo, c.atGo) << c.racingMs;
        EXPECT_DOUBLE_EQ(after16, c.after16) << c.racingMs;
        EXPECT_EQ(jams, c.jams) << c.racingMs;
        // The maximum covers racing frames alone: in the last case the countdown had 18 ms frames,
        // yet 17 is expected.
        EXPECT_EQ(FrameStats.maxFrameMs, c.racingMs);
    }
}

// Unlike the adapting modes, the average is not closed every 16 frames, so avgCount reaches 100.
// Frames 0, 3, up to 99 make 34 long ones, and the mean is (1020 + 990) / 100 = 20.1 ms. Both
// lengths are above the 13 ms of window mode, so Present does not stretch them.
TEST_F(RaceRunTest, NoWaitKeepsOneRunningAverageOverTheRace) {
    SetModeField(MODE_GRAPHIC_SHIFT, 3, GRAPHIC_NO_WAIT);
    probe.frameMs = [](RacePhase, int k) -> uint32_t { return k % 3 == 0 ? 30 : 15; };
    EscapeAtRacingFrame(99);
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    EXPECT_EQ(SpeedFactor, 1.0);
    EXPECT_EQ(FrameStats.avgCount, 100);
    EXPECT_NEAR(FrameStats.avgFrameMs, (34 * 30 + 66 * 15) / 100.0, 1e-9);
    EXPECT_EQ(FrameStats.jamCount, 0u);
}

// Frame 100 is about 1.7 s in, before the first beep. The race clears the Escape flag itself,
// fades the music once and never plays the GO effect.
TEST_F(RaceRunTest, EscapeInTheCountdownLeavesNoReplay) {
    probe.onCountdownFrame = [this](const RaceRun&, int k) {
        if (k == 100) h.window.flags.EscapeRequested = true;
    };
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    EXPECT_EQ(ReplayBuffer, nullptr);
    EXPECT_EQ(replayLength, 0u);
    EXPECT_FALSE(h.window.flags.EscapeRequested);
    EXPECT_EQ(probe.racingFrames, 0);
    EXPECT_EQ(probe.Count(SOUND_PLAY_SE, 2), 0);
    EXPECT_EQ(probe.Count(SOUND_FADE_OUT_BGM, 1000), 1);
}

// Frame 49 is the fiftieth, hence 50 records. The result is -1, but unlike after a time-up the
// buffer stays.
TEST_F(RaceRunTest, EscapeDuringTheRaceKeepsTheRecordingAllocated) {
    probe.input = Circle;
    EscapeAtRacingFrame(49);
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    EXPECT_FALSE(h.window.flags.EscapeRequested);
    ASSERT_NE(ReplayBuffer, nullptr);
    EXPECT_EQ(replayLength, REPLAY_HEAD_SIZE + 3u * 50);
}

// Escape arrives on the very frame that completes the last lap. The race then counts as finished:
// the lap time is stored, the finish phase is skipped, and the flag stays set for the caller to
// see. The speed word of the head is still zero at this point.
TEST_F(RaceRunTest, EscapeRightAfterTheFinishReturnsZeroAndKeepsTheFlag) {
    CourseTable.raceLaps = 1;
    probe.input = Circle;
    probe.onRacingFrame = [this](const RaceRun& run, int) {
        if (run.state == Finished) h.window.flags.EscapeRequested = true;
    };
    EXPECT_EQ(RunRace(0, TimeAttack), 0);
    EXPECT_TRUE(h.window.flags.EscapeRequested);
    EXPECT_EQ(probe.finishFrames, 0);
    EXPECT_EQ(probe.last.lapsDone, 1);
    EXPECT_NE(CourseTable.lapTimes[0], 0xDEADBEEF);
    ASSERT_NE(ReplayBuffer, nullptr);
    EXPECT_EQ(ReplayBuffer[4] | ReplayBuffer[5] | ReplayBuffer[6] | ReplayBuffer[7], 0);  // no speed word
}

// The allowance runs out after about 2000 / 16 = 125 frames, while the first lap needs 3120 ms.
// TimeUp is set only once both speed and slide speed are below the limit, so it comes well after
// the allowance hits zero, which itself never goes negative.
TEST_F(RaceRunTest, TimeUpWaitsForTheCarToStopAndDiscardsTheReplay) {
    MakeRingCourse(0, 2, 20);  // 2 s: no lap is possible
    probe.input = Circle;
    probe.keepHistory = true;
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    EXPECT_EQ(ReplayBuffer, nullptr);
    EXPECT_EQ(replayLength, 0u);
    ASSERT_FALSE(probe.history.empty());
    int firstZero = -1, firstTimeUp = -1;
    for (size_t i = 0; i < probe.history.size(); ++i) {
        const RaceRun& r = probe.history[i];
        if (firstZero < 0 && r.remainingMs == 0) firstZero = static_cast<int>(i);
        if (firstTimeUp < 0 && r.state == TimeUp) {
            firstTimeUp = static_cast<int>(i);
            EXPECT_LT(r.car.speed, 0.3 / SpeedFactor);
            EXPECT_LT(r.car.slideSpeed, 0.3 / SpeedFactor);
        }
        EXPECT_GE(r.remainingMs, 0);
    }
    ASSERT_GE(firstZero, 0);
    EXPECT_GT(firstTimeUp, firstZero + 10);  // the car brakes itself down first
    // In steps of 16 ms the first value above 700 is 704, or 44 frames, the same run-out as after
    // a finished race.
    EXPECT_GT(probe.history.back().lapClock[LAP_MILLIS], 700);
    EXPECT_EQ(probe.last.lapsDone, 0);
    EXPECT_EQ(probe.finishFrames, 3);
}

// The lap count comes from freeRunLaps, not from raceLaps, which MakeRingCourse sets to 3.
TEST_F(RaceRunTest, FreeRunHasMoreTimeNoReplayAndItsOwnLaps) {
    MakeRingCourse(0, 40, 20);
    freeRunLaps = 2;
    probe.input = Circle;
    int32_t firstRemaining = 0;
    probe.onRacingFrame = [&](const RaceRun& run, int k) {
        if (k == 0) firstRemaining = run.remainingMs;
    };
    EXPECT_EQ(RunRace(0, FreeRun), 0);
    EXPECT_EQ(firstRemaining, 100000 - 16);  // 40000 + 70000, capped at 100000
    EXPECT_EQ(probe.last.totalLaps, 2);
    EXPECT_EQ(probe.last.lapsDone, 2);
    EXPECT_EQ(ReplayBuffer, nullptr);
    EXPECT_EQ(probe.Count(SOUND_PLAY_BGM, 11), 1);
    // SetUp does not touch this global, so it is put back here for the tests that follow.
    freeRunLaps = 3;
}

// The time attack cases fit song 1 + (course / 3) % 4, for example course 11 gives 1 + 3 = 4 and
// course 12 wraps round to 1. The free run cases fit 11 + (course / 3) % 2.
TEST_F(RaceRunTest, SongDependsOnCourseAndMode) {
    const struct {
        int course;
        RaceMode mode;
        int song;
    } cases[] = {{0, TimeAttack, 1}, {3, TimeAttack, 2}, {11, TimeAttack, 4}, {12, TimeAttack, 1},
                 {0, FreeRun, 11},   {3, FreeRun, 12},   {6, FreeRun, 11}};
    // Courses up to 12 must exist, since RunRace refuses an index at or above courseCount.
    for (int c = 0; c <= 12; ++c) MakeRingCourse(c);
    for (const auto& c : cases) {
        probe = TestProbe(h.clock);
        EscapeAtRacingFrame(0);
        EXPECT_EQ(RunRace(c.course, c.mode), -1);
        EXPECT_EQ(probe.Count(SOUND_PLAY_BGM, c.song), 1) << c.course << " " << c.mode;
    }
}

// The held input is compared as a whole, so left together with throttle does not count, nor does
// the letter alone. The input is the same for every read, which lets the read at GO see it.
TEST_F(RaceRunTest, PracticeNeedsTheLetterAndExactlyLeft) {
    const struct {
        uint8_t typed;
        InputBits held;
        bool practice;
    } cases[] = {{PRACTICE_LETTER, INPUT_LEFT, true},
                 {PRACTICE_LETTER, INPUT_LEFT | INPUT_UP, false},
                 {PRACTICE_LETTER, 0, false},
                 {'Q', INPUT_LEFT, false},
                 {0, INPUT_LEFT, false}};
    for (const auto& c : cases) {
        probe = TestProbe(h.clock);
        probe.typed = c.typed;
        const InputBits held = c.held;
        probe.input = [held](int) { return held; };
        bool seen = false;
        probe.onRacingFrame = [&](const RaceRun& run, int) {
            seen = run.practiceMode;
            h.window.flags.EscapeRequested = true;
        };
        EXPECT_EQ(RunRace(0, TimeAttack), -1);
        EXPECT_EQ(seen, c.practice) << int(c.typed) << " " << int(c.held);
    }
}

// In practice mode no lap completes and the allowance never falls, so the
// race can outlast the recording buffer: recording stops at 35995 records.
TEST_F(RaceRunTest, PracticeRunStopsRecordingAtTheBufferLimit) {
    probe.typed = PRACTICE_LETTER;
    // Left alone at k = 0 satisfies the read at GO; from frame 1 on the car drives the usual
    // circle.
    probe.input = [](int k) -> InputBits { return k == 0 ? INPUT_LEFT : INPUT_UP | INPUT_LEFT; };
    bool allowanceFell = false;
    probe.onRacingFrame = [&](const RaceRun& run, int k) {
        allowanceFell |= run.remainingMs != 60000;
        // Runs past the limit on purpose, so that frames without a record follow the last recorded
        // one.
        if (k == REPLAY_MAX_RECORDS + 20) h.window.flags.EscapeRequested = true;
    };
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    EXPECT_FALSE(allowanceFell);
    EXPECT_EQ(probe.last.lapsDone, 0);
    EXPECT_EQ(probe.last.state, CheckpointPassed);  // the start gate never closes the lap
    ASSERT_NE(ReplayBuffer, nullptr);
    EXPECT_EQ(replayLength, REPLAY_HEAD_SIZE + 3u * REPLAY_MAX_RECORDS);
    EXPECT_LE(replayLength, REPLAY_CAPACITY);
    EXPECT_EQ(CountLapMarks(), 0);
}

// Ten laps take about 30 s on this course, well within the 60 s allowance, so the cap and not the
// time ends the race.
TEST_F(RaceRunTest, LapCountAboveTenIsCappedAtTen) {
    CourseTable.raceLaps = 12;
    probe.input = Circle;
    EXPECT_EQ(RunRace(0, TimeAttack), 0);
    EXPECT_EQ(probe.last.totalLaps, MAX_LAPS);
    EXPECT_EQ(probe.last.lapsDone, MAX_LAPS);
    for (int k = 0; k < MAX_LAPS; ++k) EXPECT_NE(CourseTable.lapTimes[k], 0xDEADBEEF) << k;
}

// An inactive window makes Present fail. Unlike Escape, this drops the replay even after racing
// frames were recorded, and it stops the music instead of fading it.
TEST_F(RaceRunTest, FailedPresentStopsTheRace) {
    const struct {
        RacePhase phase;
        int frame;
    } cases[] = {{RacePhase::Countdown, 5}, {RacePhase::Racing, 30}};
    for (const auto& c : cases) {
        probe = TestProbe(h.clock);
        probe.input = Circle;
        if (c.phase == RacePhase::Countdown) {
            probe.onCountdownFrame = [&](const RaceRun&, int k) { h.window.flags.Active = k < c.frame; };
        } else {
            probe.onRacingFrame = [&](const RaceRun&, int k) { h.window.flags.Active = k < c.frame; };
        }
        EXPECT_EQ(RunRace(0, TimeAttack), -1);
        // Needed before the next case: its hook sets Active only in racing frames, so the
        // countdown would otherwise start inactive.
        h.window.flags.Active = true;
        EXPECT_EQ(ReplayBuffer, nullptr);
        EXPECT_EQ(probe.Count(SOUND_STOP_BGM, 0), 1);
    }
}

// The car starts at y 520 and the wall row covers y 0 to 15, so 16 is the lowest pixel allowed;
// the same holds for x. The hit count proves that the wall was reached, without which the bounds
// would show nothing.
TEST_F(RaceRunTest, TheCarNeverEntersAWall) {
    probe.input = [](int) -> InputBits { return INPUT_UP; };  // straight into the top wall
    probe.keepHistory = true;
    EscapeAtRacingFrame(400);
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    int hits = probe.Count(SOUND_PLAY_SE, 3);
    EXPECT_GT(hits, 0);
    for (const RaceRun& r : probe.history) {
        EXPECT_GE(TruncToInt(r.car.y), 16);
        EXPECT_GE(TruncToInt(r.car.x), 16);
    }
}

// Tries the nearest index on either side of the valid range. The refusal comes before any sound is
// played.
TEST_F(RaceRunTest, CourseOutsideTheTableIsRefused) {
    EXPECT_EQ(RunRace(-1, TimeAttack), -1);
    EXPECT_EQ(RunRace(CourseTable.courseCount, TimeAttack), -1);
    EXPECT_TRUE(probe.sounds.empty());
}

}  // namespace
