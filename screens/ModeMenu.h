// The two front screens of the game modes, reached from the main menu:
// TIME ATTACK (round choice, rankings, the hidden functions) and FREE RUN
// (round and lap count). Each is a menu loop on the game thread from which
// races are started; both return to the main menu.
#pragma once

#include "input/Input.h"

// Frame-statistics line on the TIME ATTACK screen: 0 none, 1 LATE/JAM,
// 2 DRAW MAX/MIN/AVE/FPS. 0 at program start; set by the hidden functions.
extern int debugOverlay;

// Runs the TIME ATTACK screen starting on round (course index); returns the
// round shown last.
int TimeAttackMenu(int round);

// Runs the FREE RUN screen. round and laps belong to the main menu and keep
// the player's choice between visits. Returns 0.
int FreeRunMenu(int& round, int& laps);

// The menu state both screens share, and what one frame's input does to it.
constexpr int MODE_MENU_ROWS = 4;
constexpr int FREE_RUN_MAX_LAPS = 10;

struct ModeMenuState {
    bool freeRun = false;
    int cursor = 0;  // 0 START, 1 ROUND, 2 RANKING / LAP, 3 MAIN MENU
    int round = 0;
    int laps = 3;        // FREE RUN only
    int secretPos = 0;   // TIME ATTACK: inputs of the secret sequence matched
    bool unlocked = false;
    // With "Hints": Left and Right change the round and lap rows as
    // BUTTON1 and BUTTON2 do (copied from HintsOn every frame).
    bool arrowsChangeValues = false;
};

enum ModeMenuAction {
    MENU_NONE,
    MENU_START,      // START selected
    MENU_RANKING,    // RANKING selected (TIME ATTACK)
    MENU_LEAVE,      // MAIN MENU selected
    MENU_LABELS,     // round or laps changed: rewrite rows 1 and 2
};

// A command is taken only when input equals one of the single values of
// the table exactly; combinations do nothing.
ModeMenuAction ApplyMenuInput(ModeMenuState& s, InputBits input, int courseCount);

// TIME ATTACK's secret sequence: every non-zero input either advances it or
// clears it together with the unlocked flag.
void AdvanceSecret(ModeMenuState& s, InputBits input);
