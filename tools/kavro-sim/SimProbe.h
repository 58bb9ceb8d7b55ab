// The simulator's side of a race: the scripted input, the frame timing on
// the test clock, the trace and the frame limit.
//
// Timing: every countdown, racing and finish frame lasts exactly frameMs
// ticks. After a frame has been drawn the clock is moved on to the frame's
// start + frameMs (the race's own minimum wait then makes frames below
// MIN_FRAME_MS last MIN_FRAME_MS). Present adds no time: the window runs in
// window mode for frames of 13 ms or more (its 13 ms pacing is met) and in
// full screen, with a display that does not wait for a refresh, below that.
//
// Input: line k of the script is the input of racing frame k (and, for line
// 0, of the read at GO); after the script the input is 0. In the finish
// phase the controls are released, pressed for the first finish frame and
// released again, so the phase ends at the first frame with no input after
// that press.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/Tick.h"
#include "race/RaceProbe.h"

class SimProbe : public RaceProbe {
public:
    SimProbe(TestClock& clock, std::vector<InputBits> script, uint32_t frameMs, FILE* trace);

    InputBits ReadInput() override;
    void FrameDrawn(const RaceRun& run, uint32_t frameStart) override;
    void RacingFrameDone(const RaceRun& run) override;
    void FinishPhaseBegins(const RaceRun& run) override;

    // The run as the last racing frame left it.
    const RaceRun& LastRun() const { return last_; }
    uint64_t RacingFrames() const { return racingFrames_; }
    // Set once the frame limit (script length + 2000) has stopped the race.
    bool Stopped() const { return stopped_; }

    static void WriteTraceHeader(FILE* trace);

private:
    void CheckLimit();

    TestClock& clock_;
    std::vector<InputBits> script_;
    uint32_t frameMs_;
    FILE* trace_;
    RaceRun last_;
    uint64_t racingFrames_ = 0;
    bool finishPhase_ = false;
    uint64_t finishFramesDrawn_ = 0;
    bool stopped_ = false;
};
