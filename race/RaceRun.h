// The state of one race run, shared by the race code and the race display,
// and the globals of the race that outlive a run.
#pragma once

#include <cstdint>

#include "race/FramePacer.h"
#include "race/Ghost.h"

// trunc toward zero into an int, for car positions ("the integer position").
// Values beyond the int range (never reached on a closed course) saturate.
inline int TruncToInt(double v) {
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    if (v != v) return 0;
    return static_cast<int>(v);
}

enum RaceMode : int { TimeAttack = 0, FreeRun = 1 };

enum RaceState : int { Racing = 0, CheckpointPassed = 1, Finished = 10, TimeUp = 20 };

// The car: map position of the top-left corner of its 16 x 16 box, the grip
// and slide parts of its velocity, and what one update derives from them.
struct CarState {
    double x = 0, y = 0;
    double speed = 0;
    double accel = 0;
    double brakeDecel = 0;
    double slideSpeed = 0;
    double grip = 1.0;
    double brakeSlide = 0;
    double yawRate = 0;
    double heading = 0;
    double slideHeading = 0;
    // Derived by every update: velocity (vy positive = up) and sprite sector.
    double vx = 0, vy = 0;
    int headingSector = 0;
    // Position before the last move; a wall hit puts the car back there.
    double prevX = 0, prevY = 0;
};

// A gate in pixels, ends included, with its required sense of motion.
struct GateRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int dirX = 0, dirY = 0;
};

enum LapClockPart { LAP_MINUTES = 0, LAP_SECONDS = 1, LAP_MILLIS = 2 };

struct RaceRun {
    int course = 0;
    RaceMode mode = TimeAttack;
    RaceState state = Racing;
    CarState car;
    int totalLaps = 0;
    int lapsDone = 0;
    int lapClock[3] = {0, 0, 0};  // minutes, seconds, milliseconds
    int32_t remainingMs = 0;
    double raceTicks = 0;    // countdown value, then reference frames since GO
    double finishTicks = 0;  // reference frames since Finished / TimeUp
    bool practiceMode = false;

    // View: the map pixel at the playfield's top-left and the car's box on
    // the playfield, and what the last drawn frame showed.
    int scrollX = 0, scrollY = 0;
    int carScreenX = 0, carScreenY = 0;
    int lastScrollX = 0, lastScrollY = 0;
    int lastSpriteX = 0, lastSpriteY = 0;

    GateRect checkpointRect, startRect;

    // Replay recording: the last recorded integer position and the lap mark
    // of the next record.
    int lastRecordedX = 0, lastRecordedY = 0;
    bool lapFlag = false;

    // TIME ATTACK with the ghost switch on and a best total run stored.
    GhostCar ghost;

    // "Hints" as the race began: the lap counter in the panel and the key
    // that ends TIME UP and FINISH. Off, every frame is drawn without them.
    bool hints = false;
};

// The game's one pacing state (FramePacer.h works on it).
extern double SpeedFactor;
extern bool adaptSpeedFactor;
extern FrameStatsType FrameStats;
extern int freeRunLaps;  // 1..10, set by the FREE RUN screen before RunRace
extern int readyBlink;   // frame counter of the blinking READY
