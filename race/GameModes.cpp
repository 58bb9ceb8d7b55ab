// Placeholder bodies until the mode screens are wired to the race.
#include "race/GameModes.h"

int debugOverlay = 0;

int TimeAttackMenu(int round) { return round; }
int FreeRunMenu(int&, int&) { return 0; }
