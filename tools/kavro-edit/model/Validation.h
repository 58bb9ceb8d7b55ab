// The checks of a course: every rule gives its own problem with a short
// text and, where it has one, the tile it concerns.
//
// Two parts: CheckCourse looks at the map alone and is quick enough to run
// after every edit; CheckWithDriver runs the car (the trap check and whole
// three-lap drives of the automatic driver) and takes seconds, so a window
// runs it off its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "EditCourse.h"

enum class Rule {
    NotClosed,          // the road reaches the map's edge
    StartGateOffRoad,   // gate 0 has no road tile (or no direction, or leaves the map)
    CheckGateOffRoad,   // the same for the check gate
    GatesNotOnTheWay,   // the way round the lap does not cross both gates in their directions
    StartNotBeforeGate, // the start does not lie before the start gate on the way round
    Trap,               // a wall shape holds the car
    DriverFails,        // the automatic driver does not finish three laps
    StartOffRoad,       // the start tile (or the car's box on it) is a wall or off the map
    GateGap,            // a gate leaves road beside it: a car can go round it
    GateDirection,      // the driver's laps cross a gate, but never in its direction
};

struct Problem {
    Rule rule = Rule::NotClosed;
    std::string text;    // short, lower case, no round number: "the road reaches the map's edge"
    bool placed = false; // place is meaningful
    TilePoint place;
};

// The quick part: closed by walls; both gates on road and each reaching
// from wall to wall across its road; the way round the lap crosses the
// check gate and then the start gate in their directions; the start lies
// before the start gate. Empty when all pass.
std::vector<Problem> CheckCourse(const CourseMap& map, const uint8_t roadMask[256]);

// A point of the driver's line: the car's position in map pixels as the
// race holds it (top-left of its 16 x 16 box).
struct LinePoint {
    double x = 0, y = 0;
};

// One three-lap drive of the automatic driver through the race core's
// frame steps (NO-WAIT pacing, SpeedFactor 1), on an allowance without end.
struct DriveResult {
    bool finished = false;
    int lapsDone = 0;
    std::vector<uint32_t> lapTimes;  // ms, one per completed lap
    uint32_t totalMs = 0;
    int frames = 0;
    int wallHits = 0;  // frames with a wall hit
};

struct DriverOptions {
    int carTune = 0;  // 0 DRIFT, 1 SEMI-DR, 2 SPEED
    bool checkTraps = true;
    bool drive = true;  // the two drives (and the suggestion)
    // Set from another thread to stop early; the report is then marked
    // cancelled and its problems are not to be trusted.
    const std::atomic<bool>* cancel = nullptr;
};

struct DriverReport {
    // Rule::Trap (one per trapping tile), Rule::GateDirection (a gate the
    // full-skill driver's car runs through, never in the gate's sense) and
    // Rule::DriverFails.
    std::vector<Problem> problems;
    bool cancelled = false;
    DriveResult full;    // the full-skill driver
    DriveResult novice;  // the novice
    // The full-skill driver's way through its three laps, one point a frame.
    std::vector<LinePoint> line;
    // The allowance the two drives suggest (valid when both finished).
    bool hasSuggestion = false;
    Allowance suggested;
};

// The slow part, on its own copy of the map, with its own tuning, speed
// factor and lap times: it leaves the game's state alone, so it may run on
// any thread beside a race or a save.
DriverReport CheckWithDriver(const CourseMap& map, const uint8_t roadMask[256], const DriverOptions& options = {});

// The allowance for a course that the full-skill and the novice drivers
// drove in full and novice (both finished).
Allowance SuggestAllowance(const DriveResult& full, const DriveResult& novice);

// Both parts, the quick problems first. The trap check always runs; the
// drives only when the quick part passes (the driver needs a closed course
// with gates on its way).
std::vector<Problem> ValidateCourse(const CourseMap& map, const uint8_t roadMask[256]);
