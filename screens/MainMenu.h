// The main menu: TIME ATTACK, FREE RUN, SETTING and QUIT, the game's hub on
// the game thread.
#pragma once

#include "input/Input.h"

constexpr int MAIN_MENU_ROWS = 4;
extern const char* const MAIN_MENU_LABELS[MAIN_MENU_ROWS];

enum MainMenuAction {
    MAIN_MENU_NONE,
    MAIN_MENU_TIME_ATTACK,
    MAIN_MENU_FREE_RUN,
    MAIN_MENU_SETTING,
    MAIN_MENU_QUIT,
};

// One frame's input: only the exact bytes 0x02/0x04 (select the cursor row),
// INPUT_DOWN and INPUT_UP (move, wrapping) do anything.
MainMenuAction MainMenuInput(InputBits bits, int& cursor);

// Runs until QUIT, which posts the F12 key-down that ends the program.
void MainMenu();
