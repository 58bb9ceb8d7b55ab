// The TIME ATTACK and FREE RUN screens: the exact-byte input table, ROUND and
// LAP cycling, the secret sequence, and whole screens driven by a scripted
// controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "DisplayFixture.h"
#include "base/Settings.h"
#include "input/KeyBindings.h"
#include "screens/ModeMenu.h"
#include "tests/support/ScriptedPad.h"
#include "race/RaceRun.h"
#include "race/Secrets.h"

using namespace racedisplay;

TEST(ModeMenuInput, CursorRoundAndLapTable) {
    struct Case {
        bool freeRun;
        int cursor, round, laps;
        InputBits input;
        int courses;
        ModeMenuAction action;
        int cursorAfter, roundAfter, lapsAfter;
    };
    const Case cases[] = {
        // Cursor wraps both ways.
        {false, 3, 0, 3, INPUT_DOWN, 10, MENU_NONE, 0, 0, 3},
        {false, 0, 0, 3, INPUT_UP, 10, MENU_NONE, 3, 0, 3},
        {true, 1, 0, 3, INPUT_DOWN, 10, MENU_NONE, 2, 0, 3},
        // ROUND: button 1 down with wrap, button 2 and Enter up with wrap.
        {false, 1, 0, 3, INPUT_BUTTON1, 10, MENU_LABELS, 1, 9, 3},
        {false, 1, 9, 3, INPUT_BUTTON2, 10, MENU_LABELS, 1, 0, 3},
        {false, 1, 4, 3, INPUT_ENTER, 10, MENU_LABELS, 1, 5, 3},
        {true, 1, 15, 3, INPUT_BUTTON2, 16, MENU_LABELS, 1, 0, 3},
        // LAP (FREE RUN): 1..10 both ways.
        {true, 2, 0, 10, INPUT_BUTTON2, 10, MENU_LABELS, 2, 0, 1},
        {true, 2, 0, 1, INPUT_BUTTON1, 10, MENU_LABELS, 2, 0, 10},
        {true, 2, 0, 5, INPUT_ENTER, 10, MENU_LABELS, 2, 0, 6},
        // ... and each end reached from its neighbour, not only wrapped into.
        {true, 2, 0, 9, INPUT_BUTTON2, 10, MENU_LABELS, 2, 0, 10},
        {true, 2, 0, 2, INPUT_BUTTON1, 10, MENU_LABELS, 2, 0, 1},
        {false, 1, 8, 3, INPUT_BUTTON2, 10, MENU_LABELS, 1, 9, 3},
        {false, 1, 1, 3, INPUT_BUTTON1, 10, MENU_LABELS, 1, 0, 3},
        // Row 2 of TIME ATTACK is RANKING; button 1 does nothing there.
        {false, 2, 3, 3, INPUT_BUTTON2, 10, MENU_RANKING, 2, 3, 3},
        {false, 2, 3, 3, INPUT_BUTTON1, 10, MENU_NONE, 2, 3, 3},
        {false, 0, 3, 3, INPUT_ENTER, 10, MENU_START, 0, 3, 3},
        {true, 0, 3, 3, INPUT_BUTTON2, 10, MENU_START, 0, 3, 3},
        {false, 3, 3, 3, INPUT_BUTTON2, 10, MENU_LEAVE, 3, 3, 3},
        {true, 0, 3, 3, INPUT_BUTTON1, 10, MENU_NONE, 0, 3, 3},
        // Two directions, or a direction with a button, do nothing.
        {false, 1, 3, 3, INPUT_DOWN | INPUT_UP, 10, MENU_NONE, 1, 3, 3},
        {false, 1, 3, 3, INPUT_DOWN | INPUT_BUTTON2, 10, MENU_NONE, 1, 3, 3},
        {true, 2, 3, 3, INPUT_BUTTON1 | INPUT_BUTTON2, 10, MENU_NONE, 2, 3, 3},
        {true, 2, 3, 3, INPUT_LEFT, 10, MENU_NONE, 2, 3, 3},
        {true, 2, 3, 3, INPUT_BACKSPACE, 10, MENU_NONE, 2, 3, 3},
    };
    for (const Case& k : cases) {
        ModeMenuState s;
        s.freeRun = k.freeRun;
        s.cursor = k.cursor;
        s.round = k.round;
        s.laps = k.laps;
        EXPECT_EQ(ApplyMenuInput(s, k.input, k.courses), k.action) << int(k.input) << " on row " << k.cursor;
        EXPECT_EQ(s.cursor, k.cursorAfter) << int(k.input);
        EXPECT_EQ(s.round, k.roundAfter) << int(k.input) << " on row " << k.cursor;
        EXPECT_EQ(s.laps, k.lapsAfter) << int(k.input) << " on row " << k.cursor;
    }
}

