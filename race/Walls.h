// The wall test of a racing frame and the car's response to a hit.
#pragma once

#include "course/CourseModel.h"
#include "race/RaceRun.h"

// Per direction sector of 15 degrees: the corners of the 2 x 2 tile block
// under the car's top-left pixel that are probed, as codes 0-3 (column
// offset code mod 2, row offset code div 2); -1 ends a list.
extern const int WallProbeTable[24][2];

// Direction of motion 0-359, counted like the heading and shifted by about
// 7 degrees: up 7, left 97, down 186, right 277 (also for no motion).
int MotionDirection(double vx, double vy);

// 1 when the tile at (column, row) stops the car: a wall of the road mask,
// a code the mask does not cover (256 and above, the filler row), or a
// place outside the map.
int IsWallTile(const Course& course, const uint8_t roadMask[256], int column, int row);

// Number of probed corners that are walls, for the car's integer position
// and velocity.
int CountWallHits(const Course& course, const uint8_t roadMask[256], const CarState& car);

// After the car update and the gate test: on a hit plays the hit sound
// (louder with speed), puts the car back to its previous position and
// bounces its speed. Returns the number of probed wall corners.
int TestWalls(CarState& car, const Course& course, const uint8_t roadMask[256]);
