/*
 * Checks the tiles ahead of a moving car and, on a hit, puts the car back and bounces it. The
 * motion direction picks one of 24 sectors, the sector names one or two tiles to probe, and each
 * tile's code is looked up in the road mask. TestWalls needs prevX and prevY to hold the position
 * before the move being tested.
 */
#include "race/Walls.h"

#include <cmath>

#include "race/RaceProbe.h"

// Corner codes: 0 (0,0), 1 (1,0), 2 (0,1), 3 (1,1).
const int WallProbeTable[24][2] = {
    {0, 1},  {0, 1},  {0, -1}, {0, -1}, {0, -1}, {0, 2},  {0, 2},  {0, 2},
    {2, -1}, {2, -1}, {2, -1}, {2, 3},  {2, 3},  {2, 3},  {3, -1}, {3, -1},
    {3, -1}, {1, 3},  {1, 3},  {1, 3},  {1, -1}, {1, -1}, {1, -1}, {0, 1},
};

// Straight up gives 7 and right about 277 degrees: the 7 beyond a right angle puts straight motion
// in the middle of a 15-degree sector. The result stays within 0-359, so the sector stays within
// the table's 24 rows.
int MotionDirection(double vx, double vy) {
    int d = 97 - static_cast<int>(std::trunc((std::atan2(vy, vx) + 3.14159) * -57.29582790879778));
    d %= 360;
    if (d < 0) d += 360;
    return d;
}

int IsWallTile(const Course& course, const uint8_t roadMask[256], int column, int row) {
    if (course.tiles == nullptr) return 1;
    if (column < 0 || column >= course.width || row < 0 || row >= course.height) return 1;
    uint16_t code = course.tiles[row * course.width + column];
    // roadMask has 256 entries, so a higher code must not index it.
    if (code >= 256) return 1;
    return roadMask[code] != 0 ? 1 : 0;
}

int CountWallHits(const Course& course, const uint8_t roadMask[256], const CarState& car) {
    const int sector = MotionDirection(car.vx, car.vy) / 15;
    // Division toward zero, as the probe of the original position does.
    const int col = TruncToInt(car.x) / TILE_SIZE;
    const int row = TruncToInt(car.y) / TILE_SIZE;
    int hits = 0;
    for (int corner : WallProbeTable[sector]) {
        if (corner < 0) break;
        hits += IsWallTile(course, roadMask, col + corner % 2, row + corner / 2);
    }
    return hits;
}

int TestWalls(CarState& car, const Course& course, const uint8_t roadMask[256]) {
    const int hits = CountWallHits(course, roadMask, car);
    if (hits == 0) return 0;

    // Hundredths of a decibel: full volume from 7.5 px/frame, -15 dB at rest.
    int volume = static_cast<int>(std::trunc((7.5 - car.speed) * -200));
    if (volume > 0) volume = 0;
    RaceControlSe(3, volume, 0);
    RacePlaySe(3);

    car.x = car.prevX;
    car.y = car.prevY;
    car.grip = 1.0;
    if (car.speed > 0) {
        const double t = -0.25 * car.speed;
        // Speed 8 rebounds at -2; speed 1 would give only -0.25, so it takes the minimum rebound
        // of -0.3.
        car.speed = t < -0.3 ? t : -0.3;
    } else {
        car.speed = 0;
    }
    if (car.slideSpeed > 0) {
        // Uses the speed just reversed above: from 8 it is now -2, so the slide becomes 0.5.
        car.slideSpeed = -0.25 * car.speed;
    } else {
        car.slideSpeed = 0;
    }
    car.brakeDecel = 0;
    car.accel = 0;
    return hits;
}
