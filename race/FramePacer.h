// The race's frame pacing: the frame statistics, the SpeedFactor measured
// from the countdown at GO, and its re-estimate every 16 racing frames.
// Every function works on the pacing state it is given; the game's one
// instance is SpeedFactor, adaptSpeedFactor and FrameStats (RaceRun.h).
#pragma once

#include <cstdint>

// Reference frame duration: SpeedFactor is REF_FRAME_MS / average frame.
constexpr double REF_FRAME_MS = 17.5;
// A race frame lasts at least this long.
constexpr uint32_t MIN_FRAME_MS = 10;
// The factor taken at GO is never below this (a countdown of 38 ms frames
// or slower gives it).
constexpr double MIN_GO_SPEED_FACTOR = 0.46;
// minFrameMs at GO: above any frame, so that the first racing frame sets it.
constexpr uint32_t MIN_FRAME_MS_AT_GO = 50000;
// The factor is re-estimated once more than this many frames are averaged.
constexpr int REESTIMATE_AFTER_FRAMES = 15;
// A re-estimate is never below this.
constexpr double MIN_SPEED_FACTOR = 0.2;
// A re-estimate that drops the factor by more than this is a stall, counted
// in jamCount, and leaves the factor as it was.
constexpr double MAX_SPEED_FACTOR_DROP = 1.2;

struct FrameStatsType {
    double avgFrameMs = 0;
    int avgCount = 0;
    uint32_t maxFrameMs = 0;
    uint32_t minFrameMs = 0;
    uint32_t jamCount = 0;
};

// A frame of ft ms into the running average (countdown frames).
void AddFrameToAverage(FrameStatsType& stats, uint32_t ft);
// A racing frame: the average, and the longest and shortest frame.
void AddRacingFrame(FrameStatsType& stats, uint32_t ft);
// GO: REF_FRAME_MS over the countdown's average, at least MIN_GO_SPEED_FACTOR.
double SpeedFactorAtGo(const FrameStatsType& stats);
// GO: the statistics start again for the racing frames.
void ResetFrameStats(FrameStatsType& stats);
// After a racing frame: when adaptive and more than REESTIMATE_AFTER_FRAMES
// frames are averaged, speedFactor follows the average (or the stall is
// counted) and the average starts again.
void ReestimateSpeedFactor(double& speedFactor, bool adaptive, FrameStatsType& stats);
