// Opening and saving a course set: the game's loader reads what was saved,
// unedited courses keep their records, edited maps lose them, and a save
// that cannot be written leaves the old files as they were.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "CourseSet.h"
#include "SetFolder.h"
#include "course/CourseModel.h"
#include "course/Records.h"

namespace {

// The tile code of a course's start tile (road on every shipped course).
uint16_t StartCode(const EditCourse& e) { return e.Map().At(e.Map().startColumn, e.Map().startRow); }

void ExpectSameMap(const Course& loaded, const CourseMap& map) {
    EXPECT_TRUE(MapOfCourse(loaded, map.form) == map) << loaded.width << "x" << loaded.height;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(CourseSet, OpensEveryCourseByRound) {
    SetFolder set;
    CourseSet s;
    std::string error;
    ASSERT_TRUE(s.Open(set.dir, &error)) << error;
    ASSERT_EQ(s.CourseCount(), 16);
    EXPECT_EQ(s.RecordsPath(), set.Records());
    EXPECT_EQ(s.RaceLaps(), 3);
    EXPECT_EQ(s.Prefix(), "STD");
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("round " + std::to_string(CourseSet::RoundOf(i)));
        EXPECT_EQ(s.IsBonus(i), i >= 10);
        EXPECT_EQ(s.HasRecords(i), i < 10);
        EXPECT_FALSE(s.CourseAt(i).Edited());
    }
    EXPECT_EQ(s.LapRanking(2)[0].time, 12000u);
    EXPECT_STREQ(s.TotalRanking(2)[0].name, "BEN");
    // The maps are those the game loads (it adds the bonus courses only
    // while no editor has the set).
    s.ReleaseLock();
    ASSERT_EQ(LoadWithGame(set.dir, true), 0);
    for (int i = 0; i < 16; ++i) ExpectSameMap(CourseTable.courses[i], s.CourseAt(i).Map());
    EXPECT_EQ(s.CourseAt(0).Map().form, MapForm::Bytes);
    FreeCourses();
}

// The editor reads and checks a set on a table of its own: a game that has
// another set loaded keeps its courses, records and folders through an open
// and a save.
TEST(CourseSet, OpenAndSaveLeaveTheGamesTableAndFoldersAlone) {
    SetFolder game, edited;
    ASSERT_EQ(LoadWithGame(game.dir), 0);
    const int count = CourseTable.courseCount;
    const uint16_t* tiles = CourseTable.courses[0].tiles;
    const int width = CourseTable.courses[0].width, timeLimit = CourseTable.courses[1].timeLimit;
    const uint8_t mask5 = CourseTable.roadMask[5];
    const std::string install = installDir, records = recordDir, path = recordPath;

    CourseSet s;
    std::string error;
    ASSERT_TRUE(s.Open(edited.dir, &error)) << error;
    ASSERT_TRUE(s.CourseAt(1).SetAllowance({50, 40}));
    ASSERT_TRUE(s.Save().ok);

    EXPECT_EQ(CourseTable.courseCount, count);
    EXPECT_EQ(CourseTable.courses[0].tiles, tiles) << "the game's tile map was released or replaced";
    EXPECT_EQ(CourseTable.courses[0].width, width);
    EXPECT_EQ(CourseTable.courses[1].timeLimit, timeLimit);
    EXPECT_STREQ(CourseTable.courses[0].lapRanking[0].name, "AKI");
    EXPECT_EQ(CourseTable.roadMask[5], mask5);
    EXPECT_EQ(installDir, install);
    EXPECT_EQ(recordDir, records);
    EXPECT_EQ(recordPath, path);
    FreeCourses();
}

TEST(CourseSet, WithoutARecordsFileTheTemplateIsTheRecordsFile) {
    SetFolder set(false);
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    EXPECT_EQ(s.RecordsPath(), set.Template());
    EXPECT_EQ(s.CourseCount(), 16);
    EXPECT_TRUE(s.CourseAt(1).SetAllowance({50, 40}));
    ASSERT_TRUE(s.Save().ok);
    EXPECT_FALSE(std::filesystem::exists(set.Records()));  // the editor makes no records file
    CourseSet again;
    ASSERT_TRUE(again.Open(set.dir));
    EXPECT_EQ(again.CourseAt(1).Times(), (Allowance{50, 40}));
}

TEST(CourseSet, AnUnchangedSaveWritesTheSameBytes) {
    SetFolder set;
    const std::string archive = ReadWhole(set.Archive()), records = ReadWhole(set.Records()),
                      templ = ReadWhole(set.Template());
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    EXPECT_TRUE(s.RoundsToClear().empty());
    SaveOutcome out = s.Save();
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.written, (std::vector<std::string>{set.Records(), set.Archive()}));
    EXPECT_TRUE(out.clearedRounds.empty());
    EXPECT_EQ(ReadWhole(set.Archive()), archive);
    EXPECT_EQ(ReadWhole(set.Records()), records);
    EXPECT_EQ(ReadWhole(set.Template()), templ);
}

