// Rules of the course data worked out by hand: the encoder's order between
// equal counts, ranking lines that lack fields, and a new time entering a
// ranking at every place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "course/Archive.h"
#include "course/CourseLoader.h"
#include "course/Records.h"
#include "CourseTestUtil.h"

using namespace coursetest;

TEST(HuffmanTies, EqualCountsKeepTheLeftChildAndStopTheSift) {
    // "aabc": counts a 2, b 1, c 1; heap a, b, c. Building it sifts a down:
    // of the equal children b and c the left one (b) wins, so b comes on top
    // and a goes to position 2: b, a, c. The first removal takes b and moves
    // c up; c against a (2) stays, so j = c: node 256 = (b, c), count 2. It
    // ties with a and stays on top (equal counts stop the sift), so the next
    // removal takes 256 and j = a: node 257 = (256, a). Codes b 00, c 01, a 1.
    // Tree bits 1 1 0'b' 0'c' 0'a', data 1 1 00 01: CC 46 33 0E 20.
    //
    // "abcd": four equal counts, heap a, b, c, d. Removing a moves d up and
    // d stays (ties stop): 256 = (a, d), count 2, sifted below b: b, 256, c.
    // Removing b moves c up, c (1) stays above 256 (2): 257 = (b, c). Then
    // 258 = (257, 256). Codes b 00, c 01, a 10, d 11; tree bits
    // 1 1 0'b' 0'c' 1 0'a' 0'd', data 10 00 01 11: CC 46 39 84 C9 0E.
    //
    // "aaabbcd": counts a 3, b 2, c 1, d 1; heap a, b, c, d. Building sifts
    // position 2 first (b below d: a, d, c, b), then position 1 (a down
    // past d and b: d, b, c, a). Removing d moves a up, a sinks below c
    // (c, b, a): 256 = (d, c), count 2, stays on top of b (2). Removing 256:
    // 257 = (256, b), count 4, sinks below a. Removing a: 258 = (a, 257).
    // Codes a 0, d 100, c 101, b 11; tree bits 1 0'a' 1 1 0'd' 0'c' 0'b',
    // data 0 0 0 11 11 101 100: 98 73 21 8C C4 3E C0.
    struct Case {
        std::string input;
        std::vector<uint8_t> member;
    } cases[] = {
        {"aabc", {0x05, 0, 0, 0, 0x04, 0, 0, 0, 0xCC, 0x46, 0x33, 0x0E, 0x20}},
        {"abcd", {0x06, 0, 0, 0, 0x04, 0, 0, 0, 0xCC, 0x46, 0x39, 0x84, 0xC9, 0x0E}},
        {"aaabbcd", {0x07, 0, 0, 0, 0x07, 0, 0, 0, 0x98, 0x73, 0x21, 0x8C, 0xC4, 0x3E, 0xC0}},
    };
    for (const Case& c : cases) {
        std::optional<ByteBlock> m = HuffmanEncode(reinterpret_cast<const uint8_t*>(c.input.data()),
                                                   uint32_t(c.input.size()));
        ASSERT_TRUE(m) << c.input;
        EXPECT_EQ(*m, c.member) << c.input;
        std::optional<ByteBlock> back = HuffmanDecode(c.member.data(), c.member.size());
        ASSERT_TRUE(back) << c.input;
        EXPECT_EQ(*back, Bytes(c.input));
    }
}

namespace {

class RankingLines : public ::testing::Test {
protected:
    ScratchDir dir;
    MessageLog messages;
    void SetUp() override {
        FreeCourses();
        CourseTable = CourseTableType{};
        MapShape s;
        WriteArchive(dir / ARCHIVE_FILE, {MapMember(s), MapMember(s)});
    }
    void TearDown() override { FreeCourses(); }
};

}  // namespace

