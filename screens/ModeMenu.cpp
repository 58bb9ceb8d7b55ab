/*
 * Holds what both mode screens run on: building and drawing the menu, turning input into state
 * changes and actions, and wrapping a race in the player's key layout. ApplyMenuInput and
 * AdvanceSecret touch only the state passed in, so the screen loop must copy the cursor to the
 * MenuList and call WriteLabels when told to. BuildMenu must come before WriteLabels, which
 * replaces existing rows.
 */
#include "screens/ModeMenu.h"

#include <cstdio>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "course/CourseModel.h"
#include "input/Controls.h"
#include "race/Race.h"
#include "race/RaceRun.h"
#include "race/Secrets.h"
#include "screens/ModeScreen.h"

int debugOverlay = 0;

namespace {

constexpr int HIGHLIGHT = 2;
constexpr int NORMAL = 7;
constexpr int MENU_Y = 292;
constexpr int TIME_ATTACK_X = 248;
constexpr int FREE_RUN_X = 256;

int FramesPerSecond(double avgFrameMs) {
    double fps = 1 / (avgFrameMs * 0.001);
    // An average of 16.7 ms gives 59. The bounds keep an infinite or huge value, as from an
    // average of 0, out of the cast to int.
    return fps > 0 && fps < 1e9 ? static_cast<int>(fps) : 0;
}

// The statistics line of the last race, once there has been one.
void DrawStatistics(Graphics& g) {
    const FrameStatsType& st = FrameStats;
    if (st.avgFrameMs == 0) return;
    char line[96];
    if (debugOverlay == 2) {
        std::snprintf(line, sizeof line, "DRAW: MAX:%04u MIN:%04u AVE:%2.1f FPS:%d", st.maxFrameMs,
                      st.minFrameMs, st.avgFrameMs, FramesPerSecond(st.avgFrameMs));
        g.DrawText(0, 440, line, NORMAL, 0, 16);
    } else if (debugOverlay == 1) {
        std::snprintf(line, sizeof line, "LATE:%2.1f JAM:%-3u", st.avgFrameMs, st.jamCount);
        g.DrawText(202, 440, line, NORMAL, 1, 16);
    }
}

}  // namespace

void BuildMenu(Graphics& g, MenuList& menu, bool freeRun) {
    g.InitMenuList(menu);
    menu.labels = {"START", "ROUND 01", freeRun ? "LAP 01" : "RANKING", "MAIN MENU"};
    menu.x = freeRun ? FREE_RUN_X : TIME_ATTACK_X;
    menu.y = MENU_Y;
    menu.centred = 1;
    menu.cursor = 0;
}

void WriteLabels(MenuList& menu, const ModeMenuState& s) {
    char text[32];
    // Rounds count from 0 inside and from 1 on screen: round 0 shows as ROUND 01.
    std::snprintf(text, sizeof text, "ROUND %02d", s.round + 1);
    menu.labels[1] = text;
    if (s.freeRun) {
        std::snprintf(text, sizeof text, "LAP %02d", s.laps);
        menu.labels[2] = text;
    }
}

void DrawModeScreen(Graphics& g, MenuList& menu, bool freeRun) {
    // TIME ATTACK is drawn unshifted; the global offset is put back afterwards for the other
    // drawing that uses it.
    int offset = ScreenOffsetX;
    if (!freeRun) ScreenOffsetX = 0;
    g.ClearBackBuffer();
    g.SelectBitmap(0);
    g.BlitRect(192, 80, 0, 288, 256, 48, 1);
    g.DrawText(176, 144, "KAVRIDE RACING GAME", NORMAL, 1, 16);
    if (freeRun)
        g.DrawText(256, 228, "FREE RUN", HIGHLIGHT, 1, 16);
    else
        g.DrawText(232, 228, "TIME ATTACK", HIGHLIGHT, 1, 16);
    // The statistics use the same row, y 440, so the hint gives way to them on TIME ATTACK.
    if (freeRun || debugOverlay == 0) g.DrawText(232, 440, "F12 TO QUIT", NORMAL, 1, 16);
    g.DrawMenuList(menu);
    if (!freeRun) DrawStatistics(g);
    ScreenOffsetX = offset;
    g.Present();
}

int RaceWithPlayerKeys(int round, RaceMode mode) {
    GameWindow& w = TheGameWindow();
    Graphics& g = w.graphics;
    w.sound.FadeOutBgm(1500);
    g.ClearScreen();
    w.WaitMs(300);
    // The layout is set only for the race; afterwards it goes back to 0, which the menus run on.
    w.input.SetKeyConfig(RaceKeyLayout(KeyConfig()));
    w.input.EnableKeyConfigMenu(0);
    int r = RunRaceWithRetries(round, mode);
    w.input.SetKeyConfig(0);
    w.input.EnableKeyConfigMenu(1);
    return r;
}

void LeaveModeScreen(MenuList& menu) {
    GameWindow& w = TheGameWindow();
    Graphics& g = w.graphics;
    w.input.WaitInputRelease();
    g.ClearScreen();
    w.sound.FadeOutBgm(650);
    w.WaitMs(350);
    g.ReleaseMenuList(menu);
}

void AdvanceSecret(ModeMenuState& s, InputBits input) {
    if (input == 0) return;
    if (input == TIME_ATTACK_SECRET[s.secretPos]) {
        // After the sixth match the position returns to 0, so it does not index past the sixth
        // step; a later wrong input takes the flag away again.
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
    // With no courses the count is taken as 1, so the round stays 0 instead of becoming -1.
    int rounds = courseCount > 0 ? courseCount : 1;
    // Left and Right as on the SETTING screen: previous and next value.
    const bool valueRow = s.cursor == 1 || (s.cursor == 2 && s.freeRun);
    // RANKING is not a value row, so Right cannot open it. Elsewhere the unchanged arrows match no
    // case below and do nothing.
    if (s.arrowsChangeValues && valueRow) {
        if (input == INPUT_LEFT) input = INPUT_BUTTON1;
        if (input == INPUT_RIGHT) input = INPUT_BUTTON2;
    }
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
            s.round = s.round + 1 >= rounds ? 0 : s.round + 1;
            return MENU_LABELS;
        case 2:
            if (!s.freeRun) return MENU_RANKING;
            // Laps run from 1 to 10: the step after 10 is 1, and BUTTON1 goes from 1 to 10.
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
