// The car of a race: the tune constants, the 24-direction table and the
// drift update applied once per racing frame.
#pragma once

#include <cstdint>

#include "input/Input.h"
#include "race/RaceRun.h"

// The tune constants; a default one holds the constants a race starts from
// before any tune was loaded.
struct CarTuningType {
    double yawLimitGrip = 2.0;     // yaw-rate limit while gripping (value / f)
    double yawLimitDrift = 2.9;    // yaw-rate limit while drifting (value / f)
    double driftGrip = 0.6;        // grip after a braking drift; below it: drift limit
    double gripRecovery = 0.004;   // grip regained per frame (value / f)
    double accelStep = 0.007;      // accel added per frame under throttle (value / f)
    double maxSpeed = 7.5;         // speed limit (value / f)
    double brakeSlideStart = 1.0;  // brakeSlide after a braking drift
};

// The game's tuning, loaded at every race start.
extern CarTuningType CarTuning;

constexpr int DIRECTIONS = 24;
// Unit vectors of the 24 sectors of 15 degrees (sector 0 up, 6 left, 12
// down, 18 right), with y positive upwards.
struct DirectionTableType {
    double Cos[DIRECTIONS];
    double Sin[DIRECTIONS];
};
// Built once, on first use, and never changed: every race start asks for
// it, and races on other threads (the course checks) read it meanwhile.
const DirectionTableType& BuildDirectionTable();
extern const DirectionTableType& DirectionTable;

// Sets tuning from a CarTune field value (0 DRIFT, 1 SEMI-DR, 2 SPEED); any
// other value keeps the constants in place.
void LoadCarTuning(CarTuningType& tuning, int carTune);
// The same on the game's CarTuning.
void LoadCarTuning(int carTune);

// (trunc(angle) mod 360) div 15.
int HeadingSector(double angle);

// The heading after adding the yaw rate (h).
double WrapHeading(double h);
// The slide heading moved towards heading, for SpeedFactor f.
double TrailSlideHeading(double heading, double slideHeading, double f);

// One racing frame of the car with the frame's input bits, the race state
// and the time allowance left, on tuning; every per-frame amount is divided
// by speedFactor. Leaves the previous position in prevX/prevY and the new
// vx, vy and headingSector.
void UpdateCar(CarState& car, InputBits input, RaceState state, int32_t remainingMs, const CarTuningType& tuning,
               double speedFactor);
// The same with the game's CarTuning and SpeedFactor.
void UpdateCar(CarState& car, InputBits input, RaceState state, int32_t remainingMs);
