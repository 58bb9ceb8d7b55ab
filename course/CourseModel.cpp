#include "course/CourseModel.h"

CourseTableType CourseTable;

int ClampLapCount(int laps) {
    if (laps < 1) return 1;
    if (laps > MAX_LAPS) return MAX_LAPS;
    return laps;
}

int RaceLapCount() { return ClampLapCount(CourseTable.raceLaps); }

void FreeCourses() {
    for (int c = MAX_COURSES - 1; c >= 0; --c) {
        delete[] CourseTable.courses[c].tiles;
        CourseTable.courses[c].tiles = nullptr;
    }
}
