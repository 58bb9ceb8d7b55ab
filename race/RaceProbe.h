// The race's reads of input and its sound calls, and the seam through which
// the headless simulator and the tests drive and watch a race.
//
// Without a probe the race reads GetInput / GetTypedChar of the game window
// and calls its sound service; a probe replaces the reads and sees every
// sound call and the end of every frame. Game thread only.
#pragma once

#include <cstdint>

#include "input/Input.h"
#include "race/RaceRun.h"

enum RaceSoundCall { SOUND_PLAY_SE, SOUND_CONTROL_SE, SOUND_PLAY_BGM, SOUND_FADE_OUT_BGM, SOUND_STOP_BGM };

class RaceProbe {
public:
    virtual ~RaceProbe() = default;
    // Replace GetInput (GO, racing frames, finish phase, its release waits)
    // and GetTypedChar (GO).
    virtual InputBits ReadInput() = 0;
    virtual uint8_t ReadTypedChar() { return 0; }
    // A race's countdown begins (its set-up done; a restart begins anew).
    virtual void RaceBegins(const RaceRun& /*run*/) {}
    // A countdown, racing or finish frame has been drawn and presented;
    // frameStart is the tick the frame began at.
    virtual void FrameDrawn(const RaceRun& /*run*/, uint32_t /*frameStart*/) {}
    // A PAUSE frame has been drawn and presented (after FrameDrawn); k
    // counts the frames of this pause from 0.
    virtual void PauseFrameDrawn(const RaceRun& /*run*/, int /*k*/) {}
    // A racing frame is complete (after the clocks and raceTicks).
    virtual void RacingFrameDone(const RaceRun& /*run*/) {}
    // The finish phase begins (before it waits for the controls' release).
    virtual void FinishPhaseBegins(const RaceRun& /*run*/) {}
    // A sound call of the race, with its arguments.
    virtual void Sound(RaceSoundCall /*call*/, int /*a*/, int /*b*/, int /*c*/) {}
};

// nullptr: the real reads.
void SetRaceProbe(RaceProbe* probe);
RaceProbe* CurrentRaceProbe();

InputBits RaceGetInput();
uint8_t RaceGetTypedChar();
// WaitInputRelease through the probe's input when one is installed.
void RaceWaitInputRelease();

// While one lives, the race's sound calls made on its thread reach neither
// the probe nor the game window: a course check that runs the car on a
// worker thread beside an open game window stays silent and leaves both
// alone.
class RaceSoundsOff {
public:
    RaceSoundsOff();
    ~RaceSoundsOff();
    RaceSoundsOff(const RaceSoundsOff&) = delete;
    RaceSoundsOff& operator=(const RaceSoundsOff&) = delete;
};

void RacePlaySe(int slot);
void RaceControlSe(int slot, int volume, int pan);
void RacePlayBgm(int song);
void RaceFadeOutBgm(int ms);
void RaceStopBgm();
