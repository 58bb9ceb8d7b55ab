// Placeholder fade until the screen fades are written.
#include "race/ScreenFades.h"

__attribute__((weak)) void FadeOutScreen(int, int) {}