// With "Hints" on, Left and Right change the round and lap rows as the
// buttons do; elsewhere, and with the option off, they do nothing.
TEST(ModeMenuInput, ArrowsChangeRoundAndLapOnlyWithHints) {
    struct Case {
        bool hints, freeRun;
        int cursor;
        InputBits input;
        ModeMenuAction action;
        int roundAfter, lapsAfter;  // from round 0 of 10, 10 laps
    } cases[] = {
        {true, false, 1, INPUT_LEFT, MENU_LABELS, 9, 10},
        {true, false, 1, INPUT_RIGHT, MENU_LABELS, 1, 10},
        {true, true, 1, INPUT_RIGHT, MENU_LABELS, 1, 10},
        {true, true, 2, INPUT_RIGHT, MENU_LABELS, 0, 1},
        {true, true, 2, INPUT_LEFT, MENU_LABELS, 0, 9},
        {true, false, 2, INPUT_RIGHT, MENU_NONE, 0, 10},  // RANKING is no value
        {true, false, 0, INPUT_RIGHT, MENU_NONE, 0, 10},  // nor START
        {true, true, 3, INPUT_LEFT, MENU_NONE, 0, 10},
        {true, false, 1, INPUT_LEFT | INPUT_BUTTON1, MENU_NONE, 0, 10},
        {false, false, 1, INPUT_LEFT, MENU_NONE, 0, 10},
        {false, true, 2, INPUT_RIGHT, MENU_NONE, 0, 10},
    };
    for (const Case& k : cases) {
        ModeMenuState s;
        s.freeRun = k.freeRun;
        s.cursor = k.cursor;
        s.laps = 10;
        s.arrowsChangeValues = k.hints;
        EXPECT_EQ(ApplyMenuInput(s, k.input, 10), k.action) << int(k.input) << " row " << k.cursor << " hints " << k.hints;
        EXPECT_EQ(s.round, k.roundAfter) << int(k.input) << " row " << k.cursor;
        EXPECT_EQ(s.laps, k.lapsAfter) << int(k.input) << " row " << k.cursor;
        EXPECT_EQ(s.cursor, k.cursor);
    }
}

TEST(ModeMenuInput, SecretSequence) {
    ModeMenuState s;
    // Zero bytes are ignored; the whole sequence unlocks.
    for (InputBits b : TIME_ATTACK_SECRET) {
        EXPECT_FALSE(s.unlocked);
        AdvanceSecret(s, 0);
        AdvanceSecret(s, b);
    }
    EXPECT_TRUE(s.unlocked);
    EXPECT_EQ(s.secretPos, 0);
    // The first element again keeps it unlocked; a wrong input locks it.
    AdvanceSecret(s, TIME_ATTACK_SECRET[0]);
    EXPECT_TRUE(s.unlocked);
    EXPECT_EQ(s.secretPos, 1);
    AdvanceSecret(s, INPUT_BUTTON2);
    EXPECT_FALSE(s.unlocked);
    EXPECT_EQ(s.secretPos, 0);
    // A mistake half way starts it over; a combined byte never matches.
    for (int i = 0; i < 3; ++i) AdvanceSecret(s, TIME_ATTACK_SECRET[i]);
    AdvanceSecret(s, TIME_ATTACK_SECRET[3] | INPUT_BUTTON1);
    EXPECT_EQ(s.secretPos, 0);
    for (int i = 0; i < 5; ++i) AdvanceSecret(s, TIME_ATTACK_SECRET[i]);
    EXPECT_FALSE(s.unlocked);
    AdvanceSecret(s, TIME_ATTACK_SECRET[5]);
    EXPECT_TRUE(s.unlocked);
}

