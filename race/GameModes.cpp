/*
 * Runs the two mode menus as loops that read input, apply it to a ModeMenuState, act on the result
 * and redraw. ApplyMenuInput changes only that state and returns an action; the loops do the
 * drawing, the music and the races. The MenuList is a display copy, so cursor and labels have to
 * be carried over from the state after a change. Both screens share the drawing, the race start
 * and the way out, while the hidden functions are reached from the TIME ATTACK loop alone.
 */
#include "race/GameModes.h"

#include <cstdio>

#include "app/GameWindow.h"
#include "app/Settings.h"
#include "course/CourseModel.h"
#include "input/Controls.h"
#include "race/ModeHooks.h"
#include "race/Race.h"
#include "race/RaceState.h"
#include "race/Secrets.h"

int debugOverlay = 0;

namespace {

constexpr int HIGHLIGHT = 2;
constexpr int NORMAL = 7;
constexpr int MENU_Y = 292;
constexpr int TIME_ATTACK_X = 248;
constexpr int FREE_RUN_X = 256;

// Song numbers of the sound service.
constexpr int SONG_TIME_ATTACK = 0;
constexpr int SONG_FREE_RUN = 10;

GameWindow& W() { return *theGameWindow; }

void BuildMenu(MenuList& menu, bool freeRun) {
    W().InitMenuList(menu);
    // The order has to match ApplyMenuInput, which acts on row numbers: row 1 is the round, row 2
    // the laps or the ranking. WriteLabels replaces the numbered texts before the first draw.
    menu.labels = {"START", "ROUND 01", freeRun ? "LAP 01" : "RANKING", "MAIN MENU"};
    menu.x = freeRun ? FREE_RUN_X : TIME_ATTACK_X;
    menu.y = MENU_Y;
    menu.centred = 1;
    menu.cursor = 0;
}

void WriteLabels(MenuList& menu, const ModeMenuState& s) {
    char text[32];
    // The round is a course index from 0 and is shown from 1; the lap count is already a count and
    // is shown as it is.
    std::snprintf(text, sizeof text, "ROUND %02d", s.round + 1);
    menu.labels[1] = text;
    if (s.freeRun) {
        std::snprintf(text, sizeof text, "LAP %02d", s.laps);
        menu.labels[2] = text;
    }
}

int FramesPerSecond(double avgFrameMs) {
    double fps = 1 / (avgFrameMs * 0.001);
    // An average of 16 ms gives 62.5, shown as 62. The range test also turns an infinite or
    // undefined rate into 0, which could not be converted to int.
    return fps > 0 && fps < 1e9 ? static_cast<int>(fps) : 0;
}

// The statistics line of the last race, once there has been one.
void DrawStatistics() {
    const FrameStatsType& st = FrameStats;
    if (st.avgFrameMs == 0) return;
    char line[96];
    if (debugOverlay == 2) {
        std::snprintf(line, sizeof line, "DRAW: MAX:%04u MIN:%04u AVE:%2.1f FPS:%d", st.maxFrameMs,
                      st.minFrameMs, st.avgFrameMs, FramesPerSecond(st.avgFrameMs));
        W().DrawText(0, 440, line, NORMAL, 0, 16);
    } else if (debugOverlay == 1) {
        std::snprintf(line, sizeof line, "LATE:%2.1f JAM:%-3u", st.avgFrameMs, st.jamCount);
        W().DrawText(202, 440, line, NORMAL, 1, 16);
    }
}

void DrawModeScreen(MenuList& menu, bool freeRun) {
    GameWindow& w = W();
    // TIME ATTACK is drawn with no horizontal offset; the shared value is put back before
    // returning, since other screens use it too.
    int offset = ScreenOffsetX;
    if (!freeRun) ScreenOffsetX = 0;
    w.ClearBackBuffer();
    w.SelectBitmap(0);
    w.BlitRect(192, 80, 0, 288, 256, 48, 1);
    w.DrawText(176, 144, "KAVRIDE RACING GAME", NORMAL, 1, 16);
    if (freeRun)
        w.DrawText(256, 228, "FREE RUN", HIGHLIGHT, 1, 16);
    else
        w.DrawText(232, 228, "TIME ATTACK", HIGHLIGHT, 1, 16);
    // The statistics line uses the same row, so the quit hint gives way to it when an overlay is
    // on.
    if (freeRun || debugOverlay == 0) w.DrawText(232, 440, "F12 TO QUIT", NORMAL, 1, 16);
    w.DrawMenuList(menu);
    if (!freeRun) DrawStatistics();
    ScreenOffsetX = offset;
    w.Present();
}

// One race with the player's key layout; the menus always run on NORMAL,
// and the Key Config menu entries are greyed while the race runs.
int RaceWithPlayerKeys(int round, RaceMode mode) {
    GameWindow& w = W();
    w.FadeOutBgm(1500);
    w.ClearScreen();
    w.WaitMs(300);
    w.SetKeyConfig(RaceKeyLayout(KeyConfig()));
    w.EnableKeyConfigMenu(0);
    int r = RunRace(round, mode);
    // Layout 0 has to be back before the menu reads input again, whatever the race returned.
    w.SetKeyConfig(0);
    w.EnableKeyConfigMenu(1);
    return r;
}

void LeaveModeScreen(MenuList& menu) {
    GameWindow& w = W();
    // The wait comes first so that the press that left this screen is not still held when the next
    // one reads input.
    w.WaitInputRelease();
    w.ClearScreen();
    w.FadeOutBgm(650);
    w.WaitMs(350);
    w.ReleaseMenuList(menu);
}

}  // namespace

