// A set's own round list (added, copied, moved, deleted rounds and bonus
// rounds) saved with the records file, bonus text and replays in step, and
// a set saved as a new folder the game runs on. The fixture's records:
// main course k holds a lap record of 10000 + 1000 k ms; bonus courses none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CourseSet.h"
#include "Validation.h"
#include "SetFolder.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReplayName(const std::string& dir, const char* kind, int round) {
    char name[32];
    std::snprintf(name, sizeof name, "STD%s%02d.REP", kind, round);
    return dir + "/record/" + name;
}

}  // namespace

TEST(SetRounds, ARoundListSavedKeepsRecordsBonusTextAndReplaysInStep) {
    SetFolder set;
    // A replay file for every round, its bytes naming the round it belongs to.
    for (int r = 1; r <= 16; ++r)
        for (const char* kind : {"LP", "TT"}) WriteAll(ReplayName(set.dir, kind, r), std::string(kind) + std::to_string(r));
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    ASSERT_EQ(s.CourseCount(), 16);
    std::vector<CourseMap> maps;
    for (int i = 0; i < 16; ++i) maps.push_back(s.CourseAt(i).Map());

    EXPECT_EQ(s.AddRound(0), -1) << "sixteen rounds is the most";
    ASSERT_TRUE(s.DeleteRound(15));
    EXPECT_EQ(s.CopyRound(2), 3);  // main rounds [0 1 2 2' 3 .. 9], bonus [10 .. 14]
    EXPECT_EQ(s.MainRounds(), 11);
    EXPECT_FALSE(s.BonusNote().empty()) << "eleven main rounds: the bonus rounds never come";
    EXPECT_TRUE(s.MoveRound(0, 10));   // [1 2 2' 3 .. 9 0]
    EXPECT_FALSE(s.MoveRound(0, 11)) << "a main round stays before the bonus rounds";
    EXPECT_EQ(s.SetBonus(2, true), 10);  // [1 2 3 .. 9 0], bonus [2' 10 .. 14]
    EXPECT_TRUE(s.BonusNote().empty());
    EXPECT_TRUE(s.Edited());
    // A round's origin in the files, -1 for the copy.
    const std::vector<int> origin = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, -1, 10, 11, 12, 13, 14};
    ASSERT_EQ(s.CourseCount(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(s.CourseAt(i).Map() == maps[size_t(origin[size_t(i)] < 0 ? 2 : origin[size_t(i)])]) << i;
        EXPECT_EQ(s.IsBonus(i), i >= 10) << i;
    }
    const SaveOutcome out = s.Save();
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_TRUE(out.warning.empty()) << out.warning;
    EXPECT_FALSE(s.Edited());

    // The game: ten main rounds with their records, then (all ten cleared)
    // the bonus rounds with the copy first and no records.
    s.ReleaseLock();
    ASSERT_EQ(LoadWithGame(set.dir), 0);
    ASSERT_EQ(CourseTable.courseCount, 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(MapOfCourse(CourseTable.courses[i], maps[size_t(origin[size_t(i)])].form) == maps[size_t(origin[size_t(i)])]);
        EXPECT_EQ(CourseTable.courses[i].lapRanking[0].time, uint32_t(10000 + 1000 * origin[size_t(i)]));
    }
    ASSERT_EQ(LoadWithGame(set.dir, true), 0);
    ASSERT_EQ(CourseTable.courseCount, 16);
    for (int i = 10; i < 16; ++i) {
        SCOPED_TRACE(i);
        const CourseMap& m = maps[size_t(origin[size_t(i)] < 0 ? 2 : origin[size_t(i)])];
        EXPECT_TRUE(MapOfCourse(CourseTable.courses[i], m.form) == m);
        EXPECT_TRUE(CourseTable.courses[i].lapRanking[0].IsEmpty());
    }
    FreeCourses();
    // Each replay file is its round's; the copy has none.
    for (int i = 0; i < 16; ++i)
        for (const char* kind : {"LP", "TT"}) {
            SCOPED_TRACE(ReplayName(set.dir, kind, i + 1));
            if (origin[size_t(i)] < 0)
                EXPECT_FALSE(fs::exists(ReplayName(set.dir, kind, i + 1)));
            else
                EXPECT_EQ(ReadAll(ReplayName(set.dir, kind, i + 1)), std::string(kind) + std::to_string(origin[size_t(i)] + 1));
        }
}

TEST(SetRounds, ANewRoundAndTheLimitsOfTheList) {
    SetFolder set;
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    // Down to one main round and no bonus round.
    while (s.CourseCount() > 1) ASSERT_TRUE(s.DeleteRound(s.CourseCount() - 1));
    EXPECT_FALSE(s.DeleteRound(0)) << "the last main round stays";
    EXPECT_EQ(s.SetBonus(0, true), -1);
    EXPECT_EQ(s.AddRound(200), 1);
    EXPECT_EQ(s.CourseAt(1).Map().At(0, 0), 200) << "the walls are the tile given";
    EXPECT_EQ(s.CourseAt(1).Map().At(s.CourseAt(1).Map().startColumn, s.CourseAt(1).Map().startRow), ASPHALT_FIRST);
    EXPECT_FALSE(s.HasRecords(1));
    EXPECT_EQ(s.SetBonus(0, true), 1) << "round 1 goes after round 2, as the first bonus round";
    const SaveOutcome out = s.Save();
    ASSERT_TRUE(out.ok) << out.error;
    s.ReleaseLock();
    ASSERT_EQ(LoadWithGame(set.dir), 0);
    ASSERT_EQ(CourseTable.courseCount, 1);
    EXPECT_TRUE(MapOfCourse(CourseTable.courses[0], MapForm::Bytes) == CourseSet::NewCourseMap(200));
    FreeCourses();
    // The bonus round is kept (the game plays it only after ten main rounds).
    CourseSet again;
    ASSERT_TRUE(again.Open(set.dir));
    ASSERT_EQ(again.CourseCount(), 2);
    EXPECT_TRUE(again.IsBonus(1));
    EXPECT_FALSE(again.BonusNote().empty());
}

