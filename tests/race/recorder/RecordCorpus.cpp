// Records the corpus of recorded races (tests/fixtures/race/) again: the
// automatic driver drives courses built from the data set's sources and the
// ring course of the tests, and every race is written with its course map,
// its input and what the race core made of it. Review a re-recorded corpus
// like a code change: every difference is a changed race.
//
//     record-race-corpus [FOLDER]      (default: the source tree's corpus)
#include <cstdio>
#include <filesystem>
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

bool Fail(const Plan& p, const std::string& why) {
    std::fprintf(stderr, "record-race-corpus: %s: %s\n", p.name, why.c_str());
    return false;
}

// Records every plan into folder; false (after a message) when one fails.
bool RecordCorpus(const fs::path& folder) {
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
            if (!CourseFromSource(p.course, race)) return Fail(p, "the course source cannot be built");
            InstallRecordedCourse(race);
            const bool prepared = driver.Prepare(CourseTable.courses[0], CourseTable.roadMask, p.tune);
            FreeTestCourses();
            if (!prepared) return Fail(p, "the automatic driver finds no way round the lap");
            drive = [&driver](int, const CarState& car) { return driver.Input(car, SpeedFactor); };
        } else {
            CourseFromRing(race);
            drive = [](int, const CarState&) -> InputBits { return INPUT_UP | INPUT_LEFT; };
        }
        if (p.timeLimit >= 0) race.timeLimit = p.timeLimit;
        RecordedRace driven, replayed;
        ReplayRecordedRace(race, driven, drive);
        ReplayRecordedRace(driven, replayed);
        if (replayed.lapTimes != driven.lapTimes || replayed.replay != driven.replay)
            return Fail(p, "the race does not replay to itself");
        std::string comment = std::string(p.name) + ": " + (*p.course ? p.course : "the ring course of the tests") +
                              ", recorded by record-race-corpus";
        const fs::path file = folder / (std::string(p.name) + ".race");
        if (!WriteRecordedRace(file.string(), replayed, comment)) return Fail(p, "cannot write " + file.string());
        std::printf("%s\n", file.string().c_str());
    }
    return true;
}


}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: record-race-corpus [FOLDER]\n");
        return 1;
    }
    const fs::path folder = argc == 2 ? fs::path(argv[1]) : fs::path(KAVRO_SOURCE_DIR) / "tests/fixtures/race";
    return RecordCorpus(folder) ? 0 : 1;
}
