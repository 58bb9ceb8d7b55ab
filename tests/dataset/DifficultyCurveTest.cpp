// The difficulty curve of the sixteen rounds (data-src/difficulty.txt),
// held by the automatic driver through the real loader and race core: all
// three tunes, window pacing (13 ms frames) and NO-WAIT.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AutoDriver.h"
#include "DataSetFixture.h"
#include "DriveLoop.h"
#include "base/Settings.h"
#include "course/CourseModel.h"
#include "race/Race.h"

namespace {

struct CurvePoint {
    int round = 0;
    double novice = -1;  // least seconds left for the novice, -1: none asked
    double spare = 0, tol = 0;
};

std::vector<CurvePoint> ReadCurve() {
    std::vector<CurvePoint> curve;
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/data-src/difficulty.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        CurvePoint p;
        std::string novice;
        if (!(ls >> p.round >> novice >> p.spare >> p.tol)) continue;
        p.novice = novice == "-" ? -1 : std::stod(novice);
        curve.push_back(p);
    }
    return curve;
}

const char* TUNE_NAMES[3] = {"DRIFT", "SEMI-DR", "SPEED"};

struct RoundResult {
    double noviceLeast = 1e9;  // s, over tunes and pacings
    double spareMost = -1, spareLeast = 1e9;  // shares of the allowance
    bool allFinished = true;
};

RoundResult DriveRound(int c) {
    const Course& course = CourseTable.courses[c];
    const double allowance = course.timeLimit + 2.0 * course.lapExtension;
    RoundResult r;
    for (double f : {1.0, WINDOW_SPEED_FACTOR})
        for (int tune = 0; tune < 3; ++tune) {
            AutoDriver full, novice;
            EXPECT_TRUE(full.Prepare(course, CourseTable.roadMask, tune, FULL_SKILL));
            EXPECT_TRUE(novice.Prepare(course, CourseTable.roadMask, tune, NOVICE));
            DriveOutcome a = Drive(c, tune, full, f);
            DriveOutcome b = Drive(c, tune, novice, f);
            r.allFinished = r.allFinished && a.state == Finished;
            const double share = a.finishSpareMs / 1000.0 / allowance;
            r.spareMost = std::max(r.spareMost, share);
            r.spareLeast = std::min(r.spareLeast, share);
            r.noviceLeast = std::min(r.noviceLeast, b.state == Finished ? b.leastMs / 1000.0 : -1.0);
            std::printf("round %2d %-7s speed factor %.3f  full skill %6.2f s spare %5.1f %%  novice %s least %6.2f s\n",
                        c + 1, TUNE_NAMES[tune], f, (a.laps[0] + a.laps[1] + a.laps[2]) / 1000.0, 100 * share,
                        b.state == Finished ? "finishes," : "runs out,", b.leastMs / 1000.0);
        }
    return r;
}

}  // namespace

// The curve's own shape: the first three rounds ask the novice for 4 s in
// hand, round 10 and the bonus rounds ask the full-skill driver to come
// within 15 % of the allowance, and rounds 3 to 10 tighten steadily.
TEST(DataSetDifficulty, CurveDataRisesSteadily) {
    std::vector<CurvePoint> curve = ReadCurve();
    ASSERT_EQ(curve.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(curve[size_t(i)].round, i + 1);
        if (i < 3) {
            EXPECT_GE(curve[size_t(i)].novice, 4.0);
        }
        if (i >= 9) {
            EXPECT_LE(curve[size_t(i)].spare + curve[size_t(i)].tol, 0.15);
        }
        if (i >= 3 && i <= 9) {
            EXPECT_LT(curve[size_t(i)].spare, curve[size_t(i - 1)].spare) << "round " << i + 1;
        }
    }
}

TEST(DataSetDifficulty, AllowancesFollowTheCurve) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    HeadlessGame game;
    std::vector<CurvePoint> curve = ReadCurve();
    ASSERT_EQ(curve.size(), size_t(CourseTable.courseCount));
    double lastMost = 1;
    for (int c = 0; c < CourseTable.courseCount; ++c) {
        SCOPED_TRACE("round " + std::to_string(c + 1));
        const CurvePoint& p = curve[size_t(c)];
        RoundResult r = DriveRound(c);
        // Every run at full skill finishes inside the allowance.
        EXPECT_TRUE(r.allFinished);
        EXPECT_GT(r.spareLeast, 0);
        if (p.novice >= 0) {
            EXPECT_GE(r.noviceLeast, p.novice);
        }
        if (c < 3) {
            EXPECT_GE(r.noviceLeast, 4.0);
        }
        EXPECT_NEAR(r.spareMost, p.spare, p.tol);
        if (c >= 9) {
            EXPECT_LE(r.spareMost, 0.15);
        }
        // Rounds 4 to 10 tighten steadily.
        if (c >= 3 && c <= 9) {
            EXPECT_LT(r.spareMost, lastMost);
        }
        lastMost = r.spareMost;
    }
    SpeedFactor = 1.0;
}

// Window pacing through the whole race run: 13 ms frames (the headless
// window presents at most one frame per 13 ms) give the same laps as the
// racing loop's steps at SpeedFactor 17.5 / 13, on which the curve is
// measured; and NO-WAIT the same as SpeedFactor 1.
TEST(DataSetDifficulty, WholeRaceRunPacesAsTheMeasuredLoop) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    for (bool windowed : {true, false}) {
        HeadlessGame game(windowed);
        ASSERT_TRUE(game.ready);
        SetModeField(MODE_GRAPHIC_SHIFT, 3, windowed ? GRAPHIC_NORMAL : GRAPHIC_NO_WAIT);
        SetModeField(MODE_TUNE_SHIFT, 3, 0);
        const int c = 0;
        AutoDriver driver;
        ASSERT_TRUE(driver.Prepare(CourseTable.courses[c], CourseTable.roadMask, 0, NOVICE));
        AutoDriverProbe probe(driver);
        SetRaceProbe(&probe);
        ASSERT_EQ(RunRace(c, TimeAttack), 0);
        SetRaceProbe(nullptr);
        if (windowed) {
            EXPECT_DOUBLE_EQ(SpeedFactor, 17.5 / 13);
        }
        uint32_t laps[3] = {CourseTable.lapTimes[0], CourseTable.lapTimes[1], CourseTable.lapTimes[2]};
        AutoDriver again;
        ASSERT_TRUE(again.Prepare(CourseTable.courses[c], CourseTable.roadMask, 0, NOVICE));
        const DriveOutcome o = Drive(c, 0, again, windowed ? WINDOW_SPEED_FACTOR : 1.0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(o.laps[k], laps[k]) << "lap " << k + 1;
    }
    SpeedFactor = 1.0;
}
