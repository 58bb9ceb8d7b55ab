// The race picture: the view (camera) and the three frame procedures the
// race run calls. Each frame procedure ends with Present and returns its
// result (1 shown, 0 not shown).
#pragma once

#include "race/RaceState.h"

// First scroll from the start position and the first picture (two presents).
void SetUpView(RaceRun& run);
// Camera rule, every racing frame after the wall test.
void UpdateView(RaceRun& run);

int DrawCountdownFrame(RaceRun& run);
int DrawRacingFrame(RaceRun& run);
int DrawFinishFrame(RaceRun& run);
