/*
 * Feeds a race its scripted input and moves the test clock on by a fixed step per drawn frame.
 * RacingFrameDone advances the count that ReadInput uses as script index, while FrameDrawn counts
 * frames of the finish phase. Both end in CheckLimit, so a race that never finishes is still
 * stopped.
 */
#include "SimProbe.h"

#include "app/GameWindow.h"
#include "race/Laps.h"

SimProbe::SimProbe(TestClock& clock, std::vector<InputBits> script, uint32_t frameMs, FILE* trace)
    : clock_(clock), script_(std::move(script)), frameMs_(frameMs), trace_(trace) {}

InputBits SimProbe::ReadInput() {
    if (finishPhase_) return finishFramesDrawn_ == 1 ? INPUT_BUTTON1 : 0;
    // Repeated reads within one racing frame return the same line, as the index moves only in
    // RacingFrameDone.
    return racingFrames_ < script_.size() ? script_[racingFrames_] : 0;
}

void SimProbe::FrameDrawn(const RaceRun&, uint32_t frameStart) {
    const uint32_t end = frameStart + frameMs_;
    // The clock is only set when it has not yet reached the frame's end.
    if (!TickReached(clock_.Now(), end)) clock_.Set(end);
    if (finishPhase_) finishFramesDrawn_ += 1;
    CheckLimit();
}

void SimProbe::CheckLimit() {
    // A script of 100 lines stops the race at 2100 racing and finish frames together; countdown
    // frames are not counted.
    if (stopped_ || racingFrames_ + finishFramesDrawn_ < script_.size() + 2000) return;
    stopped_ = true;
    // The race ends inside its next wait or present (GameThreadExit).
    theGameWindow->flags.EndRequested = true;
}

// The column order must match the values RacingFrameDone writes.
void SimProbe::WriteTraceHeader(FILE* trace) {
    std::fprintf(trace,
                 "frame,x,y,speed,accel,brakeDecel,slideSpeed,grip,brakeSlide,yawRate,heading,"
                 "slideHeading,vx,vy,headingSector,state,lapsDone,lapClockMs,remainingMs\n");
}

void SimProbe::RacingFrameDone(const RaceRun& run) {
    if (trace_) {
        const CarState& c = run.car;
        // Written before the count goes up, so the first row is frame 0. Seventeen significant
        // digits let a double be read back exactly.
        std::fprintf(trace_,
                     "%llu,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,"
                     "%d,%d,%d,%u,%d\n",
                     static_cast<unsigned long long>(racingFrames_), c.x, c.y, c.speed, c.accel, c.brakeDecel,
                     c.slideSpeed, c.grip, c.brakeSlide, c.yawRate, c.heading, c.slideHeading, c.vx, c.vy,
                     c.headingSector, static_cast<int>(run.state), run.lapsDone, LapClockMs(run),
                     static_cast<int>(run.remainingMs));
    }
    last_ = run;
    racingFrames_ += 1;
    CheckLimit();
}

void SimProbe::FinishPhaseBegins(const RaceRun& run) {
    last_ = run;
    finishPhase_ = true;
}
