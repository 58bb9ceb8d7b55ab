/*
 * Checks the rules behind the results, name entry and ending screens without a window or clock:
 * each test passes plain values or a small state struct to a function and compares what comes
 * back. Some of the state is global, namely the course table, the name buffer and its fresh flag,
 * so tests set what they need before calling. The name entry tests also feed one state through a
 * run of inputs, which makes the order of their lines matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "course/CourseModel.h"
#include "input/Input.h"
#include "screens/NameEntry.h"
#include "screens/RankingTable.h"
#include "screens/ReplayMenu.h"
#include "screens/Results.h"
#include "screens/Ending.h"

// Names are right-aligned in five columns and cut to five, then two spaces and
// minutes:seconds:milliseconds, so 61234 gives 01:01:234. For the largest time only the seven
// characters before the digits are compared.
TEST(RankingTable, RowsFormatNamesAndTimes) {
    EXPECT_EQ(FormatRankRow("AB", 61234), "   AB  01:01:234");
    EXPECT_EQ(FormatRankRow("LONGNAME", 5), "LONGN  00:00:005");
    EXPECT_EQ(FormatRankRow("", 0xFFFFFFFFu).substr(0, 7), "       ");
}

TEST(Results, BestLapTotalAndTheLastCourse) {
    // The fourth value lies beyond the count of 3 passed below; reading it would make the best lap
    // 1 and the total 90001.
    const uint32_t laps[] = {30000, 29000, 31000, 1};
    EXPECT_EQ(BestLapTime(laps, 3), 29000u);
    EXPECT_EQ(TotalTime(laps, 3), 90000u);
    CourseTable.courseCount = 3;
    // A first-place tag of "-" marks a course as uncleared, and "**" here stands for a cleared
    // one. Course 1 counts as the last only while no other course has "-".
    for (int c = 0; c < 3; ++c) std::strcpy(CourseTable.courses[c].totalRanking[0].tag, "**");
    std::strcpy(CourseTable.courses[1].totalRanking[0].tag, "-");
    EXPECT_TRUE(ClearsLastCourse(1));
    EXPECT_FALSE(ClearsLastCourse(0));
    std::strcpy(CourseTable.courses[2].totalRanking[0].tag, "-");
    EXPECT_FALSE(ClearsLastCourse(1)) << "two courses still uncleared";
    CourseTable.courseCount = 0;
}

TEST(Results, BrowseInputActsOnSingleValuesOnly) {
    struct Case {
        int view, p;
        uint8_t input;
        int course, viewAfter;
        bool leave, restart;
    };
    // Every row starts on course 2 of 4. The first two rows pin the boundary for leaving: button 2
    // is ignored at 115 and accepted at 116. Two buttons together match no single value, and a
    // view change that is already at its end does not restart.
    const Case cases[] = {
        {0, 115, INPUT_BUTTON2, 2, 0, false, false},  // still growing
        {0, 116, INPUT_BUTTON2, 2, 0, true, false},
        {0, 116, INPUT_BUTTON1, 2, 0, true, false},
        {0, 116, INPUT_ENTER, 2, 0, true, false},
        {0, 116, INPUT_BUTTON1 | INPUT_BUTTON2, 2, 0, false, false},
        {0, 50, INPUT_DOWN, 3, 0, false, true},
        {0, 50, INPUT_UP, 1, 0, false, true},
        {0, 50, INPUT_RIGHT, 2, 1, false, true},
        {1, 50, INPUT_RIGHT, 2, 1, false, false},
        {1, 50, INPUT_LEFT, 2, 0, false, true},
        {0, 50, INPUT_LEFT, 2, 0, false, false},
    };
    for (const Case& c : cases) {
        // A new state for each row, so a leave or restart flag cannot carry over from the row
        // before.
        BrowseState s;
        s.course = 2;
        s.view = c.view;
        s.p = c.p;
        ApplyBrowseInput(s, c.input, 4);
        EXPECT_EQ(s.course, c.course) << int(c.input);
        EXPECT_EQ(s.view, c.viewAfter) << int(c.input);
        EXPECT_EQ(s.leave, c.leave) << int(c.input) << " at " << c.p;
        EXPECT_EQ(s.restart, c.restart) << int(c.input);
        if (c.restart) {
            EXPECT_EQ(s.p, -2);
        }
    }
    // With four courses, down from 3 wraps to 0 and up from 0 wraps back to 3.
    BrowseState wrap;
    wrap.course = 3;
    ApplyBrowseInput(wrap, INPUT_DOWN, 4);
    EXPECT_EQ(wrap.course, 0);
    ApplyBrowseInput(wrap, INPUT_UP, 4);
    EXPECT_EQ(wrap.course, 3);
}

namespace {

void ResetName() {
    // Six bytes: five spaces and the terminating zero.
    std::memcpy(nameBuffer, "     ", 6);
    nameFresh = 1;
}

std::string Apply(NameEntryState& s, const std::vector<uint8_t>& inputs) {
    // The typed character is 0 here, so only the stick and button bits act.
    for (uint8_t in : inputs) ApplyNameInput(s, 0, in);
    return nameBuffer;
}

}  // namespace

TEST(NameEntry, StickTypingAndBackspace) {
    ResetName();
    NameEntryState s = StartNameEntry();
    EXPECT_EQ(Apply(s, {INPUT_UP}), "Z    ");
    EXPECT_EQ(Apply(s, {INPUT_DOWN, INPUT_DOWN}), "-    ");  // Z -> space -> "-"
    EXPECT_EQ(Apply(s, {INPUT_BUTTON2}), "--   ") << "a fresh name carries the letter on";
    EXPECT_EQ(s.k, 1);
    EXPECT_EQ(Apply(s, {INPUT_LEFT, INPUT_LEFT}), "--   ");
    EXPECT_EQ(s.k, 4) << "left from 0 wraps to 4";
    EXPECT_EQ(Apply(s, {INPUT_RIGHT}), "--   ");
    EXPECT_EQ(s.k, 0);
    EXPECT_EQ(Apply(s, {INPUT_UP | INPUT_DOWN}), "--   ") << "two bits do nothing";

    ResetName();
    s = StartNameEntry();
    // Typed characters go in the second argument, with no stick input. Five letters fill the name.
    for (char c : std::string("KAVRO")) ApplyNameInput(s, uint8_t(c), 0);
    EXPECT_STREQ(nameBuffer, "KAVRO");
    EXPECT_EQ(s.k, 4);
    ApplyNameInput(s, '9', 0);
    EXPECT_STREQ(nameBuffer, "KAVR9") << "typing at the last place stays there";
    EXPECT_EQ(s.a, AlphabetIndex('9'));
    // Backspace removes the character before the current place and closes the gap: "KAVR9" loses
    // its A and a space comes in at the end.
    s.k = 2;
    EXPECT_EQ(Apply(s, {INPUT_BACKSPACE}), "KVR9 ");
    EXPECT_EQ(s.k, 1);
    EXPECT_EQ(s.a, AlphabetIndex('V'));
    s.k = 0;
    EXPECT_EQ(Apply(s, {INPUT_BACKSPACE}), "KVR9 ") << "nothing before the first place";
    // Enter finishes from the first place too, while button 2 finishes at the last place and
    // elsewhere moves on, as above.
    EXPECT_TRUE(ApplyNameInput(s, 0, INPUT_ENTER));
    s.k = 4;
    EXPECT_TRUE(ApplyNameInput(s, 0, INPUT_BUTTON2));
    FinishNameEntry();
    EXPECT_EQ(nameFresh, 0);
}

TEST(NameEntry, BackspaceFromTheKeyStateActsOncePerPress) {
    // Frame by frame: what GetInput gave, the window's key bits, and what the
    // entry acts on. Without a joystick Backspace is only in the key bits.
    struct Frame {
        uint8_t polled, keyboard, acted;
    };
    const Frame frames[] = {
        {0, 0, 0},
        {0, INPUT_BACKSPACE, INPUT_BACKSPACE},                  // pressed
        {0, INPUT_BACKSPACE, 0},                                // still held (or repeating)
        {0, 0, 0},                                              // let go
        {0, INPUT_BACKSPACE, INPUT_BACKSPACE},                  // pressed again
        {0, 0, 0},
        {INPUT_LEFT, INPUT_BACKSPACE | INPUT_LEFT, INPUT_LEFT},  // with another key: no Backspace
        {0, INPUT_BACKSPACE, 0},                                // held on from the frame before
        {INPUT_BACKSPACE, INPUT_BACKSPACE, INPUT_BACKSPACE},    // a joystick in use: as GetInput gave it
    };
    // Lives outside the loop because each call leaves in it whether Backspace was down, which the
    // next frame needs to tell a press from a hold.
    bool held = false;
    for (size_t i = 0; i < std::size(frames); ++i)
        EXPECT_EQ(NameEntryInput(frames[i].polled, frames[i].keyboard, held), frames[i].acted) << "frame " << i;
}

TEST(NameEntry, AnOldNameIsNotCarriedOn) {
    std::memcpy(nameBuffer, "AB   ", 6);
    nameFresh = 0;
    NameEntryState s = StartNameEntry();
    EXPECT_EQ(s.a, AlphabetIndex('A'));
    // Unlike with a fresh name, moving on leaves the next letters alone: B is not overwritten by
    // A.
    ApplyNameInput(s, 0, INPUT_BUTTON2);
    ApplyNameInput(s, 0, INPUT_BUTTON2);
    EXPECT_STREQ(nameBuffer, "AB   ");
    EXPECT_EQ(s.k, 2);
    ResetName();
    FinishNameEntry();
    EXPECT_EQ(nameFresh, 1) << "an all-space name keeps the name fresh";
}

TEST(Ending, TimingByMusicType) {
    EXPECT_EQ(EndingTimingFor(0).t1Ms, 12600);
    EXPECT_EQ(EndingTimingFor(1).delayMs, 1500);
    EXPECT_EQ(EndingTimingFor(2).pMs, 17200);
    EXPECT_EQ(EndingTimingFor(3).t2Ms, 1000);
}

TEST(Ending, RollLinesAreDrawnOnlyBelowTheTop) {
    // The first text line is record 7 ("#ALL ROUNDS WAS CLEARED"), 7 lines down.
    RollLayout atZero = LayOutRoll(-7 * 28);
    RollLayout atOne = LayOutRoll(-7 * 28 + 1);
    auto hasHeading = [](const RollLayout& l) {
        for (const RollItem& i : l.items)
            if (i.text == "ALL ROUNDS WAS CLEARED") return true;
        return false;
    };
    EXPECT_FALSE(hasHeading(atZero)) << "a line at y = 0 is not drawn";
    EXPECT_TRUE(hasHeading(atOne)) << "a line at y = 1 is";
    RollLayout first = LayOutRoll(340);
    ASSERT_FALSE(first.items.empty());
    EXPECT_EQ(first.items[0].kind, RollItem::Medal);
    EXPECT_EQ(first.items[0].y, 340);
    EXPECT_EQ(LayOutRoll(-100).items[0].kind, RollItem::Medal) << "the medal while part of it shows";
    // An empty layout has no first item to read, so Plain takes its place and the check still
    // holds.
    EXPECT_NE(LayOutRoll(-128).items.empty() ? RollItem::Plain : LayOutRoll(-128).items[0].kind, RollItem::Medal);
}

TEST(Ending, FadeMarkAndEndComeIntoReachOnTime) {
    // pos grows one pixel every 24 ms from the roll's start; rollY = 340 - pos.
    auto firstPos = [](bool wantEnd) {
        // Scans upwards, so the result is the first position that brings the mark into reach; -1
        // fails the comparisons below.
        for (int pos = 0; pos < 5000; ++pos) {
            RollLayout l = LayOutRoll(340 - pos);
            if (wantEnd ? l.end : l.fadeMark) return pos;
        }
        return -1;
    };
    int markPos = firstPos(false), endPos = firstPos(true);
    // A mark counts once its y is below 464. For record 90, 340 + 2520 - pos < 464 first holds at
    // 2397, hence the + 1; at 24 ms a pixel that is 57528 ms. Record 97 gives 2593 and 62232 ms.
    EXPECT_EQ(markPos, 340 + 28 * 90 - 464 + 1);
    EXPECT_EQ(endPos, 340 + 28 * 97 - 464 + 1);
    EXPECT_NEAR(markPos * 24 / 1000.0, 57.5, 0.1);
    EXPECT_NEAR(endPos * 24 / 1000.0, 62.2, 0.1);
}
