// Whole races on the ring course: countdown, GO, laps, time-up, Escape,
// practice runs, the frame-rate measurement and the replay stream.
#include <gtest/gtest.h>

#include <cstring>

#include "RaceFixture.h"
#include "app/Settings.h"
#include "course/Replays.h"
#include "race/Laps.h"
#include "race/Race.h"
#include "race/Secrets.h"

namespace {

class RaceRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeRingCourse();
        FrameStats = FrameStatsType{};
        for (uint32_t& t : CourseTable.lapTimes) t = 0xDEADBEEF;
    }
    void TearDown() override { FreeTestCourses(); }

    RaceHarness h;
    TestProbe& probe = h.probe;
};

int CountLapMarks() {
    int n = 0;
    for (uint32_t i = REPLAY_HEAD_SIZE; i + 3 <= replayLength; i += 3) n += (ReplayBuffer[i + 2] & 0x80) ? 1 : 0;
    return n;
}

TEST_F(RaceRunTest, CircleCompletesTheLaps) {
    probe.input = Circle;
    probe.keepHistory = true;
    int r = RunRace(0, TimeAttack);
    for (size_t i = 0; i < probe.history.size(); i += 20) {
        const RaceRun& q = probe.history[i];
        printf("%zu x %.1f y %.1f sp %.2f h %.1f st %d laps %d rem %d\n", i, q.car.x, q.car.y, q.car.speed, q.car.heading, q.state, q.lapsDone, q.remainingMs);
    }
    EXPECT_EQ(r, 0);
    EXPECT_EQ(probe.last.lapsDone, 3);
    EXPECT_EQ(probe.last.state, Finished);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(CourseTable.lapTimes[k], 1000u) << k;
        EXPECT_LT(CourseTable.lapTimes[k], 10000u) << k;
    }
    EXPECT_EQ(CourseTable.lapTimes[3], 0xDEADBEEF);
    ASSERT_NE(ReplayBuffer, nullptr);
    EXPECT_EQ(replayLength, REPLAY_HEAD_SIZE + 3u * probe.racingFrames);
    EXPECT_EQ(CountLapMarks(), 3);
    printf("frames %d laps %u %u %u\n", probe.racingFrames, CourseTable.lapTimes[0], CourseTable.lapTimes[1], CourseTable.lapTimes[2]);
}

}  // namespace
