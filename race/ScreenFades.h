// Screen fades: the whole picture towards black (or white) at the end of a
// race, the results screen and the ending.
//
// In full screen the surfaces hold palette indices, so a fade rewrites the
// palette from a saved copy. In window mode the palette shows nothing, so
// the same calls cover the back buffer with a dither cell of the colour-bar
// sheet (slot 4) instead. Game thread only; they draw on theGameWindow.
#pragma once

// 1 while the saved palette holds a copy that has not been put back.
extern int paletteSaved;

// Copies the current 256 palette entries into the saved palette.
void SavePalette();
// Writes the saved palette back into entries 0-255.
void RestorePalette();
// level 0-100 scales the saved palette towards black (100 = unchanged),
// 101-200 towards white; other levels do nothing. Window mode: WipeScreen.
void FadePalette(int level);
// Window mode's fade: tiles dither cell trunc(level * 0.12) over the back
// buffer, shifted up by the wipe phase.
void WipeScreen(int level);
// v >= 0: wipe phase = v mod 12, returns v div 12. v < 0: returns v.
int SetWipePhase(int v);
// Timed fade-out from level 100 in steps of step, durationMs in all, then
// a cleared screen and 500 ms of black.
void FadeOutScreen(int durationMs, int step);
