#include "race/Race.h"

double SpeedFactor = 1.0;
bool adaptSpeedFactor = false;
FrameStatsType FrameStats;
int freeRunLaps = 3;
int readyBlink = 0;

int RunRace(int, RaceMode) { return -1; }
