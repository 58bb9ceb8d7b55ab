// Laps and timing: the gates, the lap clock and the time allowance, and the
// replay stream of a TIME ATTACK race.
#pragma once

#include <cstdint>

#include "course/CourseModel.h"
#include "race/RaceRun.h"

constexpr int REPLAY_HEAD_SIZE = 13;
constexpr int REPLAY_RECORD_SIZE = 3;
// Frame records that fit behind the head in the recording buffer.
constexpr int REPLAY_MAX_RECORDS = 35995;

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
// completes a lap after the checkpoint (and the race after the last lap).
void TestGates(RaceRun& run, const Course& course);

// End of every racing frame: lap clock, allowance and the time-up test (a
// finished race never becomes TIME UP).
void UpdateClocks(RaceRun& run);

// Milliseconds of the lap clock; and the clock to a total.
uint32_t LapClockMs(const RaceRun& run);

// The 13-byte head for a start position (x, y truncated): 1, FF FF FF, the
// speed word (0 until the finish), x and y big-endian, 0.
void WriteReplayHead(uint8_t* head, int startX, int startY);
// Bytes 4-7 of the head: trunc(speedFactor * 100000), little-endian.
void WriteReplaySpeed(uint8_t* head, double speedFactor);
// The three bytes of a frame record for a move from (lastX, lastY) to
// (x, y) with heading sector and lap mark.
void EncodeReplayRecord(uint8_t out[3], int lastX, int lastY, int x, int y, int sector, bool lap);

// Appends this frame's record to ReplayBuffer. Recording stops when the
// buffer is full (REPLAY_MAX_RECORDS records): returns 0 then, else 1.
int AppendReplayRecord(RaceRun& run);