TEST_F(RankingLines, MissingFieldsReadAsEmptyZeroOrTheEmptyTag) {
    // Course 1: a time line without the extension, and ranking lines that
    // stop early or leave a field out. A ranking line with an empty first
    // field does not end the list: only a course block's first line does.
    const std::string records =
        "0010,3\nSTD\n"
        "75\n"
        "ABC,45000\n"    // no tag: "-"
        "XYZ\n"          // no time, no tag
        ",50000,**\n"    // no name
        "DEF,,**\n"      // no time
        "GHI,47000,**\n"
        "JKL,-5\n"       // a negative time is held as an unsigned value
        "MNO,1x2,TG\n"   // leading digits count
        "PQR,abc,T\n"    // not a number: 0
        "STU,99\n"
        "VWX,100,-\n"
        "\n"
        "80,9\n"
        "A,1,-\nB,2,-\nC,3,-\nD,4,-\nE,5,-\nF,6,-\nG,7,-\nH,8,-\nI,9,-\nJ,10,-\n";
    WriteText(dir / RECORD_FILE, records);
    ASSERT_EQ(LoadCourses(RECORD_FILE), 0);
    EXPECT_TRUE(messages.ids.empty());
    ASSERT_EQ(CourseTable.courseCount, 2) << "the block after the short lines is read too";

    const Course& c = CourseTable.courses[0];
    EXPECT_EQ(c.timeLimit, 75);
    EXPECT_EQ(c.lapExtension, 0);
    struct Want {
        const char* name;
        uint32_t time;
        const char* tag;
    };
    const Want lap[RANK_PLACES] = {
        {"ABC", 45000, "-"}, {"XYZ", 0, "-"}, {"", 50000, "**"}, {"DEF", 0, "**"}, {"GHI", 47000, "**"}};
    const Want total[RANK_PLACES] = {{"JKL", 0xFFFFFFFBu, "-"},
                                     {"MNO", 1, "TG"},
                                     {"PQR", 0, "T"},
                                     {"STU", 99, "-"},
                                     {"VWX", 100, "-"}};
    for (int i = 0; i < RANK_PLACES; ++i) {
        EXPECT_STREQ(c.lapRanking[i].name, lap[i].name) << i;
        EXPECT_EQ(c.lapRanking[i].time, lap[i].time) << i;
        EXPECT_STREQ(c.lapRanking[i].tag, lap[i].tag) << i;
        EXPECT_STREQ(c.totalRanking[i].name, total[i].name) << i;
        EXPECT_EQ(c.totalRanking[i].time, total[i].time) << i;
        EXPECT_STREQ(c.totalRanking[i].tag, total[i].tag) << i;
    }
    // An entry whose tag was left out counts as empty; "**" or any other tag
    // is a record.
    EXPECT_TRUE(c.lapRanking[0].IsEmpty());
    EXPECT_FALSE(c.lapRanking[2].IsEmpty());
    EXPECT_FALSE(c.totalRanking[1].IsEmpty());

    const Course& d = CourseTable.courses[1];
    EXPECT_EQ(d.timeLimit, 80);
    EXPECT_EQ(d.lapExtension, 9);
    EXPECT_STREQ(d.totalRanking[4].name, "J");
    EXPECT_EQ(d.totalRanking[4].time, 10u);
}

TEST(RankingInsert, ANewTimeAtEveryPlace) {
    const uint32_t stored[RANK_PLACES] = {50000, 60000, 70000, 80000, 90000};
    const char* names[RANK_PLACES] = {"AAA", "BBB", "CCC", "DDD", "EEE"};
    const char* tags[RANK_PLACES] = {"**", "T1", "-", "T3", "T4"};
    struct Case {
        uint32_t time;
        int place;  // worked out by hand: the first stored time that is greater
    } cases[] = {
        {1, 0},     {49999, 0}, {50000, 1}, {50001, 1}, {60000, 2}, {65000, 2}, {69999, 2},
        {70000, 3}, {79999, 3}, {80000, 4}, {89999, 4}, {90000, -1}, {95000, -1}, {0xFFFFFFFFu, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        RankEntry ranking[RANK_PLACES];
        for (int i = 0; i < RANK_PLACES; ++i) {
            ranking[i].time = stored[i];
            std::strcpy(ranking[i].name, names[i]);
            std::strcpy(ranking[i].tag, tags[i]);
        }
        ASSERT_EQ(RankPosition(ranking, c.time), c.place);
        if (c.place < 0) continue;
        InsertRecord(ranking, c.place, c.time);
        // Expected: the stored list with the new time put in at its place,
        // cut back to five; the new entry keeps the name that stood there.
        struct Entry {
            uint32_t time;
            std::string name, tag;
        };
        std::vector<Entry> want;
        for (int i = 0; i < RANK_PLACES; ++i) want.push_back({stored[i], names[i], tags[i]});
        want.insert(want.begin() + c.place, Entry{c.time, names[c.place], "**"});
        want.resize(RANK_PLACES);
        for (int i = 0; i < RANK_PLACES; ++i) {
            EXPECT_EQ(ranking[i].time, want[i].time) << "place " << i;
            EXPECT_EQ(ranking[i].name, want[i].name) << "place " << i;
            EXPECT_EQ(ranking[i].tag, want[i].tag) << "place " << i;
        }
    }
}