TEST(SetRounds, SaveAsMakesAFolderTheGameRunsOnAndLeavesTheOldSet) {
    SetFolder set;
    WriteAll(ReplayName(set.dir, "LP", 2), "LP2");
    const std::string archiveBefore = ReadAll(set.Archive());
    // Opened for checking only: read only, as an installed set is.
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir, nullptr, false));
    ASSERT_TRUE(s.ReadOnly());
    ASSERT_TRUE(s.CourseAt(0).Rectangle({2, 2}, {4, 3}, 200));
    const CourseMap edited = s.CourseAt(0).Map();

    // Into a folder that holds something: refused, nothing written.
    const std::string busy = set.scratch / "busy";
    WriteAll(busy + "/note", "x");
    SaveOutcome out = s.SaveAs(busy, KAVRO_BINARY_DIR);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(fs::directory_iterator(busy)->path().filename(), "note");

    const std::string own = set.scratch / "own/set";
    out = s.SaveAs(own, KAVRO_BINARY_DIR);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(s.Folder(), own);
    EXPECT_FALSE(s.ReadOnly());
    EXPECT_FALSE(s.Edited());
    EXPECT_EQ(ReadAll(set.Archive()), archiveBefore) << "the old set is as it was";
    // Every program file the game reads is there.
    for (const auto& e : fs::recursive_directory_iterator(std::string(KAVRO_BINARY_DIR) + "/data")) {
        if (!e.is_regular_file() || e.path().filename() == ".built") continue;
        EXPECT_TRUE(fs::exists(own + "/data/" + fs::relative(e.path(), std::string(KAVRO_BINARY_DIR) + "/data").string()))
            << e.path();
    }
    EXPECT_EQ(ReadAll(ReplayName(own, "LP", 2)), "LP2");
    s.ReleaseLock();
    ASSERT_EQ(LoadWithGame(own), 0);
    EXPECT_TRUE(MapOfCourse(CourseTable.courses[0], edited.form) == edited);
    EXPECT_TRUE(CourseTable.courses[0].lapRanking[0].IsEmpty()) << "the edited map's record is gone";
    EXPECT_EQ(CourseTable.courses[1].lapRanking[0].time, 11000u);
    FreeCourses();
}

TEST(SetRounds, ANewSetStartsWithoutRecordsAndNoFolderInsideTheDataIsTaken) {
    SetFolder set;
    WriteAll(ReplayName(set.dir, "TT", 1), "TT1");
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir, nullptr, false));
    ASSERT_TRUE(s.HasRecords(0));
    // Inside the data folder it would copy from: refused, nothing made.
    SaveOutcome out = s.SaveAs(set.dir + "/data/mine", KAVRO_BINARY_DIR);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(fs::exists(set.dir + "/data/mine"));
    EXPECT_EQ(s.Folder(), set.dir);

    const std::string fresh = set.scratch / "fresh";
    out = s.SaveAs(fresh, KAVRO_BINARY_DIR, false);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_FALSE(fs::exists(ReplayName(fresh, "TT", 1)));
    s.ReleaseLock();
    ASSERT_EQ(LoadWithGame(fresh), 0);
    ASSERT_EQ(CourseTable.courseCount, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(CourseTable.courses[i].lapRanking[0].IsEmpty()) << i;
        EXPECT_TRUE(CourseTable.courses[i].totalRanking[0].IsEmpty()) << i;
    }
    FreeCourses();
    // The old set keeps its records.
    ASSERT_EQ(LoadWithGame(set.dir), 0);
    EXPECT_EQ(CourseTable.courses[0].lapRanking[0].time, 10000u);
    FreeCourses();
}

// A new round is a course to start from: it passes every check, the
// automatic driver's three laps included.
TEST(SetRounds, ANewRoundPassesTheChecks) {
    SetFolder set;
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir, nullptr, false));
    int wall = 0;
    while (wall < 255 && s.RoadMask()[wall] == 0) ++wall;
    ASSERT_NE(s.RoadMask()[wall], 0);
    const CourseMap m = CourseSet::NewCourseMap(uint16_t(wall));
    for (const Problem& p : CheckCourse(m, s.RoadMask())) ADD_FAILURE() << p.text;
    const DriverReport report = CheckWithDriver(m, s.RoadMask());
    for (const Problem& p : report.problems) ADD_FAILURE() << p.text << " " << p.place.column << "," << p.place.row;
    EXPECT_TRUE(report.full.finished);
}