namespace {

class ModeScreen : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<WindowFixture>(true);
        ASSERT_TRUE(f->ok);
        SetJoystickSource(&pad);
        f->w().input.InitInput();
        ASSERT_TRUE(f->w().input.SelectInputDevice(1));
        KeyboardBits = 0;
        TypedChar = 0;
        CourseTable.courseCount = 3;
        for (int i = 0; i < 3; ++i) {
            courses[i].Build(CourseTable.courses[i], 40, 40);
            CourseTable.courses[i].startColumn = 20;
            CourseTable.courses[i].startRow = 20;
        }
        CourseTable.raceLaps = 3;
        debugOverlay = 0;
    }
    void TearDown() override {
        SetJoystickSource(nullptr);
        TypedChar = 0;
        debugOverlay = 0;
        FrameStats = FrameStatsType{};
    }
    std::vector<uint32_t> LastFrame() { return f->display.frames.back().pixels; }

    std::unique_ptr<WindowFixture> f;
    ScriptedPad pad;
    FixtureCourse courses[3];
};

}  // namespace

TEST_F(ModeScreen, FreeRunKeepsRoundAndLapsAndLeavesOnMainMenu) {
    int round = 0, laps = 3;
    std::vector<uint32_t> lastMenu;
    pad.script = {INPUT_DOWN, INPUT_BUTTON2, INPUT_BUTTON2, INPUT_BUTTON2, INPUT_BUTTON1,  // ROUND 03 -> 01 -> 03
                  INPUT_DOWN, INPUT_BUTTON1, INPUT_BUTTON1, INPUT_BUTTON1, INPUT_BUTTON2,  // LAP 3 -> 2 -> 1 -> 10 -> 1
                  INPUT_BUTTON1,                                                         // -> 10
                  INPUT_DOWN | INPUT_BUTTON2,                                            // nothing
                  INPUT_DOWN};
    pad.onPoll = [&](int) {
        if (pad.Done() && !f->display.frames.empty()) lastMenu = LastFrame();
        if (pad.Done() && !pad.pressed) pad.script.push_back(INPUT_BUTTON2);  // MAIN MENU
    };
    EXPECT_EQ(FreeRunMenu(round, laps), 0);
    EXPECT_EQ(round, 2);
    EXPECT_EQ(laps, 10);
    GameWindow& w = f->w();
    EXPECT_TRUE(TextShown(w, lastMenu, 256, 228, "FREE RUN", 2, 1));
    EXPECT_TRUE(TextShown(w, lastMenu, 176, 144, "KAVRIDE RACING GAME", 7, 1));
    EXPECT_TRUE(TextShown(w, lastMenu, 232, 440, "F12 TO QUIT", 7, 1));
    // Centred rows 20 pixels apart from y 292; "MAIN MENU" (9) is the widest.
    EXPECT_TRUE(TextShown(w, lastMenu, 256 + 16 * 2, 292, "START", 7, 1));
    EXPECT_TRUE(TextShown(w, lastMenu, 256 + 8, 312, "ROUND 03", 7, 1));
    EXPECT_TRUE(TextShown(w, lastMenu, 256 + 24, 332, "LAP 10", 7, 1));
    EXPECT_TRUE(TextShown(w, lastMenu, 256, 352, "MAIN MENU", 2, 1));
    // The screen ends on a cleared picture.
    EXPECT_TRUE(std::all_of(w.graphics.Front().pixels.begin(), w.graphics.Front().pixels.end(),
                            [](uint32_t v) { return v == 0; }));

    // Entering again shows the values kept by the main menu.
    pad.script = {INPUT_UP};
    pad.next = 0;
    lastMenu.clear();
    EXPECT_EQ(FreeRunMenu(round, laps), 0);
    EXPECT_TRUE(TextShown(w, lastMenu, 256 + 8, 312, "ROUND 03", 7, 1));
    EXPECT_TRUE(TextShown(w, lastMenu, 256 + 24, 332, "LAP 10", 7, 1));
}

