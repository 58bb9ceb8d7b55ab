/*
 * Runs the hub loop from which the other screens are called as plain functions. MainMenuInput
 * turns one frame's input into a cursor move or an action, and MainMenu carries the action out,
 * going on with the loop when the called screen returns. Only QUIT ends the loop.
 */
#include "screens/MainMenu.h"

#include "app/GameWindow.h"
#include "base/WindowHost.h"
#include "screens/ModeMenu.h"
#include "screens/MenuFrame.h"
#include "screens/Setting.h"

const char* const MAIN_MENU_LABELS[MAIN_MENU_ROWS] = {"TIME ATTACK", "FREE RUN", "SETTING", "QUIT"};

MainMenuAction MainMenuInput(InputBits bits, int& cursor) {
    if (bits == INPUT_BUTTON2 || bits == INPUT_ENTER) {
        switch (cursor) {
        case 0: return MAIN_MENU_TIME_ATTACK;
        case 1: return MAIN_MENU_FREE_RUN;
        case 2: return MAIN_MENU_SETTING;
        case 3: return MAIN_MENU_QUIT;
        default: return MAIN_MENU_NONE;
        }
    }
    if (bits == INPUT_DOWN) {
        // Wraps at both ends: Down on row 3 goes to row 0, and Up on row 0 goes to row 3.
        cursor = cursor >= MAIN_MENU_ROWS - 1 ? 0 : cursor + 1;
    } else if (bits == INPUT_UP) {
        cursor = cursor <= 0 ? MAIN_MENU_ROWS - 1 : cursor - 1;
    }
    return MAIN_MENU_NONE;
}

void MainMenu() {
    GameWindow& window = *theGameWindow;
    Graphics& g = window.graphics;
    MenuList menu;
    // FREE RUN's round and laps live here, so they survive every visit.
    int round = 0;
    int laps = 3;
    bool running = true;

    g.InitMenuList(menu);
    menu.x = 232;
    menu.y = 292;
    menu.centred = 1;
    menu.cursor = 0;
    g.ClearScreen();
    for (const char* label : MAIN_MENU_LABELS) menu.labels.push_back(label);

    do {
        InputBits bits = window.input.GetInput();
        MainMenuAction action = MainMenuInput(bits, menu.cursor);
        if (action == MAIN_MENU_QUIT) {
            g.ReleaseMenuList(menu);
            window.input.WaitInputRelease();
            if (window.flags.host) window.flags.host->PostQuitKey();
            running = false;
        } else if (action != MAIN_MENU_NONE) {
            // The key that chose the row must be up first, or the opened screen could read it as
            // its own input.
            window.input.WaitInputRelease();
            g.ClearScreen();
            window.WaitMs(200);
            if (action == MAIN_MENU_TIME_ATTACK) {
                // Starts at round 0 on every visit, as the returned round is not kept; FREE RUN
                // changes the local variables by reference.
                TimeAttackMenu(0);
            } else if (action == MAIN_MENU_FREE_RUN) {
                FreeRunMenu(round, laps);
            } else {
                SettingMenu(round);
            }
        }
        // Escape has no effect here.
        if (window.flags.EscapeRequested.load()) window.flags.EscapeRequested = false;
        DrawMenuScreen(g, "SELECT ACTION", 216, menu);
        g.Present();
        if (bits != 0) window.input.WaitInputRelease();
    } while (running);

    window.input.WaitInputRelease();
    g.ClearScreen();
    g.DestroyMenuList(menu);
}
