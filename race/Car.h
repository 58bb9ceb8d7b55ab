// The car of a race: the tune constants, the 24-direction table and the
// drift update applied once per racing frame.
#pragma once

#include <cstdint>

#include "input/Input.h"
#include "race/RaceRun.h"

struct CarTuningType {
    double yawLimitGrip;     // yaw-rate limit while gripping (value / f)
    double yawLimitDrift;    // yaw-rate limit while drifting (value / f)
    double driftGrip;        // grip after a braking drift; below it: drift limit
    double gripRecovery;     // grip regained per frame (value / f)
    double accelStep;        // accel added per frame under throttle (value / f)
    double maxSpeed;         // speed limit (value / f)
    double brakeSlideStart;  // brakeSlide after a braking drift
};

extern CarTuningType CarTuning;

constexpr int DIRECTIONS = 24;
// Unit vectors of the 24 sectors of 15 degrees (sector 0 up, 6 left, 12
// down, 18 right), with y positive upwards.
struct DirectionTableType {
    double Cos[DIRECTIONS];
    double Sin[DIRECTIONS];
};
extern DirectionTableType DirectionTable;

// Sets CarTuning from the CarTune field (0 DRIFT, 1 SEMI-DR, 2 SPEED); any
// other value keeps the constants in place.
void LoadCarTuning(int carTune);
void BuildDirectionTable();

// (trunc(angle) mod 360) div 15.
int HeadingSector(double angle);

// The heading after adding the yaw rate (h).
double WrapHeading(double h);
// The slide heading moved towards heading, for SpeedFactor f.
double TrailSlideHeading(double heading, double slideHeading, double f);

// One racing frame of the car with the frame's input bits, the race state
// and the time allowance left; every per-frame amount is divided by
// SpeedFactor. Leaves the previous position in prevX/prevY and the new
// vx, vy and headingSector.
void UpdateCar(CarState& car, InputBits input, RaceState state, int32_t remainingMs);
