// The ghost car of TIME ATTACK: the best total run of the course (slot 0 of
// its total-time replay file) driven beside the player from GO, without
// collisions and without any effect on the player's race, drawn see-through
// behind the player's car, with its split times in the panel's lower half.
//
// The replay was recorded at its own SpeedFactor: the ghost is placed by
// game time (reference frames since GO), so it keeps its pace whatever the
// current frame rate. After its last record it stays where it stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "course/CourseModel.h"
#include "course/ReplayStream.h"

struct GhostCar {
    bool active = false;           // a replay is driven in this race
    std::vector<uint8_t> stream;   // the recorded stream, head included
    double recordedSpeed = 1.0;    // SpeedFactor of the recording
    ReplayCursor cursor;           // the stream's form and its next record
    uint32_t recordsUsed = 0;      // records applied so far
    double gameTicks = 0;          // reference frames since GO
    int x = 0, y = 0;              // map position of the car's 16 x 16 box
    int sector = 0;                // heading sector of the last record
    // Drawing: where the last frame drew the ghost's box (map pixels).
    bool drawn = false;
    int drawnX = 0, drawnY = 0;
    // Splits: the ghost's lap times and the difference shown.
    int lapCount = 0;
    uint32_t lapTimes[MAX_LAPS] = {};
    uint32_t total = 0;
    int splitLap = 0;              // laps of the split on view; 0: none yet
    int32_t splitMs = 0;           // player's time minus the ghost's, at splitLap
};

// Reads slot 0 of the course's total-time replay file into ghost. False
// (ghost inactive) when the file is missing or unusable, the slot holds no
// stream, or its lap times are not those of the course's first total place.
bool LoadGhost(int course, GhostCar& ghost);
// Sets ghost up from a stream and its lap times (LoadGhost's second half).
bool StartGhost(GhostCar& ghost, const uint8_t* stream, size_t length, const uint32_t* lapTimes,
                int lapCount);

// One racing frame of game time at speedFactor: the records due by then
// are applied.
void StepGhost(GhostCar& ghost, double speedFactor);
// The records due after gameTicks reference frames at recordedSpeed.
uint32_t GhostRecordsDue(double gameTicks, double recordedSpeed);
// After the player's lapsDone-th lap: the split against the ghost's same lap.
void UpdateGhostSplit(GhostCar& ghost, int lapsDone, const uint32_t* playerLapTimes);

// Racing and finish frames: the tiles under the ghost of the last frame, then
// the see-through ghost at the view (scrollX, scrollY), behind the player's car.
void RepairGhost(GhostCar& ghost, const Course& course, int scrollX, int scrollY);
// The panel's lower half: the ghost's total and the split on view.
void DrawGhostPanel(const GhostCar& ghost, int totalLaps);
// The panel texts: "AHEAD" / "BEHIND" and the amount as "%01d:%02d:%03d",
// in the colour of the word.
const char* SplitWord(int32_t splitMs);
int SplitColour(int32_t splitMs);
void FormatRaceTime(uint32_t ms, char* out, size_t size);
// Screen y of the ghost panel's first line for a race of totalLaps laps.
int GhostPanelTop(int totalLaps);
