/*
 * Keeps a running mean of frame times and derives the speed factor from it, so SpeedFactorAtGo
 * must read the countdown's mean before ResetFrameStats clears it.
 */
#include "race/FramePacer.h"

void AddFrameToAverage(FrameStatsType& stats, uint32_t ft) {
    stats.avgCount += 1;
    // Three frames averaging 20 ms and one of 24 give (3 * 20 + 24) / 4 = 21.
    stats.avgFrameMs = (static_cast<double>(stats.avgCount - 1) * stats.avgFrameMs + static_cast<double>(ft)) /
                       static_cast<double>(stats.avgCount);
}

void AddRacingFrame(FrameStatsType& stats, uint32_t ft) {
    AddFrameToAverage(stats, ft);
    if (ft > stats.maxFrameMs) stats.maxFrameMs = ft;
    if (ft < stats.minFrameMs) stats.minFrameMs = ft;
}

double SpeedFactorAtGo(const FrameStatsType& stats) {
    const double f = REF_FRAME_MS / stats.avgFrameMs;
    return f <= MIN_GO_SPEED_FACTOR ? MIN_GO_SPEED_FACTOR : f;
}

void ResetFrameStats(FrameStatsType& stats) {
    stats.avgFrameMs = 0;
    stats.avgCount = 0;
    stats.maxFrameMs = 0;
    stats.minFrameMs = MIN_FRAME_MS_AT_GO;
    stats.jamCount = 0;
}

void ReestimateSpeedFactor(double& speedFactor, bool adaptive, FrameStatsType& stats) {
    if (stats.avgCount <= REESTIMATE_AFTER_FRAMES || !adaptive) return;
    double t = REF_FRAME_MS / stats.avgFrameMs;
    if (t <= MIN_SPEED_FACTOR) t = MIN_SPEED_FACTOR;
    // Only a drop is limited: from 1.75 to 0.5 counts as a jam, while a rise of any size is taken.
    if (speedFactor - t > MAX_SPEED_FACTOR_DROP) {
        stats.jamCount += 1;
    } else {
        speedFactor = t;
    }
    stats.avgCount = 0;
    stats.avgFrameMs = 0;
}
