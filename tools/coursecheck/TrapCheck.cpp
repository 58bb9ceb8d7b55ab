/*
 * Tries the car at road places beside a wall and records where it stays held. FindTraps walks the
 * tiles, IsTrapStart picks the starts, and CarGetsFree drives each one through FramesToGetFree,
 * which steps a new CarState with UpdateCar and then TestWalls.
 */
#include "TrapCheck.h"

#include <cmath>

#include "race/Car.h"
#include "race/RaceRun.h"
#include "race/Walls.h"

bool IsTrapStart(const Course& course, const uint8_t roadMask[256], int column, int row) {
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            if (IsWallTile(course, roadMask, column + c, row + r)) return false;
    for (int r = -1; r <= 2; ++r)
        for (int c = -1; c <= 2; ++c) {
            // The loops cover 4 by 4 tiles; the ring is the 12 round the inner 2 by 2, already
            // known to be road.
            bool ring = r < 0 || r > 1 || c < 0 || c > 1;
            if (ring && IsWallTile(course, roadMask, column + c, row + r)) return true;
        }
    return false;
}

bool CarGetsFree(const Course& course, const uint8_t roadMask[256], int column, int row, double heading,
                 InputBits steer, const TrapCheckOptions& options) {
    CarTuningType tuning;
    LoadCarTuning(tuning, options.carTune);
    return FramesToGetFree(course, roadMask, column * TILE_SIZE + TILE_SIZE / 2, row * TILE_SIZE + TILE_SIZE / 2,
                           heading, steer, options.seconds, tuning, options.speedFactor) >= 0;
}

int FramesToGetFree(const Course& course, const uint8_t roadMask[256], double x, double y, double heading,
                    InputBits steer, double seconds, const CarTuningType& tuning, double speedFactor) {
    const double f = speedFactor;
    CarState car;
    car.x = x;
    car.y = y;
    car.prevX = car.x;
    car.prevY = car.y;
    car.heading = heading;
    car.slideHeading = heading;
    // Frames of the allowed time: a reference frame lasts 17.5 ms, a frame
    // 17.5 / f.
    const int frames = int(std::ceil(seconds * 1000 / (REF_FRAME_MS / f)));
    // Scales with the frame rate: 8 frames at factor 1, 11 at 17.5 / 13 (10.77 rounded).
    const int clearRun = int(std::lround(8 * f));
    const InputBits input = static_cast<InputBits>(INPUT_UP | steer);
    int sinceHit = 0;
    RaceState state = Racing;
    // Held constant, so the allowance never runs down during a trial.
    const int32_t remainingMs = 60000;
    for (int k = 0; k < frames; ++k) {
        UpdateCar(car, input, state, remainingMs, tuning, f);
        if (TestWalls(car, course, roadMask) > 0) sinceHit = 0;
        else ++sinceHit;
        const double moved = std::hypot(car.x - x, car.y - y);
        // Distance is straight from the start, so a car that bounces back towards it does not
        // count as free.
        if (moved >= 16 && sinceHit >= clearRun) return k + 1;
    }
    return -1;
}

std::vector<Trap> FindTraps(const Course& course, const uint8_t roadMask[256], const TrapCheckOptions& options) {
    std::vector<Trap> traps;
    for (int r = 0; r < course.height; ++r)
        for (int c = 0; c < course.width; ++c) {
            // The break leaves one row only; while the flag is set, each later row ends at its
            // first tile.
            if (options.cancel && options.cancel->load()) break;
            if (!IsTrapStart(course, roadMask, c, r)) continue;
            // Right steering is tried only when left has failed.
            for (int sector = 0; sector < 24; ++sector)
                if (!CarGetsFree(course, roadMask, c, r, sector * 15.0, INPUT_LEFT, options) &&
                    !CarGetsFree(course, roadMask, c, r, sector * 15.0, INPUT_RIGHT, options))
                    traps.push_back(Trap{c, r, sector});
        }
    return traps;
}
