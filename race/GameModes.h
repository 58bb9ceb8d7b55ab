// The two front screens of the game modes, reached from the main menu:
// TIME ATTACK (round choice, rankings, the hidden functions) and FREE RUN
// (round and lap count). Each is a menu loop on the game thread from which
// races are started; both return to the main menu.
#pragma once

// Frame-statistics line on the TIME ATTACK screen: 0 none, 1 LATE/JAM,
// 2 DRAW MAX/MIN/AVE/FPS. 0 at program start; set by the hidden functions.
extern int debugOverlay;

// Runs the TIME ATTACK screen starting on round (course index); returns the
// round shown last.
int TimeAttackMenu(int round);

// Runs the FREE RUN screen. round and laps belong to the main menu and keep
// the player's choice between visits. Returns 0.
int FreeRunMenu(int& round, int& laps);
