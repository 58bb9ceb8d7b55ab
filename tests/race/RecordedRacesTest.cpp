// The corpus of recorded races in tests/fixtures/race/: every file is one
// named case that replays its input through the race core and must give
// exactly the recorded result, lap times, total, frame count, jam count and
// replay stream. The recordings are the race core's own output, so they pin
// behaviour rather than prove it; the rules themselves are checked by the
// other race tests.
//
// KAVRO_RECORD_RACES=1 records the corpus again (RecordedRaceCorpus.Record):
// the automatic driver drives courses built from the data set's sources and
// the ring course of the tests; every file keeps its course map, so later
// changes of the data set leave the corpus alone. Review a re-recorded
// corpus like a code change: every difference is a changed race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AutoDriver.h"
#include "Courses.h"
#include "RaceFixture.h"
#include "RecordedRace.h"
#include "Tiles.h"
#include "base/Settings.h"

namespace fs = std::filesystem;

namespace {

const fs::path CORPUS = fs::path(KAVRO_SOURCE_DIR) / "tests/fixtures/race";

std::vector<std::string> CorpusNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(CORPUS, ec))
        if (e.path().extension() == ".race") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RecordedRaces : public ::testing::TestWithParam<std::string> {};

std::string Hex(const std::vector<uint8_t>& v, size_t at) {
    std::string s;
    for (size_t i = at; i < v.size() && i < at + 6; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02x", v[i]);
        s += b;
    }
    return s;
}

