// Screen fades: the timed fade-out that closes a race, the results screen
// and the ending.
#pragma once

// Fades the whole screen to black in steps of step levels over about
// durationMs, then clears it and waits 500 ms.
void FadeOutScreen(int durationMs, int step);
