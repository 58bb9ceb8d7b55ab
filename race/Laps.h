// Laps and timing: the gates, the lap clock and the time allowance, and the
// replay stream of a TIME ATTACK race.
#pragma once

#include <cstdint>

#include "course/CourseModel.h"
#include "course/ReplayStream.h"
#include "race/RaceRun.h"

struct GatePoint {
    int x = 0, y = 0;
};

// At GO: gate 0 becomes the start rectangle, gate checkGate the checkpoint
// rectangle, in pixels (tile coordinates times 16, ends included).
void BuildGateRects(RaceRun& run, const Course& course);

// The corner of the car's box that leads in its direction of motion (a
// motionless axis counts as right or down).
GatePoint LeadingPoint(const CarState& car);
bool PointInGate(const GateRect& rect, GatePoint p);
// At least one axis with a required sense is met by the sign of the motion.
bool PassesGate(const GateRect& rect, double vx, double vy);

// After the car update: the checkpoint, then the start gate, which
// completes a lap after the checkpoint (and the race after the last lap);
// a completed lap's time goes into lapTimes[lap].
void TestGates(RaceRun& run, const Course& course, uint32_t lapTimes[MAX_LAPS]);
// The same into the game's CourseTable.lapTimes.
void TestGates(RaceRun& run, const Course& course);

// End of every racing frame at speedFactor: lap clock, allowance and the
// time-up test (a finished race never becomes TIME UP).
void UpdateClocks(RaceRun& run, double speedFactor);
// The same at the game's SpeedFactor.
void UpdateClocks(RaceRun& run);

// Milliseconds of the lap clock; and the clock to a total.
uint32_t LapClockMs(const RaceRun& run);

// Appends this frame's record to ReplayBuffer. Recording stops when the
// buffer is full (REPLAY_MAX_RECORDS records): returns 0 then, else 1.
int AppendReplayRecord(RaceRun& run);
