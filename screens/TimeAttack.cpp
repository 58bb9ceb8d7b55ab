#include "screens/ModeMenu.h"

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "course/CourseModel.h"
#include "screens/Ending.h"
#include "screens/ModeScreen.h"
#include "screens/MusicTest.h"
#include "screens/Results.h"

int TimeAttackMenu(int round) {
    GameWindow& w = TheGameWindow();
    MenuList menu;
    ModeMenuState s;
    s.round = round;
    BuildMenu(w, menu, false);
    w.ClearScreen();
    w.PlayBgm(SONG_TIME_ATTACK);
    WriteLabels(menu, s);
    w.EscapeRequested = false;

    bool leaving = false;
    while (!leaving) {
        InputBits input = w.GetInput();
        AdvanceSecret(s, input);

        s.arrowsChangeValues = HintsOn.load();
        ModeMenuAction action = ApplyMenuInput(s, input, CourseTable.courseCount);
        menu.cursor = s.cursor;
        if (action == MENU_LABELS) {
            WriteLabels(menu, s);
        } else if (action == MENU_START) {
            int r = RaceWithPlayerKeys(s.round, TimeAttack);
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
        DrawModeScreen(w, menu, false);
        if (input != 0) w.WaitInputRelease();
    }
    LeaveModeScreen(menu);
    return s.round;
}