// The key layout in a race is the player's; the menus run on NORMAL.
int BoundKeysDifferingFrom(const int* a, const int* b) {
    for (int i = 0; i < BOUND_KEY_COUNT; ++i)
        if (a[i] != b[i]) return i;
    return -1;
}

TEST_F(ModeScreen, EscapeInTheCountdownAbandonsTheRaceWithoutResults) {
    GameWindow& w = f->w();
    SettingsWord = (SettingsWord.load() & ~(3u << MODE_KEYS_SHIFT)) | (KEYS_REV1 << MODE_KEYS_SHIFT);
    int differing = BoundKeysDifferingFrom(KeyLayout(KEYS_NORMAL), KeyLayout(KEYS_REV1));
    ASSERT_GE(differing, 0);
    pad.script = {INPUT_DOWN, INPUT_BUTTON2, INPUT_UP, INPUT_BUTTON2};  // ROUND 02, START
    size_t raceFrames = 0;
    int keyDuringRace = -1;
    f->display.onShow = [&] {
        if (f->host.keyMenu.size() != 1) return;  // not in the race
        keyDuringRace = w.input.BoundKey(differing);
        if (++raceFrames == 30) w.flags.EscapeRequested = true;
    };
    pad.onPoll = [&](int) {
        if (f->host.keyMenu.size() == 2 && pad.Done() && !pad.pressed) {
            pad.script.push_back(INPUT_DOWN);  // START -> ROUND -> RANKING -> MAIN MENU
            pad.script.push_back(INPUT_DOWN);
            pad.script.push_back(INPUT_DOWN);
            pad.script.push_back(INPUT_BUTTON2);
        }
    };
    FrameStats = FrameStatsType{};
    EXPECT_EQ(TimeAttackMenu(0), 1);  // the round shown last
    EXPECT_EQ(f->host.keyMenu, (std::vector<int>{0, 1}));  // greyed during the race only
    EXPECT_EQ(keyDuringRace, KeyLayout(KEYS_REV1)[differing]);
    EXPECT_EQ(w.input.BoundKey(differing), KeyLayout(KEYS_NORMAL)[differing]);
    EXPECT_GE(raceFrames, 30u);
    EXPECT_FALSE(w.flags.EscapeRequested);
    SettingsWord = MODE_DEFAULT;
}

TEST_F(ModeScreen, HiddenFunctionsAndTheStatisticsLine) {
    GameWindow& w = f->w();
    // Before any race: no statistics line even with the overlay on.
    FrameStats = FrameStatsType{};
    std::vector<InputBits> secret(std::begin(TIME_ATTACK_SECRET), std::end(TIME_ATTACK_SECRET));
    pad.script = secret;
    std::vector<uint32_t> frameAfter;
    int stage = 0;
    pad.onPoll = [&](int) {
        if (!pad.Done() || pad.pressed) return;
        if (stage == 0) {
            TypedChar = '2';  // unlocked: overlay 2
            pad.script.push_back(0);
            stage = 1;
        } else if (stage == 1 && debugOverlay == 2) {
            TypedChar = 0;
            frameAfter = LastFrame();
            w.flags.EscapeRequested = true;  // Escape leaves the screen
            stage = 2;
        }
    };
    TimeAttackMenu(0);
    EXPECT_EQ(debugOverlay, 2);
    ASSERT_FALSE(frameAfter.empty());
    EXPECT_TRUE(TextAbsent(w, frameAfter, 232, 440, "F12 TO QUIT", 7));
    EXPECT_TRUE(TextAbsent(w, frameAfter, 0, 440, "DRAW:", 7));
    EXPECT_TRUE(TextShown(w, frameAfter, 232, 228, "TIME ATTACK", 2, 1));

    // After a race the line shows; overlay 1 is the LATE / JAM line.
    FrameStats.avgFrameMs = 13.25;
    FrameStats.maxFrameMs = 31;
    FrameStats.minFrameMs = 10;
    FrameStats.jamCount = 2;
    for (int overlay : {2, 1}) {
        debugOverlay = overlay;
        pad.script = {INPUT_DOWN};
        pad.next = 0;
        stage = 0;
        frameAfter.clear();
        pad.onPoll = [&](int) {
            if (pad.Done() && !pad.pressed && stage++ == 1) {
                frameAfter = LastFrame();
                w.flags.EscapeRequested = true;
            }
        };
        TimeAttackMenu(0);
        ASSERT_FALSE(frameAfter.empty());
        if (overlay == 2)
            EXPECT_TRUE(TextShown(w, frameAfter, 0, 440, "DRAW: MAX:0031 MIN:0010 AVE:13.2 FPS:75", 7, 0));
        else
            EXPECT_TRUE(TextShown(w, frameAfter, 202, 440, "LATE:13.2 JAM:2  ", 7, 1));
    }
}

