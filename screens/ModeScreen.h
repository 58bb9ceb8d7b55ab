// What the TIME ATTACK and FREE RUN screens share: their menu, its labels,
// the screen they draw each frame, a race with the player's keys and the
// way out.
#pragma once

#include "race/RaceRun.h"

class Graphics;
struct MenuList;
struct ModeMenuState;

// Song numbers of the sound service.
constexpr int SONG_TIME_ATTACK = 0;
constexpr int SONG_FREE_RUN = 10;

// The four rows (START, ROUND, RANKING or LAP, MAIN MENU) at the screen's place.
void BuildMenu(Graphics& g, MenuList& menu, bool freeRun);
// Rows 1 and 2 written from the round and the lap count.
void WriteLabels(MenuList& menu, const ModeMenuState& s);
// One frame of the screen, presented; TIME ATTACK adds the statistics line.
void DrawModeScreen(Graphics& g, MenuList& menu, bool freeRun);
// One race with the player's key layout; the menus always run on NORMAL,
// and the Key Config menu entries are greyed while the race runs.
int RaceWithPlayerKeys(int round, RaceMode mode);
// Leaving: keys released, screen cleared, music faded, the menu released.
void LeaveModeScreen(MenuList& menu);