// Takes one input per call and needs six matches in a row. Frames without input leave the progress
// alone, but a wrong input clears it and locks the functions again, even after they were unlocked.
// A wrong input is not tried as the first of a new attempt.
void AdvanceSecret(ModeMenuState& s, InputBits input) {
    if (input == 0) return;
    if (input == TIME_ATTACK_SECRET[s.secretPos]) {
        if (++s.secretPos == 6) {
            s.unlocked = true;
            s.secretPos = 0;
        }
    } else {
        s.secretPos = 0;
        s.unlocked = false;
    }
}

ModeMenuAction ApplyMenuInput(ModeMenuState& s, InputBits input, int courseCount) {
    // With no courses the count is taken as 1, so that the round wraps to 0 and never to -1.
    int rounds = courseCount > 0 ? courseCount : 1;
    // The whole input word is compared, so two directions or buttons held together match no case
    // and do nothing.
    switch (input) {
    case INPUT_DOWN:
        s.cursor = s.cursor == MODE_MENU_ROWS - 1 ? 0 : s.cursor + 1;
        return MENU_NONE;
    case INPUT_UP:
        s.cursor = s.cursor == 0 ? MODE_MENU_ROWS - 1 : s.cursor - 1;
        return MENU_NONE;
    case INPUT_BUTTON2:
    case INPUT_ENTER:
        switch (s.cursor) {
        case 0:
            return MENU_START;
        case 1:
            // With 5 rounds, index 4 goes on to 0; BUTTON1 below steps the other way, from 0 to 4.
            s.round = s.round + 1 >= rounds ? 0 : s.round + 1;
            return MENU_LABELS;
        case 2:
            if (!s.freeRun) return MENU_RANKING;
            // Laps run from 1 to FREE_RUN_MAX_LAPS and wrap at both ends, never reaching 0.
            s.laps = s.laps + 1 > FREE_RUN_MAX_LAPS ? 1 : s.laps + 1;
            return MENU_LABELS;
        default:
            return MENU_LEAVE;
        }
    case INPUT_BUTTON1:
        if (s.cursor == 1) {
            s.round = s.round - 1 < 0 ? rounds - 1 : s.round - 1;
            return MENU_LABELS;
        }
        if (s.cursor == 2 && s.freeRun) {
            s.laps = s.laps - 1 < 1 ? FREE_RUN_MAX_LAPS : s.laps - 1;
            return MENU_LABELS;
        }
        return MENU_NONE;
    default:
        return MENU_NONE;
    }
}