TEST(CourseSet, SavedSetLoadsInTheGameWithTheEditedMaps) {
    SetFolder set;
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    // Round 3: a painted map; round 5: a new allowance only; round 12 (a
    // bonus course): a painted map and a new allowance; round 9: a byte map
    // made a word map of another size.
    EditCourse& r3 = s.CourseAt(2);
    ASSERT_TRUE(r3.Rectangle({20, 20}, {22, 23}, 5));
    ASSERT_TRUE(s.CourseAt(4).SetAllowance({61, 41}));
    EditCourse& r12 = s.CourseAt(11);
    ASSERT_TRUE(r12.Line({3, 3}, {12, 9}, StartCode(r12)));
    ASSERT_TRUE(r12.SetAllowance({77, 55}));
    EditCourse& r9 = s.CourseAt(8);
    const MapForm r9Form = r9.Map().form;
    ASSERT_TRUE(r9.Resize(MapForm::Words, r9.Map().width + 7, r9.Map().height + 3, 300));
    EXPECT_EQ(s.RoundsToClear(), (std::vector<int>{3, 9}));  // round 12 holds no record

    SaveOutcome out = s.Save();
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.clearedRounds, (std::vector<int>{3, 9}));
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(s.CourseAt(i).Edited()) << i;
    EXPECT_TRUE(s.RoundsToClear().empty());

    // The game loads the ten courses of the records file, then the bonus
    // courses as it adds them, with the maps as edited.
    ASSERT_EQ(LoadWithGame(set.dir), 0);
    ASSERT_EQ(CourseTable.courseCount, 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        const Course& c = CourseTable.courses[i];
        ExpectSameMap(c, s.CourseAt(i).Map());
        const bool cleared = i == 2 || i == 8;
        EXPECT_EQ(c.lapRanking[0].IsEmpty(), cleared);
        EXPECT_EQ(c.totalRanking[0].IsEmpty(), cleared);
        if (!cleared) {
            EXPECT_EQ(c.lapRanking[0].time, uint32_t(10000 + 1000 * i));
            EXPECT_STREQ(c.lapRanking[0].name, "AKI");
            EXPECT_EQ(c.totalRanking[0].time, uint32_t(40000 + 1000 * i));
        }
        for (int k = 0; k < RANK_PLACES; ++k) {
            if (cleared) {
                EXPECT_TRUE(c.lapRanking[k].IsEmpty() && c.totalRanking[k].IsEmpty()) << k;
            }
        }
    }
    EXPECT_EQ(CourseTable.courses[8].width, s.CourseAt(8).Map().width);
    EXPECT_EQ(s.CourseAt(8).Map().form, MapForm::Words);
    (void)r9Form;
    EXPECT_EQ(CourseTable.courses[4].timeLimit, 61);
    EXPECT_EQ(CourseTable.courses[4].lapExtension, 41);
    // A cleared place is beaten by any finished race.
    EXPECT_EQ(RankPosition(CourseTable.courses[2].totalRanking, 9 * 60000), 0);
    FreeCourses();

    s.ReleaseLock();
    ASSERT_EQ(LoadWithGame(set.dir, true), 0);
    ASSERT_EQ(CourseTable.courseCount, 16);
    for (int i = 10; i < 16; ++i) ExpectSameMap(CourseTable.courses[i], s.CourseAt(i).Map());
    EXPECT_EQ(CourseTable.courses[11].timeLimit, 77);
    EXPECT_EQ(CourseTable.courses[11].lapExtension, 55);
    FreeCourses();

    // The template carries the new allowance of round 5 for a new player.
    std::filesystem::remove(set.Records());
    CourseSet fresh;
    ASSERT_TRUE(fresh.Open(set.dir));
    EXPECT_EQ(fresh.RecordsPath(), set.Template());
    EXPECT_EQ(fresh.CourseAt(4).Times(), (Allowance{61, 41}));
    EXPECT_TRUE(fresh.CourseAt(8).Map() == s.CourseAt(8).Map());
}

