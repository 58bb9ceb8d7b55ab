/*
 * Turns the car's motion into laps and keeps the clocks they are timed by. A lap is a cycle of
 * run.state: Racing until the checkpoint is crossed, CheckpointPassed until the start gate closes
 * the lap and sets Racing again. The rectangles must be built before the gates are tested. In a
 * racing frame the gates are tested before the clocks advance, so a lap time leaves out the frame
 * that completes it.
 */
#include "race/Laps.h"

#include <cmath>

#include "base/Settings.h"
#include "course/Replays.h"
#include "race/RaceProbe.h"

namespace {

GateRect ToPixels(const Gate& g) {
    GateRect r;
    r.left = g.left * TILE_SIZE;
    r.top = g.top * TILE_SIZE;
    r.right = g.right * TILE_SIZE;
    r.bottom = g.bottom * TILE_SIZE;
    r.dirX = g.dirX;
    r.dirY = g.dirY;
    return r;
}

// Adds without leaving the int32 range (allowances come from the records file).
int32_t AddSaturated(int32_t a, int64_t b) {
    int64_t s = static_cast<int64_t>(a) + b;
    if (s > INT32_MAX) return INT32_MAX;
    if (s < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(s);
}

}  // namespace

void BuildGateRects(RaceRun& run, const Course& course) {
    int check = course.checkGate;
    // An index outside the gates array would read past it, so gate 0 is used instead.
    if (check < 0 || check >= MAX_GATES) check = 0;
    run.startRect = ToPixels(course.gates[0]);
    run.checkpointRect = ToPixels(course.gates[check]);
}

GatePoint LeadingPoint(const CarState& car) {
    // vy is positive upwards while y grows downwards. A box at (100, 50) leads with (116, 66)
    // moving right and down, and with (100, 50) moving left and up.
    const int xi = TruncToInt(car.x);
    const int yi = TruncToInt(car.y);
    GatePoint p;
    p.x = car.vx >= 0 ? xi + 16 : xi;
    p.y = car.vy > 0 ? yi : yi + 16;
    return p;
}

bool PointInGate(const GateRect& rect, GatePoint p) {
    return rect.left <= p.x && p.x <= rect.right && rect.top <= p.y && p.y <= rect.bottom;
}

bool PassesGate(const GateRect& rect, double vx, double vy) {
    // One matching axis is enough: with dirX and dirY both 1, a car going right and up passes. A
    // gate with both at 0 is never passed.
    return (rect.dirX > 0 && vx > 0) || (rect.dirX < 0 && vx < 0) || (rect.dirY > 0 && vy < 0) ||
           (rect.dirY < 0 && vy > 0);
}

uint32_t LapClockMs(const RaceRun& run) {
    // A clock of 1 min 5 s 250 ms gives 250 + 1000 * (5 + 60) = 65250.
    return static_cast<uint32_t>(run.lapClock[LAP_MILLIS]) +
           1000u * (static_cast<uint32_t>(run.lapClock[LAP_SECONDS]) +
                    60u * static_cast<uint32_t>(run.lapClock[LAP_MINUTES]));
}

void TestGates(RaceRun& run, const Course& course) { TestGates(run, course, CourseTable.lapTimes); }

void TestGates(RaceRun& run, const Course& course, uint32_t lapTimes[MAX_LAPS]) {
    const GatePoint p = LeadingPoint(run.car);
    if (PointInGate(run.checkpointRect, p)) {
        // Only Racing may advance, so a finished or timed-up race is not revived here.
        if (PassesGate(run.checkpointRect, run.car.vx, run.car.vy) && run.state == Racing) {
            run.state = CheckpointPassed;
        }
        return;
    }
    if (!PointInGate(run.startRect, p) || run.practiceMode) return;
    // A car stays in the gate for several frames, but the state returns to Racing on the first, so
    // the lap counts once.
    if (!PassesGate(run.startRect, run.car.vx, run.car.vy) || run.state != CheckpointPassed) return;

    run.lapFlag = true;
    run.state = Racing;
    // totalLaps is at most MAX_LAPS, so the race ends before lapTimes is full.
    if (run.lapsDone >= 0 && run.lapsDone < MAX_LAPS) lapTimes[run.lapsDone] = LapClockMs(run);
    run.lapClock[LAP_MINUTES] = run.lapClock[LAP_SECONDS] = run.lapClock[LAP_MILLIS] = 0;
    run.lapsDone += 1;
    run.remainingMs = AddSaturated(run.remainingMs, static_cast<int64_t>(course.lapExtension) * 1000);
    if (run.lapsDone >= run.totalLaps) {
        run.state = Finished;
        RaceFadeOutBgm(1000);
        RacePlaySe(MusicGsOrNone() ? 5 : 4);
    }
}

void UpdateClocks(RaceRun& run) { UpdateClocks(run, SpeedFactor); }

void UpdateClocks(RaceRun& run, double speedFactor) {
    const double f = speedFactor;
    // Kept: the lap clock steps by 16.66666 / f and the allowance by 16.666666 / f;
    // the two constants differ in their last digit and stored lap times follow them.
    run.lapClock[LAP_MILLIS] += static_cast<int>(std::trunc(16.66666 / f));
    // The cut-off fraction makes a step 16 ms at f = 1, so 17 ms left becomes 1, and the next
    // frame sets 0 instead of going negative.
    if (run.remainingMs >= 17) {
        if (!run.practiceMode) run.remainingMs -= static_cast<int32_t>(std::trunc(16.666666 / f));
    } else {
        run.remainingMs = 0;
        // A finished race stays finished: an allowance that runs out after
        // the last lap (a lap extension of 0, a slow last lap) ends nothing.
        if (run.state != Finished && run.car.slideSpeed < 0.3 / f && run.car.speed < 0.3 / f) {
            run.state = TimeUp;
            RaceFadeOutBgm(1000);
        }
    }
    if (run.lapClock[LAP_MILLIS] >= 1000) {
        run.lapClock[LAP_MILLIS] -= 1000;
        run.lapClock[LAP_SECONDS] += 1;
    }
    if (run.lapClock[LAP_SECONDS] >= 60) {
        run.lapClock[LAP_SECONDS] = 0;
        run.lapClock[LAP_MINUTES] += 1;
    }
}

int AppendReplayRecord(RaceRun& run) {
    if (ReplayBuffer == nullptr || replayLength + REPLAY_RECORD_SIZE > REPLAY_CAPACITY) return 0;
    const int xi = TruncToInt(run.car.x);
    const int yi = TruncToInt(run.car.y);
    // The encoder needs the previous position, so lastRecordedX and lastRecordedY move on only
    // afterwards. lapFlag, set by TestGates, is cleared so that one record carries each lap.
    EncodeReplayRecord(ReplayBuffer + replayLength, run.lastRecordedX, run.lastRecordedY, xi, yi,
                       run.car.headingSector, run.lapFlag);
    run.lapFlag = false;
    run.lastRecordedX = xi;
    run.lastRecordedY = yi;
    replayLength += REPLAY_RECORD_SIZE;
    return 1;
}
