// The one in-memory course model: every loaded course with its map, gates,
// time allowances and rankings, the road mask and the last race's lap times.
// The folders the course and record files live in come with it (base/Folders.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/Folders.h"

constexpr int MAX_COURSES = 16;
constexpr int MAX_GATES = 16;
constexpr int RANK_PLACES = 5;
constexpr int MAX_LAPS = 10;
constexpr int MIN_MAP_SIZE = 32;
constexpr int MAX_MAP_SIZE = 511;
constexpr uint16_t FILLER_TILE = 0xBFBF;  // every entry of the row after the map
constexpr int TILE_SIZE = 16;               // pixels per tile side

struct Gate {
    int16_t left = 0, top = 0, right = 0, bottom = 0;  // tile coordinates, ends included
    int16_t dirX = 0, dirY = 0;                        // required sense of motion per axis
};

struct RankEntry {
    char name[16] = {};  // at most 15 characters
    uint32_t time = 0;   // milliseconds, compared unsigned
    char tag[8] = "-";   // "-" empty, "**" made by this game

    bool IsEmpty() const { return tag[0] == '-' && tag[1] == '\0'; }
};

struct Course {
    int16_t width = 0;   // tiles, 32..511 (64 for a byte map)
    int16_t height = 0;
    uint16_t* tiles = nullptr;  // width * (height + 1) codes; the last row is filler
    int16_t startColumn = 0, startRow = 0;
    Gate gates[MAX_GATES];
    int checkGate = 0;
    int timeLimit = 0;     // seconds
    int lapExtension = 0;  // seconds
    RankEntry lapRanking[RANK_PLACES];
    RankEntry totalRanking[RANK_PLACES];

    uint16_t TileAt(int column, int row) const { return tiles[row * width + column]; }
};

struct CourseTableType {
    int courseCount = 0;
    int raceLaps = 0;
    char coursePrefix[17] = {};
    Course courses[MAX_COURSES];
    uint8_t roadMask[256] = {};
    uint32_t lapTimes[MAX_LAPS] = {};
};

extern CourseTableType CourseTable;


// A race's lap count kept to 1..MAX_LAPS (lapTimes holds MAX_LAPS laps).
int ClampLapCount(int laps);
// The laps of a TIME ATTACK race: raceLaps kept to 1..MAX_LAPS. The race,
// the results screen and a new replay file all use this one count.
int RaceLapCount(const CourseTableType& table);
int RaceLapCount();  // of CourseTable

// Releases the tile maps of every loaded course, last to first.
void FreeCourses(CourseTableType& table);
void FreeCourses();  // of CourseTable