int TimeAttackMenu(int round) {
    GameWindow& w = W();
    MenuList menu;
    ModeMenuState s;
    s.round = round;
    BuildMenu(menu, false);
    w.ClearScreen();
    w.PlayBgm(SONG_TIME_ATTACK);
    WriteLabels(menu, s);
    // Drops a request left from before this screen, which would otherwise end the loop on its
    // first pass.
    w.EscapeRequested = false;

    bool leaving = false;
    while (!leaving) {
        InputBits input = w.GetInput();
        // The same input feeds the hidden sequence and the menu, so entering the sequence also
        // moves the cursor or works the rows.
        AdvanceSecret(s, input);

        ModeMenuAction action = ApplyMenuInput(s, input, CourseTable.courseCount);
        menu.cursor = s.cursor;
        if (action == MENU_LABELS) {
            WriteLabels(menu, s);
        } else if (action == MENU_START) {
            int r = RaceWithPlayerKeys(s.round, TimeAttack);
            // On -1 neither the results nor the menu music follow.
            if (r != -1) {
                ShowResults(s.round, 0);
                w.PlayBgm(SONG_TIME_ATTACK);
            }
        } else if (action == MENU_RANKING) {
            w.WaitInputRelease();
            w.ClearScreen();
            w.FadeOutBgm(650);
            w.WaitMs(300);
            ShowResults(s.round, 1);
        } else if (action == MENU_LEAVE) {
            leaving = true;
        }

        if (s.unlocked) {
            // E and M lock the functions again after their screen; 1 and 2 leave them unlocked, so
            // the overlay can be changed once more.
            switch (w.GetTypedChar()) {
            case 'E':
                w.FadeOutBgm(1000);
                ShowEnding();
                s.unlocked = false;
                w.ClearScreen();
                break;
            case 'M':
                w.FadeOutBgm(1000);
                MusicTest();
                s.unlocked = false;
                w.ClearScreen();
                break;
            case '1':
                debugOverlay = 1;
                break;
            case '2':
                debugOverlay = 2;
                break;
            default:
                break;
            }
        }

        if (w.EscapeRequested) {
            w.EscapeRequested = false;
            leaving = true;
        }
        DrawModeScreen(menu, false);
        // Makes one press one step; a held key would otherwise repeat on every pass and break the
        // hidden sequence.
        if (input != 0) w.WaitInputRelease();
    }
    LeaveModeScreen(menu);
    return s.round;
}

int FreeRunMenu(int& round, int& laps) {
    GameWindow& w = W();
    MenuList menu;
    ModeMenuState s;
    s.freeRun = true;
    s.round = round;
    s.laps = laps;
    BuildMenu(menu, true);
    w.ClearScreen();
    w.PlayBgm(SONG_FREE_RUN);
    WriteLabels(menu, s);

    bool leaving = false;
    while (!leaving) {
        InputBits input = w.GetInput();
        ModeMenuAction action = ApplyMenuInput(s, input, CourseTable.courseCount);
        menu.cursor = s.cursor;
        // Copied back on every pass, before a race can start, so the caller's values are current
        // however the loop ends.
        round = s.round;
        laps = s.laps;
        if (action == MENU_LABELS) {
            WriteLabels(menu, s);
        } else if (action == MENU_START) {
            // RunRace is given only the round and the mode, so the lap count has to be set here
            // first.
            freeRunLaps = s.laps;
            if (RaceWithPlayerKeys(s.round, FreeRun) != -1) w.PlayBgm(SONG_FREE_RUN);
        } else if (action == MENU_LEAVE) {
            w.WaitInputRelease();
            leaving = true;
        }
        if (w.EscapeRequested) {
            w.EscapeRequested = false;
            leaving = true;
        }
        DrawModeScreen(menu, true);
        if (input != 0) w.WaitInputRelease();
    }
    LeaveModeScreen(menu);
    return 0;
}
