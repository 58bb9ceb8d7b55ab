/*
 * Keeps the game's one shared course table, the lap limit that lapTimes depends on, and the
 * release of tile maps.
 */
#include "course/CourseModel.h"

CourseTableType CourseTable;

int ClampLapCount(int laps) {
    if (laps < 1) return 1;
    if (laps > MAX_LAPS) return MAX_LAPS;
    return laps;
}

int RaceLapCount(const CourseTableType& table) { return ClampLapCount(table.raceLaps); }
int RaceLapCount() { return RaceLapCount(CourseTable); }

void FreeCourses(CourseTableType& table) {
    for (int c = MAX_COURSES - 1; c >= 0; --c) {
        delete[] table.courses[c].tiles;
        // Nulling the pointer lets a repeated call pass, as delete[] ignores null.
        table.courses[c].tiles = nullptr;
    }
}

void FreeCourses() { FreeCourses(CourseTable); }
