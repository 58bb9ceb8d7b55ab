// The corpus of recorded races in tests/fixtures/race/: every file is one
// named case that replays its input through the race core and must give
// exactly the recorded result, lap times, total, frame count, jam count and
// replay stream. The recordings are the race core's own output, so they pin
// behaviour rather than prove it; the rules themselves are checked by the
// other race tests.
//
// build/record-race-corpus records the corpus again (tests/race/recorder):
// the automatic driver drives courses built from the data set's sources and
// the ring course of the tests; every file keeps its course map, so later
// changes of the data set leave the corpus alone. Review a re-recorded
// corpus like a code change: every difference is a changed race.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RaceFixture.h"
#include "RecordedRace.h"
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

}  // namespace
