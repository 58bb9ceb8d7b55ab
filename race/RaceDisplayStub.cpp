// Placeholder race picture until the race display is written: presents the
// unchanged back buffer so that the frame still ends in Present. Weak, so
// that the real definitions replace them.
#include "race/RaceDisplay.h"

#include "app/GameWindow.h"

__attribute__((weak)) void SetUpView(RaceRun&) {}
__attribute__((weak)) void UpdateView(RaceRun&) {}
__attribute__((weak)) int DrawCountdownFrame(RaceRun&) { return theGameWindow->Present(); }
__attribute__((weak)) int DrawRacingFrame(RaceRun&) { return theGameWindow->Present(); }
__attribute__((weak)) int DrawFinishFrame(RaceRun&) { return theGameWindow->Present(); }
