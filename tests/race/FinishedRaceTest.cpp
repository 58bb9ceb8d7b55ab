// A race that has completed its laps stays finished, and the lap count the
// race runs is the one its replay file keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "RaceFixture.h"
#include "course/Replays.h"
#include "race/Laps.h"
#include "race/Race.h"

namespace {

struct Outcome {
    int result = 0;
    bool finished = false;      // the last lap was completed
    bool restedAfter = false;   // then the car came to rest with no time left
    RaceState lastState = Racing;
};

// One lap on the ring course with no lap extension, the allowance running
// out shortly before the line; from frame `from` on every frame lasts
// frameMs, which slows the car down as it crawls over the line.
Outcome SlowLastLap(int from, uint32_t frameMs) {
    RaceHarness h;
    MakeRingCourse(0, 3, 0);
    CourseTable.raceLaps = 1;
    FrameStats = FrameStatsType{};
    SpeedFactor = 1.0;
    h.probe.input = Circle;
    h.probe.frameMs = [=](RacePhase p, int k) -> uint32_t { return p == RacePhase::Racing && k >= from ? frameMs : 17; };
    h.probe.keepHistory = true;
    Outcome out;
    out.result = RunRace(0, TimeAttack);
    for (const RaceRun& run : h.probe.history) {
        if (run.lapsDone < 1) continue;
        out.finished = true;
        const double f = SpeedFactor;  // every frame since well before the finish lasts frameMs: the last factor
        if (run.remainingMs == 0 && run.car.speed < 0.3 / f && run.car.slideSpeed < 0.3 / f) out.restedAfter = true;
    }
    out.lastState = h.probe.last.state;
    if (out.result == 0) {
        EXPECT_NE(ReplayBuffer, nullptr);
        EXPECT_GT(replayLength, uint32_t(REPLAY_HEAD_SIZE));
    }
    FreeTestCourses();
    return out;
}

}  // namespace

TEST(FinishedRace, TimeRunningOutAfterTheLastLapEndsNothing) {
    int rested = 0, finished = 0;
    for (uint32_t frameMs : {60u, 80u, 100u, 115u}) {
        for (int from = 170; from <= 175; ++from) {
            Outcome o = SlowLastLap(from, frameMs);
            if (!o.finished) continue;
            ++finished;
            rested += o.restedAfter ? 1 : 0;
            EXPECT_EQ(o.result, 0) << frameMs << " ms from frame " << from;
            EXPECT_EQ(o.lastState, Finished) << frameMs << " ms from frame " << from;
        }
    }
    // The drives include finishes after which the car stopped with no time
    // left before the finish phase: the case that used to end as TIME UP.
    EXPECT_GT(finished, 0);
    EXPECT_GT(rested, 0);
}

TEST(FinishedRace, ZeroLapsRaceOneLapAndTheReplayKeepsIt) {
    std::string dir = (std::filesystem::temp_directory_path() / ("kavro-zero-laps-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    recordDir = dir;
    {
        RaceHarness h;
        MakeRingCourse(0, 60, 20);
        CourseTable.raceLaps = 0;
        std::strcpy(CourseTable.coursePrefix, "ZL");
        FrameStats = FrameStatsType{};
        SpeedFactor = 1.0;
        for (uint32_t& t : CourseTable.lapTimes) t = 0xDEADBEEF;
        h.probe.input = Circle;
        ASSERT_EQ(RunRace(0, TimeAttack), 0);
        EXPECT_EQ(RaceLapCount(), 1);
        EXPECT_EQ(h.probe.last.totalLaps, 1);
        EXPECT_EQ(h.probe.last.lapsDone, 1);
        ASSERT_NE(CourseTable.lapTimes[0], 0xDEADBEEF);
        const uint32_t recorded = replayLength;

        ASSERT_EQ(SaveReplay(0, 0, REPLAY_TOTAL), 0);
        EXPECT_EQ(std::filesystem::file_size(ReplayPath(0, REPLAY_TOTAL)), 12u + 20 + 5 * 4 * 1 + recorded);
        const uint32_t lap = CourseTable.lapTimes[0];
        ASSERT_EQ(LoadReplay(0, 0, REPLAY_TOTAL), 0);
        EXPECT_EQ(replayLapCount, 1);
        EXPECT_EQ(replayLapTimes[0], lap);
        EXPECT_EQ(replayLength, recorded);
        FreeReplay();
        FreeTestCourses();
    }
    std::filesystem::remove_all(dir);
}
