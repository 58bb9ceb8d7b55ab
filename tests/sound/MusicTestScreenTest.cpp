/*
 * Feeds input bits to MusicTestInput and checks the state it leaves. The cursor row decides what
 * left and right change: the song on row 0, the effect on row 1. Song and effect count from 0,
 * while their labels count from 1.
 */
#include <gtest/gtest.h>

#include "base/WindowFlags.h"
#include "input/Input.h"
#include "screens/MusicTest.h"
#include "sound/SoundService.h"

TEST(MusicTestScreen, LabelsWrapAroundBothWays) {
    WindowFlags flags;
    SoundService sound(flags);
    MusicTestState s;
    // Left from song 0 wraps to the last of 19.
    MusicTestInput(s, INPUT_LEFT, sound);
    EXPECT_EQ(MusicTestSongLabel(s.song), "BGM 19");
    MusicTestInput(s, INPUT_RIGHT, sound);
    EXPECT_EQ(MusicTestSongLabel(s.song), "BGM 01");

    s.cursor = 1;
    // Five steps reach the sixth and last effect; one more wraps to the first.
    for (int i = 0; i < 5; ++i) MusicTestInput(s, INPUT_RIGHT, sound);
    EXPECT_EQ(MusicTestEffectLabel(s.effect), "SE  06");
    MusicTestInput(s, INPUT_RIGHT, sound);
    EXPECT_EQ(MusicTestEffectLabel(s.effect), "SE  01");
}

TEST(MusicTestScreen, OnlyASingleBitActs) {
    WindowFlags flags;
    SoundService sound(flags);
    struct Case {
        int cursor;
        unsigned bits;
        int cursorAfter, songAfter, effectAfter;
        bool running;
    };
    // The two-bit case would move both cursor and song if its bits were handled separately. On row
    // 4, enter and button 2 end the screen, but button 1 does not.
    const Case cases[] = {
        {0, INPUT_DOWN, 1, 0, 0, true},
        {4, INPUT_DOWN, 0, 0, 0, true},
        {0, INPUT_UP, 4, 0, 0, true},
        {0, INPUT_DOWN | INPUT_RIGHT, 0, 0, 0, true},  // two bits: nothing
        {2, INPUT_LEFT, 2, 0, 0, true},                // rows 2-4 ignore left/right
        {4, INPUT_RIGHT, 4, 0, 0, true},
        {4, INPUT_ENTER, 4, 0, 0, false},
        {4, INPUT_BUTTON2, 4, 0, 0, false},
        {4, INPUT_BUTTON1, 4, 0, 0, true},
    };
    for (const Case& c : cases) {
        MusicTestState s;
        s.cursor = c.cursor;
        MusicTestInput(s, c.bits, sound);
        EXPECT_EQ(s.cursor, c.cursorAfter) << c.cursor << " " << c.bits;
        EXPECT_EQ(s.song, c.songAfter);
        EXPECT_EQ(s.effect, c.effectAfter);
        EXPECT_EQ(s.running, c.running) << c.cursor << " " << c.bits;
    }
}
