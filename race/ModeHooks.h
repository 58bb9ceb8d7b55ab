// Screens that the TIME ATTACK front screen runs but that live elsewhere:
// the results and ranking screen (results/), the ending (screens/) and the
// music test (sound/).
#pragma once

// Results screen. mode 0: a finished TIME ATTACK race (lapTimes filled);
// mode -1: returns at once; any other value (1): the rankings only.
void ShowResults(int course, int mode);

// The ending and staff roll.
void ShowEnding();

// The hidden music test screen.
void MusicTest();
