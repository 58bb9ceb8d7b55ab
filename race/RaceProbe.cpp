/*
 * Sends the race's input reads and sound calls to an installed probe, to the game window, or to
 * both. A probe takes the place of the window's input, while a sound is first reported to the
 * probe and then still played if a window exists. A per-thread count, raised by living
 * RaceSoundsOff objects, cuts off both sound targets.
 */
#include "race/RaceProbe.h"

#include "app/GameWindow.h"

namespace {
// Not owned: whoever installs a probe must keep it alive until another one, or nullptr, is set.
RaceProbe* currentProbe = nullptr;
// A count rather than a flag, so nested objects keep the thread silent until the last one goes.
thread_local int soundsOff = 0;
}

RaceSoundsOff::RaceSoundsOff() { ++soundsOff; }
RaceSoundsOff::~RaceSoundsOff() { --soundsOff; }

// The sound calls do nothing without a game window: the course tools run
// the car, the gates and the walls on their own.

void SetRaceProbe(RaceProbe* probe) { currentProbe = probe; }
RaceProbe* CurrentRaceProbe() { return currentProbe; }

InputBits RaceGetInput() {
    return currentProbe ? currentProbe->ReadInput() : theGameWindow->input.GetInput();
}

uint8_t RaceGetTypedChar() {
    return currentProbe ? currentProbe->ReadTypedChar() : theGameWindow->input.GetTypedChar();
}

void RaceWaitInputRelease() {
    if (!currentProbe) {
        theGameWindow->input.WaitInputRelease();
        return;
    }
    while (currentProbe->ReadInput() != 0) theGameWindow->flags.CheckEnd();
    // Runs even when the input was already released, so CheckEnd is called at least once.
    theGameWindow->flags.CheckEnd();
}

void RacePlaySe(int slot) {
    if (soundsOff) return;
    if (currentProbe) currentProbe->Sound(SOUND_PLAY_SE, slot, 0, 0);
    if (theGameWindow) theGameWindow->sound.PlaySe(slot);
}

void RaceControlSe(int slot, int volume, int pan) {
    if (soundsOff) return;
    if (currentProbe) currentProbe->Sound(SOUND_CONTROL_SE, slot, volume, pan);
    if (theGameWindow) theGameWindow->sound.ControlSe(slot, volume, pan);
}

void RacePlayBgm(int song) {
    if (soundsOff) return;
    if (currentProbe) currentProbe->Sound(SOUND_PLAY_BGM, song, 0, 0);
    if (theGameWindow) theGameWindow->sound.PlayBgm(song);
}

void RaceFadeOutBgm(int ms) {
    if (soundsOff) return;
    if (currentProbe) currentProbe->Sound(SOUND_FADE_OUT_BGM, ms, 0, 0);
    if (theGameWindow) theGameWindow->sound.FadeOutBgm(ms);
}

void RaceStopBgm() {
    if (soundsOff) return;
    if (currentProbe) currentProbe->Sound(SOUND_STOP_BGM, 0, 0, 0);
    if (theGameWindow) theGameWindow->sound.StopBgm();
}
