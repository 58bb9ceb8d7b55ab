// Finds the places of a course where a wall can hold the car: the car stands
// at rest on a road tile beside a wall, facing the wall at one of its 24
// headings, and the player holds the throttle with left or with right
// steering (the car has no reverse). A place where neither frees the car in
// time is a trap. The real car and wall steps of the race run here.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "course/CourseModel.h"
#include "input/Input.h"
#include "race/Car.h"

struct TrapCheckOptions {
    int carTune = 0;           // 0 DRIFT, 1 SEMI-DR, 2 SPEED
    double speedFactor = 1.0;  // 1 as with NO-WAIT; 17.5 / 13 for window mode's 13 ms frames
    // Time allowed to get free. Nose-first against a straight wall the car
    // needs up to about 2.5 s: it has no reverse and turns only while it
    // rolls, a little at every bounce. A shape that holds it longer than 3 s
    // holds it more than a plain wall does.
    double seconds = 3.0;
    // Set from another thread to stop FindTraps early (it then returns the
    // traps found so far).
    const std::atomic<bool>* cancel = nullptr;
};

// One start from which the car does not get free with either steering.
struct Trap {
    int column = 0, row = 0;  // the tile the car stands on
    int headingSector = 0;    // 0-23, 0 up, counter-clockwise
};

// The car's box stands with its top-left pixel at the tile's centre, as on
// the start tile, so its wall probe covers the tile and the three right of
// and below it; those four must be road, and at least one tile of the ring
// round them a wall.
bool IsTrapStart(const Course& course, const uint8_t roadMask[256], int column, int row);

// Holds the throttle with steer from rest at heading (degrees); true once
// the car has come at least a tile away from its start and has run eight
// frames without a wall hit, within the options' time.
bool CarGetsFree(const Course& course, const uint8_t roadMask[256], int column, int row, double heading,
                 InputBits steer, const TrapCheckOptions& options = {});

// The frames CarGetsFree takes with tuning at speedFactor, or -1 when the
// car is not free after seconds.
int FramesToGetFree(const Course& course, const uint8_t roadMask[256], double x, double y, double heading,
                    InputBits steer, double seconds, const CarTuningType& tuning, double speedFactor);

// Every tile that IsTrapStart accepts, at all 24 headings (those that face
// a wall among them), with the options' car tune and speed factor.
std::vector<Trap> FindTraps(const Course& course, const uint8_t roadMask[256], const TrapCheckOptions& options = {});
