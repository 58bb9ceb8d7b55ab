// A records file with 0 laps: the race runs one lap, and the results screen
// ranks and stores that one lap.
#include "screens/Results.h"
#include "tests/results/ScreenFixture.h"

TEST_F(ScreenFixture, ZeroLapsRankAndSaveTheOneLapRaced) {
    CourseTable.raceLaps = 0;
    const uint32_t laps[MAX_LAPS] = {35000, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // only lap 1 was raced
    std::memcpy(CourseTable.lapTimes, laps, sizeof laps);
    FakeReplay(20);
    // Both entries finished at once, then the browse is left.
    pad.Add({INPUT_LEFT, INPUT_BUTTON2});
    pad.Add({INPUT_LEFT, INPUT_BUTTON2});
    pad.Idle(160);
    pad.Add({INPUT_BUTTON2});
    ShowResults(0, 0);

    const Course& k = CourseTable.courses[0];
    EXPECT_EQ(k.lapRanking[0].time, 35000u);
    EXPECT_EQ(k.totalRanking[0].time, 35000u);
    for (int kind : {REPLAY_LAP, REPLAY_TOTAL}) {
        ASSERT_EQ(LoadReplay(0, 0, kind), 0) << kind;
        EXPECT_EQ(replayLapCount, 1) << kind;
        EXPECT_EQ(replayLapTimes[0], 35000u) << kind;
        EXPECT_EQ(replayLength, 13u + 60u) << kind;
    }
    EXPECT_EQ(ReadFile(dir + "/record/TSTTT01.REP").size(), 12u + 20 + 5 * 4 + 13 + 60);
}