// Once the game has added the bonus courses, the records file holds all
// sixteen blocks: an edited bonus map clears its rankings there, and the
// archive's bonus blocks carry its new allowance.
TEST(CourseSet, BonusCoursesTheGameHasAdded) {
    SetFolder set;
    ASSERT_EQ(LoadWithGame(set.dir, true), 0);  // AddCourses appends the bonus blocks
    InsertRecord(CourseTable.courses[11].lapRanking, 0, 21000);
    InsertRecord(CourseTable.courses[12].lapRanking, 0, 22000);
    ASSERT_EQ(SaveRecords(), 0);
    FreeCourses();
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    ASSERT_EQ(s.CourseCount(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(s.IsBonus(i)) << i;
    EXPECT_TRUE(s.HasRecords(11));
    EditCourse& r12 = s.CourseAt(11);
    ASSERT_TRUE(r12.Rectangle({20, 20}, {22, 23}, 5));
    ASSERT_TRUE(r12.SetAllowance({66, 44}));
    EXPECT_EQ(s.RoundsToClear(), (std::vector<int>{12}));
    SaveOutcome out = s.Save();
    ASSERT_TRUE(out.ok) << out.error;

    ASSERT_EQ(LoadWithGame(set.dir), 0);
    ASSERT_EQ(CourseTable.courseCount, 16);
    ExpectSameMap(CourseTable.courses[11], r12.Map());
    EXPECT_TRUE(CourseTable.courses[11].lapRanking[0].IsEmpty());
    EXPECT_EQ(CourseTable.courses[12].lapRanking[0].time, 22000u);
    EXPECT_EQ(CourseTable.courses[11].timeLimit, 66);
    FreeCourses();
    // A new player's records file: the template's ten courses, then the
    // archive's bonus blocks with the new allowance.
    std::filesystem::remove(set.Records());
    s.ReleaseLock();
    ASSERT_EQ(LoadWithGame(set.dir, true), 0);
    ASSERT_EQ(CourseTable.courseCount, 16);
    EXPECT_EQ(CourseTable.courses[11].timeLimit, 66);
    EXPECT_EQ(CourseTable.courses[11].lapExtension, 44);
    ExpectSameMap(CourseTable.courses[11], r12.Map());
    FreeCourses();
}

TEST(CourseSet, AnEditUndoneKeepsTheRecords) {
    SetFolder set;
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    EditCourse& e = s.CourseAt(0);
    ASSERT_TRUE(e.Pencil({{10, 10}}, 5));
    EXPECT_EQ(s.RoundsToClear(), (std::vector<int>{1}));
    e.Undo();
    EXPECT_TRUE(s.RoundsToClear().empty());
    ASSERT_TRUE(s.Save().ok);
    ASSERT_EQ(LoadWithGame(set.dir), 0);
    EXPECT_EQ(CourseTable.courses[0].lapRanking[0].time, 10000u);
    FreeCourses();
}

// The file size limit stops the archive's temporary file part way; a
// records file that cannot be replaced (a folder stands in its place) stops
// the save after the archive was renamed, which is then put back. Either
// way the save fails and the old files stay byte for byte, with no
// temporary file left beside them.
TEST(CourseSet, ASaveThatCannotBeWrittenLeavesTheOldFiles) {
    for (bool sizeLimit : {true, false}) {
        SCOPED_TRACE(sizeLimit ? "file size limit" : "records file cannot be replaced");
        SetFolder set;
        const std::string archive = ReadWhole(set.Archive()), records = ReadWhole(set.Records());
        CourseSet s;
        ASSERT_TRUE(s.Open(set.dir));
        ASSERT_TRUE(s.CourseAt(2).Pencil({{20, 20}}, 5));
        if (!sizeLimit) {
            std::filesystem::remove(set.Records());
            std::filesystem::create_directory(set.Records());
            WriteText(set.Records() + "/keep", "x");
        }
        const auto dataEntries = FolderEntries(set.dir + "/data"), topEntries = FolderEntries(set.dir);
        struct rlimit old;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = 1000;
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        if (sizeLimit) {
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        SaveOutcome out = s.Save();
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.error.empty());
        EXPECT_TRUE(out.written.empty());
        EXPECT_EQ(ReadWhole(set.Archive()), archive);
        if (sizeLimit) {
            EXPECT_EQ(ReadWhole(set.Records()), records);
        }
        EXPECT_EQ(FolderEntries(set.dir + "/data"), dataEntries);
        EXPECT_EQ(FolderEntries(set.dir), topEntries);
        EXPECT_TRUE(s.CourseAt(2).MapEdited());  // still to be saved
        if (sizeLimit) {
            // Without the limit the same save goes through.
            EXPECT_TRUE(s.Save().ok);
            EXPECT_NE(ReadWhole(set.Archive()), archive);
        }
    }
}

// The records file is renamed first; when the archive's rename then fails
// (a folder has taken its place meanwhile), the records file gets its old
// bytes back, so no cleared ranking stands beside the old maps.
TEST(CourseSet, AFailedArchiveRenamePutsTheRecordsFileBack) {
    SetFolder set;
    const std::string records = ReadWhole(set.Records());
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    ASSERT_TRUE(s.CourseAt(0).Pencil({{20, 20}}, 5));
    const std::string archivePath = set.Archive();
    s.onSaveStep = [&](const char* step) {
        if (std::string(step) != "archive") return;
        std::filesystem::remove(archivePath);
        std::filesystem::create_directory(archivePath);
        WriteText(archivePath + "/keep", "x");
    };
    SaveOutcome out = s.Save();
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.written.empty());
    EXPECT_EQ(ReadWhole(set.Records()), records);
}

TEST(CourseSet, RefusesASetItCannotRead) {
    struct Case {
        const char* name;
        std::function<void(const SetFolder&)> damage;
    };
    const std::vector<Case> cases = {
        {"no folder", [](const SetFolder& f) { std::filesystem::remove_all(f.dir); }},
        {"no archive", [](const SetFolder& f) { std::filesystem::remove(f.Archive()); }},
        {"no records file nor template",
         [](const SetFolder& f) {
             std::filesystem::remove(f.Records());
             std::filesystem::remove(f.Template());
         }},
        {"no road mask", [](const SetFolder& f) { std::filesystem::remove(f.dir + "/data/road_kvr.msk"); }},
        {"archive cut short", [](const SetFolder& f) { std::filesystem::resize_file(f.Archive(), 5000); }},
        {"archive of another kind", [](const SetFolder& f) { WriteText(f.Archive(), "PK\x03\x04 not an archive"); }},
        {"records file without courses", [](const SetFolder& f) { WriteText(f.Records(), "0010,3\nSTD\n"); }},
        {"records file with a bad line", [](const SetFolder& f) { WriteText(f.Records(), "0010,3\nSTD\n" + std::string(40, 'x') + ",1\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFolder set;
        c.damage(set);
        CourseSet s;
        std::string error;
        EXPECT_FALSE(s.Open(set.dir, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(s.IsOpen());
        EXPECT_FALSE(s.Save().ok);
    }
}
