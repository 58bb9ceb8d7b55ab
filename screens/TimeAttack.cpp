/*
 * Runs the time attack menu as a loop that reads input, applies it to the menu state, carries out
 * the resulting action and redraws until the player leaves. Races, results and the secret screens
 * run inside a pass, so the loop waits for them. The selected round stays in the state throughout
 * and is returned to the caller.
 */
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
    Graphics& g = w.graphics;
    MenuList menu;
    ModeMenuState s;
    s.round = round;
    BuildMenu(g, menu, false);
    g.ClearScreen();
    w.sound.PlayBgm(SONG_TIME_ATTACK);
    WriteLabels(menu, s);
    // Drops an Escape request left from before, which would otherwise close the menu after its
    // first pass.
    w.flags.EscapeRequested = false;

    bool leaving = false;
    while (!leaving) {
        InputBits input = w.input.GetInput();
        AdvanceSecret(s, input);

        s.arrowsChangeValues = HintsOn.load();
        ModeMenuAction action = ApplyMenuInput(s, input, CourseTable.courseCount);
        menu.cursor = s.cursor;
        if (action == MENU_LABELS) {
            WriteLabels(menu, s);
        } else if (action == MENU_START) {
            int r = RaceWithPlayerKeys(s.round, TimeAttack);
            // A result of -1 skips both the results screen and the restart of the menu song.
            if (r != -1) {
                ShowResults(s.round, 0);
                w.sound.PlayBgm(SONG_TIME_ATTACK);
            }
        } else if (action == MENU_RANKING) {
            w.input.WaitInputRelease();
            g.ClearScreen();
            w.sound.FadeOutBgm(650);
            w.WaitMs(300);
            ShowResults(s.round, 1);
        } else if (action == MENU_LEAVE) {
            leaving = true;
        }

        // E and M lock the secret again; 1 and 2 leave it unlocked.
        if (s.unlocked) {
            switch (w.input.GetTypedChar()) {
            case 'E':
                w.sound.FadeOutBgm(1000);
                ShowEnding();
                s.unlocked = false;
                g.ClearScreen();
                break;
            case 'M':
                w.sound.FadeOutBgm(1000);
                MusicTest();
                s.unlocked = false;
                g.ClearScreen();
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

        if (w.flags.EscapeRequested) {
            w.flags.EscapeRequested = false;
            leaving = true;
        }
        DrawModeScreen(g, menu, false);
        // Without this wait, a held key could act again on the next pass.
        if (input != 0) w.input.WaitInputRelease();
    }
    LeaveModeScreen(menu);
    return s.round;
}