// Each hidden key once the secret sequence is complete: 'E' runs the ending,
// 'M' the music test (each once: the screen locks again after it), '1' and
// '2' set the statistics overlay; any other key, or a key without the whole
// sequence, does nothing. The ending is seen by its congratulation scene,
// the music test by its title; Escape leaves each of them, and then the
// TIME ATTACK screen.
TEST_F(ModeScreen, EachHiddenKeyAfterTheSecret) {
    GameWindow& w = f->w();
    const struct {
        char key;
        size_t secretLength;
        int endings, musicTests, overlay;
    } cases[] = {
        {'E', 6, 1, 0, 0}, {'M', 6, 0, 1, 0}, {'1', 6, 0, 0, 1}, {'2', 6, 0, 0, 2},
        {'Q', 6, 0, 0, 0}, {'M', 5, 0, 0, 0}, {'E', 5, 0, 0, 0}, {'2', 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        debugOverlay = 0;
        TypedChar = 0;
        f->display.frames.clear();
        pad.script.assign(std::begin(TIME_ATTACK_SECRET), std::begin(TIME_ATTACK_SECRET) + c.secretLength);
        pad.next = 0;
        pad.pressed = false;
        int endings = 0, musicTests = 0, idlePolls = 0;
        bool inEnding = false, inMusicTest = false;
        // Every shown frame: which screen is on it (one frame late: the
        // display keeps a frame after telling).
        f->display.onShow = [&] {
            if (f->display.frames.empty()) return;
            const std::vector<uint32_t>& fr = f->display.frames.back().pixels;
            const bool ending = TextShown(w, fr, 136, 260, "ALL ROUNDS WAS CLEARED ", 7, 1);
            const bool music = TextShown(w, fr, 240, 228, "MUSIC TEST", 2, 1);
            if (ending && !inEnding) {
                ++endings;
                w.flags.EscapeRequested = true;
            }
            if (music && !inMusicTest) {
                ++musicTests;
                w.flags.EscapeRequested = true;
            }
            inEnding = ending;
            inMusicTest = music;
        };
        pad.onPoll = [&](int) {
            if (!pad.Done() || pad.pressed) return;
            TypedChar = static_cast<uint8_t>(c.key);  // stays typed
            if (++idlePolls == 40) w.flags.EscapeRequested = true;  // then leave TIME ATTACK
        };
        TimeAttackMenu(0);
        f->display.onShow = nullptr;
        EXPECT_EQ(endings, c.endings) << c.key << " after " << c.secretLength;
        EXPECT_EQ(musicTests, c.musicTests) << c.key << " after " << c.secretLength;
        EXPECT_EQ(debugOverlay, c.overlay) << c.key << " after " << c.secretLength;
    }
    TypedChar = 0;
}
