/*
 * Checks the records file from single lines up to whole saves. The first tests take the line
 * reader, the number conversion and the ranking functions alone; the later ones pass a complete
 * file through LoadCourses and SaveRecords and watch what happens to it on disk. The file tests
 * share the global CourseTable and recordPath, so each of them clears the table before it fills
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "course/Records.h"
#include "CourseTestUtil.h"

using namespace coursetest;

namespace {

struct Read {
    int result;
    std::vector<std::string> fields;
};

// Every ReadRecordLine result of text until it gives 0 or an error.
std::vector<Read> ReadAll(const std::string& text) {
    std::vector<Read> out;
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    // fmemopen may refuse a buffer of size zero, so empty text gets a one-byte buffer instead;
    // mode w+ starts it at length zero and the first read meets the end of the file.
    if (text.empty()) f = fmemopen(nullptr, 1, "w+");
    RecordFields fields;
    for (;;) {
        int r = ReadRecordLine(f, fields);
        // The same fields array goes into every call, so the empty strings expected after a longer
        // line show that the reader clears old text.
        out.push_back({r, {fields[0], fields[1], fields[2], fields[3]}});
        if (r <= 0) break;
    }
    std::fclose(f);
    return out;
}

}  // namespace

TEST(Records, LineReaderSplitsSkipsAndRefuses) {
    std::string longField(40, 'N');
    std::string pieces;  // 150 characters: the reader takes 132 of them, then the rest
    for (int i = 0; i < 30; ++i) pieces += "abcd,";
    // The result counts all fields of a line, but just the first four are kept, so "a,b,c,d,e,f"
    // gives 6. A field holds at most 31 characters after blanks are dropped; one more gives -1. In
    // the long line, 132 characters are 26 whole pieces and "ab", which makes 27 fields; the other
    // 18 start with "cd" and end in a comma, whose empty last field brings the count to 5.
    struct Case {
        std::string text;
        std::vector<Read> reads;
    } cases[] = {
        {"  a b ,1 2\n", {{2, {"ab", "12", "", ""}}, {0, {"", "", "", ""}}}},
        {"/skip,1\n /kept,2\n", {{2, {"/kept", "2", "", ""}}, {0, {"", "", "", ""}}}},
        {"\r\n\n\t,5\r\n", {{2, {"", "5", "", ""}}, {0, {"", "", "", ""}}}},
        {"x\t,\t9\r\nlast", {{2, {"x", "9", "", ""}}, {1, {"last", "", "", ""}}, {0, {"", "", "", ""}}}},
        {"data\n// one\n// two\n", {{1, {"data", "", "", ""}}, {0, {"", "", "", ""}}}},
        {longField + ",5,-\n", {{-1, {"", "", "", ""}}}},
        {"aa," + std::string(32, 'b') + ",cc\n", {{-1, {"aa", "", "", ""}}}},
        {std::string(31, 'c') + ",1\n", {{2, {std::string(31, 'c'), "1", "", ""}}, {0, {"", "", "", ""}}}},
        {"a,b,c,d,e,f\n", {{6, {"a", "b", "c", "d"}}, {0, {"", "", "", ""}}}},
        {pieces + "\n", {{27, {"abcd", "abcd", "abcd", "abcd"}}, {5, {"cd", "abcd", "abcd", "abcd"}}, {0, {"", "", "", ""}}}},
        {"", {{0, {"", "", "", ""}}}},
    };
    for (const Case& c : cases) {
        std::vector<Read> got = ReadAll(c.text);
        ASSERT_EQ(got.size(), c.reads.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].result, c.reads[i].result) << c.text << " read " << i;
            EXPECT_EQ(got[i].fields, c.reads[i].fields) << c.text << " read " << i;
        }
    }
}

// Leading digits count and text without any gives 0. 4294967295 comes back as -1, the same 32
// bits, so large unsigned times survive being written as signed numbers.
TEST(Records, FieldValues) {
    struct Case {
        const char* field;
        int value;
    } cases[] = {{"", 0}, {"abc", 0}, {"12abc", 12}, {"-7", -7}, {"0010", 10}, {"-1", -1}, {"4294967295", -1}};
    for (const Case& c : cases) EXPECT_EQ(RecordFieldValue(c.field), c.value) << c.field;
}

TEST(Records, RankingRules) {
    RankEntry ranking[RANK_PLACES];
    const uint32_t times[] = {50000, 60000, 70000, 80000, 90000};
    for (int i = 0; i < RANK_PLACES; ++i) {
        ranking[i].time = times[i];
        std::snprintf(ranking[i].name, sizeof ranking[i].name, "P%d", i);
    }
    EXPECT_EQ(RankPosition(ranking, 50000), 1);  // equal ranks below
    EXPECT_EQ(RankPosition(ranking, 49999), 0);
    EXPECT_EQ(RankPosition(ranking, 95000), -1);
    EXPECT_EQ(RankPosition(ranking, 90000), -1);

    // 65000 is slower than 50000 and 60000, so it takes index 2. The entries from there on move
    // down one place and 90000 drops out.
    int p = RankPosition(ranking, 65000);
    ASSERT_EQ(p, 2);
    InsertRecord(ranking, p, 65000);
    const uint32_t after[] = {50000, 60000, 65000, 70000, 80000};
    const char* names[] = {"P0", "P1", "P2", "P2", "P3"};
    for (int i = 0; i < RANK_PLACES; ++i) {
        EXPECT_EQ(ranking[i].time, after[i]);
        EXPECT_STREQ(ranking[i].name, names[i]);  // the new entry keeps the old name until entered
    }
    EXPECT_STREQ(ranking[2].tag, "**");
    EXPECT_STREQ(ranking[3].tag, "-");

    // Empty entries take part with their times; times compare unsigned.
    RankEntry empty[RANK_PLACES];
    // Read as signed, 0xFFFFFFFF would be -1 and beat every new time, and the position below would
    // be -1 instead of 0.
    for (RankEntry& e : empty) e.time = 0xFFFFFFFF;
    EXPECT_EQ(RankPosition(empty, 0x7FFFFFFF), 0);
    InsertRecord(empty, 4, 1234);
    EXPECT_EQ(empty[4].time, 1234u);
    EXPECT_STREQ(empty[4].tag, "**");
}

TEST(Records, SavedFileReadsBackToTheSameModel) {
    ScratchDir dir;
    WriteArchive(dir / ARCHIVE_FILE, {MapMember({}), MapMember({})});
    WriteText(dir / RECORD_FILE, "0010,3\nSTD\n" + CourseBlock(0) + CourseBlock(1));
    // The old courses are freed first, since the blank table assigned next no longer holds their
    // tile pointers.
    FreeCourses();
    CourseTable = CourseTableType{};
    ASSERT_EQ(LoadCourses(RECORD_FILE), 0);

    Course& c = CourseTable.courses[1];
    c.lapRanking[0].time = 0xFFFFFFFF;  // written as -1, read back as the same bits
    c.totalRanking[4].time = 0x80000000;
    std::strcpy(c.totalRanking[4].name, "LAST-1");
    std::strcpy(c.totalRanking[4].tag, "**");
    c.timeLimit = 95;
    // A snapshot from before the save, because the reload below overwrites CourseTable and the two
    // are then compared.
    CourseTableType saved = CourseTable;
    ASSERT_EQ(SaveRecords(), 0);

    std::string text = ReadText(dir / RECORD_FILE);
    EXPECT_EQ(text.substr(0, 11), "0010,3\nSTD\n");
    // Course 1 was loaded with the limit 61 and the extension 11, and its limit was changed to 95.
    // The lap ranking comes first in a block and the total ranking last, so LAST-1 stands right
    // before the blank line.
    EXPECT_NE(text.find("\n95,11\nNONAME,-1,-\nNONAME,999999,-\n"), std::string::npos);
    EXPECT_NE(text.find("\nLAST-1,-2147483648,**\n\n"), std::string::npos);

    ASSERT_EQ(LoadCourses(RECORD_FILE), 0);
    ASSERT_EQ(CourseTable.courseCount, 2);
    for (int k = 0; k < 2; ++k) {
        const Course& a = saved.courses[k];
        const Course& b = CourseTable.courses[k];
        EXPECT_EQ(a.timeLimit, b.timeLimit);
        EXPECT_EQ(a.lapExtension, b.lapExtension);
        for (int i = 0; i < RANK_PLACES; ++i) {
            for (auto [x, y] : {std::pair{&a.lapRanking[i], &b.lapRanking[i]}, std::pair{&a.totalRanking[i], &b.totalRanking[i]}}) {
                EXPECT_STREQ(x->name, y->name);
                EXPECT_EQ(x->time, y->time);
                EXPECT_STREQ(x->tag, y->tag);
            }
        }
    }
    for (Course& k : saved.courses) k.tiles = nullptr;  // owned by CourseTable
    FreeCourses();
}

TEST(Records, SaveReplacesTheFileWholeOrNotAtAll) {
    ScratchDir dir;
    FreeCourses();
    CourseTable = CourseTableType{};
    CourseTable.courseCount = 16;
    CourseTable.raceLaps = 3;
    std::strcpy(CourseTable.coursePrefix, "STD");
    recordPath = dir / RECORD_FILE;
    const std::string old = "0010,3\nOLD\n";
    WriteText(recordPath, old);
    // A second name for the old file's data: a save that wrote into the file itself would change
    // what old-link shows, while a rename leaves it alone.
    std::filesystem::create_hard_link(recordPath, dir / "old-link");

    {
        // A disk that fills up during the save: the old file stays whole.
        FileSizeLimit limit(200);
        EXPECT_EQ(SaveRecords(), -1);
    }
    EXPECT_EQ(ReadText(recordPath), old);

    ASSERT_EQ(SaveRecords(), 0);
    std::string text = ReadText(recordPath);
    EXPECT_EQ(text.substr(0, 11), "0010,3\nSTD\n");
    // Two header lines, then 12 for each of the 16 courses: the limits, five lap and five total
    // places and a blank line, 194 in all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 16 * 12);
    // The new file was renamed into place; the old one was never rewritten.
    EXPECT_EQ(ReadText(dir / "old-link"), old);
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    // The records file and old-link; data is a folder and does not count.
    EXPECT_EQ(files, 2);

    recordPath = dir / "missing-folder/sub/RECORD.DAT";
    EXPECT_EQ(SaveRecords(), -1);
}
