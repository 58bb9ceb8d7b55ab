// Screens that the TIME ATTACK front screen runs but that live elsewhere:
// the results and ranking screen, the ending and the music test.
//
// Until a screen's own code is linked in, ModeHooksStub.cpp supplies a
// placeholder that returns at once (weak, so the real definition wins).
#pragma once

// Results screen. mode 0: a finished TIME ATTACK race (lapTimes filled);
// mode -1: returns at once; any other value (1): the rankings only.
void ShowResults(int course, int mode);

// The ending and staff roll.
void ShowEnding();

// The hidden music test screen.
void MusicTest();
