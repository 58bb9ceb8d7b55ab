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
        cursor = cursor >= MAIN_MENU_ROWS - 1 ? 0 : cursor + 1;
    } else if (bits == INPUT_UP) {
        cursor = cursor <= 0 ? MAIN_MENU_ROWS - 1 : cursor - 1;
    }
    return MAIN_MENU_NONE;
}

void MainMenu() {
    GameWindow& window = *theGameWindow;
    MenuList menu;
    // FREE RUN's round and laps live here, so they survive every visit.
    int round = 0;
    int laps = 3;
    bool running = true;

    window.InitMenuList(menu);
    menu.x = 232;
    menu.y = 292;
    menu.centred = 1;
    menu.cursor = 0;
    window.ClearScreen();
    for (const char* label : MAIN_MENU_LABELS) menu.labels.push_back(label);

    do {
        InputBits bits = window.GetInput();
        MainMenuAction action = MainMenuInput(bits, menu.cursor);
        if (action == MAIN_MENU_QUIT) {
            window.ReleaseMenuList(menu);
            window.WaitInputRelease();
            if (window.host) window.host->PostQuitKey();
            running = false;
        } else if (action != MAIN_MENU_NONE) {
            window.WaitInputRelease();
            window.ClearScreen();
            window.WaitMs(200);
            if (action == MAIN_MENU_TIME_ATTACK) {
                TimeAttackMenu(0);
            } else if (action == MAIN_MENU_FREE_RUN) {
                FreeRunMenu(round, laps);
            } else {
                SettingMenu(round);
            }
        }
        // Escape has no effect here.
        if (window.EscapeRequested.load()) window.EscapeRequested = false;
        DrawMenuScreen(window, "SELECT ACTION", 216, menu);
        window.Present();
        if (bits != 0) window.WaitInputRelease();
    } while (running);

    window.WaitInputRelease();
    window.ClearScreen();
    window.DestroyMenuList(menu);
}
