/*
 * Loops over the free run menu: each frame one input goes through ApplyMenuInput, and the returned
 * action rewrites labels, starts a race or leaves. A race blocks the loop until it is over.
 */
#include "screens/ModeMenu.h"

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "course/CourseModel.h"
#include "race/RaceRun.h"
#include "screens/ModeScreen.h"

int FreeRunMenu(int& round, int& laps) {
    GameWindow& w = TheGameWindow();
    Graphics& g = w.graphics;
    MenuList menu;
    ModeMenuState s;
    s.freeRun = true;
    s.round = round;
    s.laps = laps;
    BuildMenu(g, menu, true);
    g.ClearScreen();
    w.sound.PlayBgm(SONG_FREE_RUN);
    WriteLabels(menu, s);

    bool leaving = false;
    while (!leaving) {
        InputBits input = w.input.GetInput();
        s.arrowsChangeValues = HintsOn.load();
        ModeMenuAction action = ApplyMenuInput(s, input, CourseTable.courseCount);
        menu.cursor = s.cursor;
        // Copied back every frame, so the caller's values are current however the loop ends.
        round = s.round;
        laps = s.laps;
        if (action == MENU_LABELS) {
            WriteLabels(menu, s);
        } else if (action == MENU_START) {
            freeRunLaps = s.laps;
            // RaceWithPlayerKeys has faded the menu song out, so it is started again here unless
            // the result is -1.
            if (RaceWithPlayerKeys(s.round, FreeRun) != -1) w.sound.PlayBgm(SONG_FREE_RUN);
        } else if (action == MENU_LEAVE) {
            w.input.WaitInputRelease();
            leaving = true;
        }
        if (w.flags.EscapeRequested) {
            w.flags.EscapeRequested = false;
            leaving = true;
        }
        DrawModeScreen(g, menu, true);
        if (input != 0) w.input.WaitInputRelease();
    }
    LeaveModeScreen(menu);
    return 0;
}
