// The results screen after a TIME ATTACK race, and the rankings browse that
// the TIME ATTACK screen also opens.
#pragma once

#include <cstdint>

// mode 0: a finished race (lapTimes filled); -1: returns at once; any other
// value: the rankings only.
void ShowResults(int course, int mode);

// The best lap (smallest, unsigned) and the total of the first laps lap times.
uint32_t BestLapTime(const uint32_t* lapTimes, int laps);
uint32_t TotalTime(const uint32_t* lapTimes, int laps);

// True when setting the first total record of course c would clear the last
// uncleared course: exactly one course lacks a first total entry, and it is c.
bool ClearsLastCourse(int course);

// The browse: what one frame's input does to the view.
struct BrowseState {
    int course = 0;
    int view = 0;  // 0 lap-time table, 1 total-time table
    int p = -4;    // table animation progress
    bool leave = false;
    bool restart = false;  // the animation starts again (p = -2)
    bool waitRelease = false;
};
void ApplyBrowseInput(BrowseState& s, uint8_t input, int courseCount);