TEST_P(RecordedRaces, ReplaysToTheRecordedResult) {
    RecordedRace race;
    std::string error;
    ASSERT_TRUE(ReadRecordedRace((CORPUS / (GetParam() + ".race")).string(), race, error)) << error;
    RecordedRace got;
    ReplayRecordedRace(race, got);
    EXPECT_EQ(got.result, race.result);
    EXPECT_EQ(got.lapTimes, race.lapTimes);
    EXPECT_EQ(got.total, race.total);
    EXPECT_EQ(got.frames, race.frames);
    EXPECT_EQ(got.jams, race.jams);
    ASSERT_EQ(got.replay.size(), race.replay.size());
    const auto diff = std::mismatch(race.replay.begin(), race.replay.end(), got.replay.begin());
    if (diff.first != race.replay.end()) {
        const size_t at = static_cast<size_t>(diff.first - race.replay.begin());
        const std::string where = at < 13 ? "head byte " + std::to_string(at)
                                          : "frame " + std::to_string((at - 13) / 3) + " byte " +
                                                std::to_string((at - 13) % 3);
        ADD_FAILURE() << "replay differs first at " << where << ": recorded " << Hex(race.replay, at) << ", now "
                      << Hex(got.replay, at);
    }
    // The total is the sum of the lap times, and a recorded TIME ATTACK race
    // that finished keeps one 3-byte record per racing frame behind the head.
    if (race.result == 0) {
        uint32_t sum = 0;
        for (uint32_t t : race.lapTimes) sum += t;
        EXPECT_EQ(race.total, sum);
        EXPECT_EQ(static_cast<int>(race.lapTimes.size()), race.laps);
        if (race.mode == TimeAttack) {
            EXPECT_EQ(race.replay.size(), 13u + 3u * race.frames);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RecordedRaces, ::testing::ValuesIn(CorpusNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                             std::string n = i.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(RecordedRaceCorpus, HoldsSeveralCoursesTunesAndFrameRates) {
    std::vector<std::string> names = CorpusNames();
    ASSERT_GE(names.size(), 6u);
    std::vector<int> tunes;
    std::vector<size_t> maps;
    std::vector<uint32_t> frameMs;
    int finished = 0, freeRuns = 0;
    for (const std::string& n : names) {
        RecordedRace r;
        std::string error;
        ASSERT_TRUE(ReadRecordedRace((CORPUS / (n + ".race")).string(), r, error)) << error;
        tunes.push_back(r.tune);
        maps.push_back(std::hash<std::string>{}(std::string(r.walls.begin(), r.walls.end())));
        frameMs.push_back(r.racingMs[0]);
        finished += r.result == 0 ? 1 : 0;
        freeRuns += r.mode == FreeRun ? 1 : 0;
    }
    auto distinct = [](auto v) {
        std::sort(v.begin(), v.end());
        return std::unique(v.begin(), v.end()) - v.begin();
    };
    EXPECT_EQ(distinct(tunes), 3);
    EXPECT_GE(distinct(maps), 3);
    EXPECT_GE(distinct(frameMs), 3);
    EXPECT_GE(finished, 4);
    EXPECT_GE(freeRuns, 1);
}

// --- Recording -------------------------------------------------------------

struct Plan {
    const char* name;
    const char* course;  // a data set source, or "" for the ring course of the tests
    RaceMode mode;
    int laps, tune, music, graphic;
    std::vector<uint32_t> countdownMs, racingMs;
    int timeLimit = -1;  // -1: the course's own
};

bool CourseFromSource(const std::string& file, RecordedRace& r) {
    CourseSource src;
    BuiltCourse built;
    if (!ParseCourse(std::string(KAVRO_DATA_SRC) + "/courses/" + file, src) || !BuildCourse(src, built)) return false;
    r.width = src.width;
    r.height = src.height;
    r.walls.clear();
    for (uint16_t code : built.tiles) r.walls.push_back(TileIsWall(code) ? 1 : 0);
    r.startColumn = built.startColumn;
    r.startRow = built.startRow;
    r.start = built.gates[0];
    r.checkpoint = built.gates[built.checkGate];
    r.timeLimit = src.timeLimit;
    r.lapExtension = src.lapExtension;
    return true;
}

void CourseFromRing(RecordedRace& r) {
    MakeRingCourse();
    const Course& c = CourseTable.courses[0];
    r.width = c.width;
    r.height = c.height;
    r.walls.clear();
    for (int i = 0; i < c.width * c.height; ++i) r.walls.push_back(c.tiles[i] == WALL ? 1 : 0);
    r.startColumn = c.startColumn;
    r.startRow = c.startRow;
    r.start = c.gates[0];
    r.checkpoint = c.gates[c.checkGate];
    r.timeLimit = c.timeLimit;
    r.lapExtension = c.lapExtension;
    FreeTestCourses();
}

TEST(RecordedRaceCorpus, Record) {
    if (!std::getenv("KAVRO_RECORD_RACES")) GTEST_SKIP() << "set KAVRO_RECORD_RACES=1 to record the corpus";
    const Plan plans[] = {
        {"ring-circle-drift-17ms", "", TimeAttack, 3, 0, MUSIC_GM, GRAPHIC_NORMAL, {17}, {17}},
        {"ring-timeup-semi-17ms", "", TimeAttack, 3, 1, MUSIC_GM, GRAPHIC_NORMAL, {17}, {17}, 2},
        {"oval-semi-17ms", "01-sunny-oval.txt", TimeAttack, 3, 1, MUSIC_GM, GRAPHIC_NORMAL, {17}, {17}},
        {"oval-speed-10ms", "01-sunny-oval.txt", TimeAttack, 3, 2, MUSIC_XG, GRAPHIC_NORMAL, {10}, {10}},
        {"hairpin-drift-25ms", "02-harbour-hairpin.txt", TimeAttack, 3, 0, MUSIC_GS, GRAPHIC_NORMAL, {25}, {25}},
        {"diamond-semi-nowait", "06-diamond.txt", TimeAttack, 3, 1, MUSIC_NONE, GRAPHIC_NO_WAIT, {17}, {12, 20, 31}},
        // 16-frame windows of 10 ms and of 40 ms: every 40 ms window is refused
        // as a jam (1.75 against 0.4375), so the factor stays at 1.75.
        {"hairpin-semi-stalls", "02-harbour-hairpin.txt", TimeAttack, 3, 1, MUSIC_GM, GRAPHIC_NORMAL, {10},
         {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40,
          40, 40, 40, 40, 40, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        // Windows of 17 and 22 ms: every re-estimate is taken.
        {"diamond-drift-varying", "06-diamond.txt", TimeAttack, 3, 0, MUSIC_XG, GRAPHIC_NORMAL, {17, 18},
         {17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
          22, 22, 22, 22, 22}},
        {"oval-freerun-drift-17ms", "01-sunny-oval.txt", FreeRun, 2, 0, MUSIC_GM, GRAPHIC_NORMAL, {17}, {17}},
    };
    for (const Plan& p : plans) {
        RecordedRace race;
        race.mode = p.mode;
        race.laps = p.laps;
        race.tune = p.tune;
        race.music = p.music;
        race.graphic = p.graphic;
        race.countdownMs = p.countdownMs;
        race.racingMs = p.racingMs;
        RaceDriver drive;
        AutoDriver driver;
        if (*p.course) {
            ASSERT_TRUE(CourseFromSource(p.course, race)) << p.course;
            InstallRecordedCourse(race);
            ASSERT_TRUE(driver.Prepare(CourseTable.courses[0], CourseTable.roadMask, p.tune)) << p.course;
            FreeTestCourses();
            drive = [&driver](int, const CarState& car) { return driver.Input(car); };
        } else {
            CourseFromRing(race);
            drive = [](int, const CarState&) -> InputBits { return INPUT_UP | INPUT_LEFT; };
        }
        if (p.timeLimit >= 0) race.timeLimit = p.timeLimit;
        RecordedRace driven, replayed;
        ReplayRecordedRace(race, driven, drive);
        ReplayRecordedRace(driven, replayed);
        ASSERT_EQ(replayed.lapTimes, driven.lapTimes) << p.name << ": the race does not replay to itself";
        ASSERT_EQ(replayed.replay, driven.replay) << p.name;
        std::string comment = std::string(p.name) + ": " + (*p.course ? p.course : "the ring course of the tests") +
                              ", recorded by RecordedRaceCorpus.Record";
        ASSERT_TRUE(WriteRecordedRace((CORPUS / (std::string(p.name) + ".race")).string(), replayed, comment));
    }
}

}  // namespace
