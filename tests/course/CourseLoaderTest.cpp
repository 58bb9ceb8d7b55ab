/*
 * Runs the course loader on real files in a scratch folder and compares what it leaves behind: the
 * global CourseTable, the logged messages and the bytes on disk. A test writes an archive of map
 * members and a records text, calls LoadCourses, and in some cases AddCourses after it. Block n of
 * the records takes its map from archive member n, and the bonus blocks are the text of member 17.
 * CourseTable outlives a test, so it is emptied before each one, and tests that try several inputs
 * in a loop empty it again by hand. The map decoder and encoder are also called directly, without
 * files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "course/CourseLoader.h"
#include "course/Records.h"
#include "CourseTestUtil.h"

using namespace coursetest;

namespace {

class CourseLoader : public ::testing::Test {
protected:
    ScratchDir dir;
    MessageLog messages;

    // FreeCourses has to come first: the assignment overwrites the tile pointers it needs. Looping
    // tests call this again between cases, which empties the table but leaves the files in the
    // folder.
    void SetUp() override {
        FreeCourses();
        CourseTable = CourseTableType{};
    }
    void TearDown() override { FreeCourses(); }

    void Archive(const std::vector<std::vector<uint8_t>>& members) { WriteArchive(dir / ARCHIVE_FILE, members); }
    // Writes count maps, each with its own index as tileBase, so a tile read back tells which
    // member a course was given. A bonus text goes in as the last member: after 16 maps it is
    // member 17.
    void Maps(int count, std::vector<uint8_t> bonus = {}) {
        std::vector<std::vector<uint8_t>> members;
        for (int i = 0; i < count; ++i) {
            MapShape s;
            s.tileBase = uint16_t(i);
            members.push_back(MapMember(s));
        }
        if (!bonus.empty()) members.push_back(bonus);
        Archive(members);
    }
    // Builds a records text from the head (version and laps, then the prefix) and blocks numbered
    // from 0. The block number shows in the loaded values: block i has a time limit of 60 + i.
    static std::string Records(int blocks, const std::string& head = "0010,3\nSTD\n") {
        std::string s = head;
        for (int i = 0; i < blocks; ++i) s += CourseBlock(i);
        return s;
    }
    void WriteRecords(const std::string& text) { WriteText(dir / RECORD_FILE, text); }
    // Passes the bare file name; the loader itself has to find it in the scratch folder, which the
    // first test checks through recordPath.
    int Load() { return LoadCourses(RECORD_FILE); }
};

}  // namespace

// Five maps but three blocks, so the number of blocks decides how many courses there are. The
// comment line in front must be skipped and not taken for the version line.
TEST_F(CourseLoader, LoadsEveryBlockWithItsMap) {
    Maps(5);
    WriteRecords("// comment\n" + Records(3));
    ASSERT_EQ(Load(), 0);
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_EQ(recordPath, dir / RECORD_FILE);
    EXPECT_EQ(CourseTable.courseCount, 3);  // the rest of the archive is not read
    EXPECT_EQ(CourseTable.raceLaps, 3);
    EXPECT_STREQ(CourseTable.coursePrefix, "STD");

    for (int c = 0; c < 3; ++c) {
        const Course& course = CourseTable.courses[c];
        MapShape s;
        // The expected tiles are computed from the course's own index, so a course that was given
        // another member's map fails here.
        s.tileBase = uint16_t(c);
        EXPECT_EQ(course.width, 64);
        EXPECT_EQ(course.height, 64);
        EXPECT_EQ(course.startColumn, 5);
        EXPECT_EQ(course.startRow, 7);
        EXPECT_EQ(course.checkGate, 1);
        EXPECT_EQ(course.gates[3].left, 3);
        EXPECT_EQ(course.gates[3].bottom, 6);
        // Negative directions must come through with their sign, here -5 and -1.
        EXPECT_EQ(course.gates[3].dirX, -5);
        EXPECT_EQ(course.gates[3].dirY, 1);
        EXPECT_EQ(course.gates[4].dirY, -1);
        EXPECT_EQ(course.TileAt(10, 20), ShapeTile(s, 10, 20));
        EXPECT_EQ(course.TileAt(63, 63), ShapeTile(s, 63, 63));
        // Row 64 lies one below the map: the loader adds it and fills it with FILLER_TILE.
        for (int x = 0; x < 64; ++x) EXPECT_EQ(course.TileAt(x, 64), FILLER_TILE);
        EXPECT_EQ(course.timeLimit, 60 + c);
        EXPECT_EQ(course.lapExtension, 10 + c);
        // The second place holds the placeholder NONAME with 999999. It counts as empty, while the
        // first place of course 0, with the tag "**", is a record.
        EXPECT_STREQ(course.lapRanking[1].name, "NONAME");
        EXPECT_EQ(course.lapRanking[1].time, 999999u);
        EXPECT_TRUE(course.lapRanking[1].IsEmpty());
    }
    EXPECT_STREQ(CourseTable.courses[0].lapRanking[0].name, "ACE0");
    EXPECT_EQ(CourseTable.courses[0].lapRanking[0].time, 30000u);
    EXPECT_STREQ(CourseTable.courses[0].lapRanking[0].tag, "**");
    EXPECT_TRUE(CourseTable.courses[1].lapRanking[0].IsEmpty());
}

// The seventeenth block is left out without a message, and the load still returns 0.
TEST_F(CourseLoader, StopsAfterSixteenCourses) {
    Maps(17);
    WriteRecords(Records(17));
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(CourseTable.courseCount, MAX_COURSES);
}

// Calls DecodeMapMember directly. A refused member must leave the Course as it was, with sizes 0
// and no tiles; an accepted one hands over a tile array that the test frees.
TEST_F(CourseLoader, MapMembersAreCheckedBeforeUse) {
    auto withSize = [](char kind, int w, int h) {
        MapShape s;
        s.kind = kind;
        s.width = w;
        s.height = h;
        return s;
    };
    std::vector<uint8_t> shortWordMap = MapMember(withSize('3', 40, 40));
    // One byte short: a 40 x 40 word map needs 40 * 40 * 2 = 3200 bytes after the header and gets
    // 3199.
    shortWordMap.resize(MAP_HEADER_SIZE + 40 * 40 * 2 - 1);
    std::vector<uint8_t> shortByteMap = MapMember(withSize('2', 64, 64));
    // One byte short again: a byte map needs 64 * 64 = 4096 bytes after the header.
    shortByteMap.resize(MAP_HEADER_SIZE + 4095);
    std::vector<uint8_t> badMagic = MapMember(withSize('2', 64, 64));
    badMagic[1] = 'f';
    std::vector<uint8_t> badKind = MapMember(withSize('3', 64, 64));
    badKind[2] = '4';
    MapShape farGate;
    farGate.checkGate = 16;

    // The cases sit on both sides of the limits: word maps pass at widths 32 and 511 and fail at
    // 512, and a height of 31 fails. A byte map's header size is checked but not used: 40 x 300 is
    // read as 64 x 64, yet a width of 20 is refused. The header is 234 bytes long, so the 233 byte
    // member lacks one byte of it.
    struct Case {
        const char* what;
        std::vector<uint8_t> member;
        int result, width, height;
    } cases[] = {
        {"byte map is 64 x 64 whatever its header says", MapMember(withSize('2', 40, 300)), 0, 64, 64},
        {"byte map with a width below 32", MapMember(withSize('2', 20, 64)), -1, 0, 0},
        {"word map of the smallest size", MapMember(withSize('3', 32, 33)), 0, 32, 33},
        {"word map of the largest size", MapMember(withSize('3', 511, 40)), 0, 511, 40},
        {"word map 512 wide", MapMember(withSize('3', 512, 40)), -1, 0, 0},
        {"word map 31 high", MapMember(withSize('3', 40, 31)), -1, 0, 0},
        {"word map shorter than its map", shortWordMap, -1, 0, 0},
        {"byte map shorter than its map", shortByteMap, -1, 0, 0},
        {"shorter than the header", std::vector<uint8_t>(shortByteMap.begin(), shortByteMap.begin() + 233), -1, 0, 0},
        {"wrong magic", badMagic, -1, 0, 0},
        {"wrong map kind", badKind, -1, 0, 0},
        {"check gate outside the gates", MapMember(farGate), -1, 0, 0},
    };
    for (const Case& c : cases) {
        Course course;
        EXPECT_EQ(DecodeMapMember(c.member.data(), c.member.size(), course), c.result) << c.what;
        EXPECT_EQ(course.width, c.width) << c.what;
        EXPECT_EQ(course.height, c.height) << c.what;
        if (c.result == 0) {
            // Built from the expected size and not the member's header, because the byte map with
            // 40 x 300 in its header is laid out as 64 x 64.
            MapShape s = withSize(char(c.member[2]), c.width, c.height);
            EXPECT_EQ(course.TileAt(c.width - 1, c.height - 1), ShapeTile(s, c.width - 1, c.height - 1)) << c.what;
            for (int x = 0; x < c.width; ++x) ASSERT_EQ(course.TileAt(x, c.height), FILLER_TILE) << c.what;
        } else {
            EXPECT_EQ(course.tiles, nullptr) << c.what;
        }
        // Refused members leave a null pointer here, which delete[] accepts.
        delete[] course.tiles;
    }
}

TEST_F(CourseLoader, EncodedMapMembersHoldTheirTilesByKind) {
    // "me2": 64 rows of 64 bytes from offset 234, each the tile code's low
    // byte; "me3": height rows of width 16-bit codes, low byte first.
    struct Case {
        bool byteMap;
        int width, height;
    } cases[] = {{true, 64, 64}, {false, 32, 33}, {false, 70, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.byteMap ? "me2 " : "me3 ") + std::to_string(c.width) + " x " + std::to_string(c.height));
        // The tile array has the extra filler row, height + 1 rows in all; the size check below
        // proves that the encoder leaves that row out.
        std::vector<uint16_t> tiles(size_t(c.width) * size_t(c.height + 1), FILLER_TILE);
        // Gives every code a high byte of 1 to 3 and a varying low byte, so swapped or lost bytes
        // show. At (1, 1) the code is 0x300 + 10 = 0x30A.
        auto code = [](int x, int y) { return uint16_t(0x100 * (1 + (x + y) % 3) + (x * 7 + y * 3) % 256); };
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) tiles[size_t(y) * size_t(c.width) + size_t(x)] = code(x, y);
        Course course;
        course.width = c.width;
        course.height = c.height;
        course.tiles = tiles.data();
        ByteBlock m = EncodeMapMember(course, c.byteMap);
        // The vector owns the tiles and the course only borrowed them for the call, so the pointer
        // is taken back.
        course.tiles = nullptr;
        const int bytes = c.byteMap ? 1 : 2;
        // For 70 x 40 words this is 234 + 70 * 40 * 2 = 5834 bytes, for the byte map 234 + 4096 =
        // 4330.
        ASSERT_EQ(m.size(), MAP_HEADER_SIZE + size_t(c.width) * size_t(c.height) * size_t(bytes));
        EXPECT_EQ(std::string(m.begin(), m.begin() + 3), c.byteMap ? "me2" : "me3");
        // Mismatches are counted and checked once, so a wrong layout gives one failure and not
        // thousands.
        int bad = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // In the 70 wide word map, tile (1, 1) is at 234 + (70 + 1) * 2 = 376: byte 376
                // holds 0x0A and byte 377 holds 0x03.
                const size_t at = MAP_HEADER_SIZE + (size_t(y) * size_t(c.width) + size_t(x)) * size_t(bytes);
                bad += m[at] != (code(x, y) & 0xFF);
                if (!c.byteMap) bad += m[at + 1] != (code(x, y) >> 8);
            }
        EXPECT_EQ(bad, 0);
    }
}

// Every fault shows its fixed text, then the file at fault and, for a course
// block or its map, the round.
TEST_F(CourseLoader, FaultyCourseDataShowsItsMessage) {
    MapShape narrow;
    narrow.width = 20;
    std::vector<uint8_t> cut = MapMember(MapShape{});
    // 1000 bytes hold the whole header but only 766 bytes of tiles, so the member fails on its map
    // and not on its header.
    cut.resize(1000);
    const std::string records = dir / RECORD_FILE, archive = dir / ARCHIVE_FILE;
    // The message depends on where the fault lies: the archive's maps, the head of the records
    // file, or a course block. Several cases put a good first block before the bad one, so that
    // the detail has to name round 2.
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> members;
        std::string records;
        int message;
        std::string detail;
    } cases[] = {
        {"a block with no member left", {MapMember({}), MapMember({})}, Records(3), IDS_COURSE_DATA_BAD,
         archive + "\nround 3"},
        {"a map too narrow", {MapMember({}), MapMember(narrow)}, Records(2), IDS_COURSE_DATA_BAD,
         archive + "\nround 2"},
        {"a member shorter than its map", {cut}, Records(1), IDS_COURSE_DATA_BAD, archive + "\nround 1"},
        {"line 1 without laps", {MapMember({})}, Records(1, "0010\nSTD\n"), IDS_COURSE_LOAD_FAILED, records},
        {"11 laps", {MapMember({})}, Records(1, "0010,11\nSTD\n"), IDS_COURSE_LOAD_FAILED, records},
        {"negative laps", {MapMember({})}, Records(1, "0010,-1\nSTD\n"), IDS_COURSE_LOAD_FAILED, records},
        {"prefix of 17", {MapMember({})}, Records(1, "0010,3\nABCDEFGHIJKLMNOPQ\n"), IDS_PREFIX_TOO_LONG, records},
        {"field of 32 in a ranking line", {MapMember({}), MapMember({})},
         Records(1) + "1,2\n" + std::string(32, 'N') + ",5,-\n", IDS_COURSE_DEF_BAD, records + "\nround 2"},
        {"field of 32 in a time line", {MapMember({}), MapMember({})},
         Records(1) + "1," + std::string(32, '9') + "\n", IDS_COURSE_DEF_BAD, records + "\nround 2"},
        {"no course block", {MapMember({})}, Records(0) + "// nothing\n", IDS_COURSE_DEF_BAD,
         records + "\nno course is listed"},
    };
    for (const Case& c : cases) {
        // An earlier case may have loaded courses before it failed, so the table and the log are
        // emptied for each case.
        SetUp();
        messages.Clear();
        Archive(c.members);
        WriteRecords(c.records);
        EXPECT_EQ(Load(), -1) << c.what;
        // Comparing the whole list also proves that a fault is reported once, with no second
        // message after it.
        EXPECT_EQ(messages.ids, std::vector<int>{c.message}) << c.what;
        EXPECT_EQ(messages.texts,
                  std::vector<std::string>{std::string(LoadStringResource(c.message)) + "\n" + c.detail})
            << c.what;
    }

    // The archive missing: 16000, naming the archive.
    SetUp();
    messages.Clear();
    // The loop above left its last archive in the folder, so it has to be removed here.
    std::filesystem::remove(dir / ARCHIVE_FILE);
    WriteRecords(Records(1));
    EXPECT_EQ(Load(), -1);
    EXPECT_EQ(messages.ids, std::vector<int>{IDS_COURSE_LOAD_FAILED});
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{std::string(LoadStringResource(IDS_COURSE_LOAD_FAILED)) + "\n" + archive});
}

// The highest values that pass, 10 laps and a prefix of 16 characters; the test above shows that
// 11 and 17 are refused.
TEST_F(CourseLoader, AcceptsTheLimitsOfLapsAndPrefix) {
    Maps(1);
    WriteRecords(Records(1, "0010,10\nABCDEFGHIJKLMNOP\n"));
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(CourseTable.raceLaps, 10);
    EXPECT_STREQ(CourseTable.coursePrefix, "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(messages.ids.empty());
}

TEST_F(CourseLoader, UpgradesAnOldFormatFile) {
    Maps(2);
    // Version 0009 is below 0010, and the second argument of CourseBlock writes the blocks in the
    // old layout.
    std::string old = "0009,3\nSTD\n" + CourseBlock(0, true) + CourseBlock(1, true);
    WriteRecords(old);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(CourseTable.courseCount, 2);
    EXPECT_EQ(CourseTable.courses[1].timeLimit, 61);
    EXPECT_STREQ(CourseTable.courses[0].lapRanking[0].name, "ACE0");
    // Written back at once in the current layout, the file as it was kept beside it.
    EXPECT_EQ(ReadText(dir / RECORD_FILE), Records(2));
    EXPECT_EQ(ReadText(dir / "RECORD.DAT.old"), old);

    // A later upgrade never overwrites the kept file.
    std::string second = "0008,3\nSTD\n" + CourseBlock(1, true) + CourseBlock(0, true);
    WriteRecords(second);
    ASSERT_EQ(Load(), 0);
    // The second file has its blocks swapped, so a limit of 61 in the first course proves that
    // this file was read and not the earlier one.
    EXPECT_EQ(CourseTable.courses[0].timeLimit, 61);
    EXPECT_EQ(ReadText(dir / "RECORD.DAT.old"), old);
    // Two names and no more: neither a second kept copy nor a temporary file stays behind.
    EXPECT_EQ(FilesIn(dir.path), (std::vector<std::string>{"RECORD.DAT", "RECORD.DAT.old"}));
    EXPECT_TRUE(messages.ids.empty());
}

TEST_F(CourseLoader, UpgradeWaitsWhenTheOldFileCannotBeKept) {
    Maps(1);
    std::string old = "0009,3\nSTD\n" + CourseBlock(0, true);
    WriteRecords(old);
    // A folder in the way of the kept copy: the file is read but not rewritten.
    std::filesystem::create_directories(dir / "RECORD.DAT.old/x");
    // The load still succeeds. Only the rewrite is put off, since it would destroy the one copy of
    // the old file; the entry x keeps the folder from being removed as an empty one.
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(CourseTable.courses[0].timeLimit, 60);
    EXPECT_EQ(ReadText(dir / RECORD_FILE), old);
}

// Read as plain numbers these heads would give 0 or -10, below 10 like a real old version, so the
// loader has to refuse the field by its form.
TEST_F(CourseLoader, ADamagedVersionFieldIsNotAnOldFormat) {
    Maps(2);
    // One character of "0010" damaged, or the field lost: every record would
    // be read with the old layout and lost in the upgrade.
    for (std::string head : {"O010,3\nSTD\n", "#010,3\nSTD\n", " ,3\nSTD\n", ",3\nSTD\n", "-010,3\nSTD\n"}) {
        SetUp();
        messages.ids.clear();
        std::string text = Records(2, head);
        WriteRecords(text);
        EXPECT_EQ(Load(), -1) << head;
        EXPECT_EQ(messages.ids, std::vector<int>{IDS_COURSE_DEF_BAD}) << head;
        // The refused file must stay byte for byte as it was, with no kept copy beside it, so that
        // it can still be repaired.
        EXPECT_EQ(ReadText(dir / RECORD_FILE), text) << head;
        EXPECT_EQ(FilesIn(dir.path), std::vector<std::string>{"RECORD.DAT"}) << head;
    }
    // A version that starts with a digit still reads.
    SetUp();
    // "10" without its leading zeros equals 0010, so the file counts as current and no upgrade
    // leaves an old copy.
    WriteRecords(Records(2, "10,3\nSTD\n"));
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(CourseTable.courseCount, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "RECORD.DAT.old"));
}

TEST_F(CourseLoader, CreatesTheRecordsFileFromItsTemplate) {
    Maps(2);
    // The comment line with a single slash and a CR LF ending shows that the template is copied as
    // bytes and not parsed and written anew.
    std::string text = "/ template\r\n" + Records(2);
    WriteText(dir / "data/RECORD.DA_", text);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(CourseTable.courseCount, 2);
    EXPECT_EQ(ReadText(dir / RECORD_FILE), text);  // a copy, unchanged

    // Both files have to go: with the records file still there, the template would not be needed.
    std::filesystem::remove(dir / RECORD_FILE);
    std::filesystem::remove(dir / "data/RECORD.DA_");
    EXPECT_EQ(Load(), -1);
    EXPECT_EQ(messages.ids, std::vector<int>{IDS_RECORD_TEMPLATE_MISSING});
    // The fixed text ends in its own line break; the template's path follows.
    EXPECT_EQ(messages.texts.back(),
              std::string(LoadStringResource(IDS_RECORD_TEMPLATE_MISSING)) + (dir / "data/RECORD.DA_"));
}

TEST_F(CourseLoader, AddCoursesAppendsTheBonusBlocks) {
    std::string bonus = CourseBlock(10) + CourseBlock(11);
    // Sixteen maps put the bonus text in member 17; the two new courses then use the maps of
    // members 11 and 12.
    Maps(16, Bytes(bonus));
    WriteRecords(Records(10));
    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(CourseTable.courseCount, 10);
    // The rankings in memory are saved before the blocks are appended.
    CourseTable.courses[9].totalRanking[0].time = 123456;
    std::strcpy(CourseTable.courses[9].totalRanking[0].tag, "**");

    // AddCourses returns 1 for success and 0 for failure, unlike LoadCourses with 0 and -1.
    EXPECT_EQ(AddCourses(), 1);
    EXPECT_TRUE(messages.ids.empty());
    ASSERT_EQ(CourseTable.courseCount, 12);
    EXPECT_EQ(CourseTable.courses[9].totalRanking[0].time, 123456u);
    // Block 11 has the limit 60 + 11 = 71, so both bonus blocks were read and in their order.
    EXPECT_EQ(CourseTable.courses[11].timeLimit, 71);
    EXPECT_EQ(CourseTable.courses[11].TileAt(0, 0), 11);  // member 12 holds course 12's map
    std::string file = ReadText(dir / RECORD_FILE);
    EXPECT_EQ(file.substr(file.size() - bonus.size()), bonus);

    // No member 17: 16000 and nothing appended.
    Maps(16);
    std::string before = ReadText(dir / RECORD_FILE);
    EXPECT_EQ(AddCourses(), 0);
    EXPECT_EQ(messages.ids, std::vector<int>{IDS_COURSE_LOAD_FAILED});
    EXPECT_EQ(messages.texts.back(),
              std::string(LoadStringResource(IDS_COURSE_LOAD_FAILED)) + "\n" + (dir / ARCHIVE_FILE) + "\nmember 17");
    EXPECT_EQ(ReadText(dir / RECORD_FILE), before);
}

TEST_F(CourseLoader, AddCoursesWritesTheWholeFileOrNothing) {
    std::string bonus = CourseBlock(10) + CourseBlock(11);
    Maps(16, Bytes(bonus));
    WriteRecords(Records(10));
    ASSERT_EQ(Load(), 0);
    std::string before = ReadText(dir / RECORD_FILE);
    // Copies the tile pointer, not the tiles. The same pointer after the failed add shows that the
    // course was neither freed nor loaded again.
    const Course saved = CourseTable.courses[9];

    {
        // The disk fills up halfway through the bonus blocks.
        FileSizeLimit limit(before.size() + bonus.size() / 2);
        EXPECT_EQ(AddCourses(), 0);
    }
    EXPECT_EQ(messages.ids, std::vector<int>{IDS_ADD_COURSES_FAILED});
    EXPECT_EQ(ReadText(dir / RECORD_FILE), before);
    EXPECT_EQ(FilesIn(dir.path), std::vector<std::string>{"RECORD.DAT"});  // no temporary file left
    EXPECT_EQ(CourseTable.courseCount, 10);
    EXPECT_EQ(CourseTable.courses[9].timeLimit, saved.timeLimit);
    EXPECT_EQ(CourseTable.courses[9].tiles, saved.tiles);

    // With room on the disk the same add succeeds in full.
    messages.ids.clear();
    // The limit ended with the block above. The rankings have not changed since the load, so the
    // new file is exactly the old text followed by the bonus blocks.
    EXPECT_EQ(AddCourses(), 1);
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_EQ(CourseTable.courseCount, 12);
    EXPECT_EQ(ReadText(dir / RECORD_FILE), before + bonus);
}

TEST_F(CourseLoader, PathsComeFromTheProgramFolder) {
    WriteText(dir / "cddalist.def", "");
    EXPECT_EQ(InstallFileExists("cddalist.def"), 1);
    EXPECT_EQ(InstallFileExists("kvrw_cd.def"), 0);

    // The slash at the end must be dropped, as paths are built by adding one.
    SetupPaths(dir.path + "/");
    EXPECT_EQ(installDir, dir.path);
    EXPECT_EQ(recordDir, dir.path);

    SetupPaths();
    // Without an argument the folder is that of the running program, which Linux gives through
    // /proc/self/exe. The part before the last slash is compared, so /a/b/test gives /a/b.
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(installDir, exe.substr(0, exe.find_last_of('/')));
    EXPECT_EQ(recordDir, installDir);
}
