// Placeholders for the screens of ModeHooks.h that are not written yet. Each
// is weak so that the screen's real definition replaces it; remove a
// placeholder when its screen lands.
#include "race/ModeHooks.h"

__attribute__((weak)) void ShowResults(int, int) {}
__attribute__((weak)) void ShowEnding() {}
__attribute__((weak)) void MusicTest() {}
