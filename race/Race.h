// One race on one course, from the READY countdown to the finish, the time-up
// or the player's abandonment.
#pragma once

#include "race/RaceRun.h"

// Runs the race on course index course (0 <= course < courseCount) in mode.
// Returns 0 when all laps were completed (lap times in CourseTable.lapTimes),
// -1 when it was abandoned: Escape, time up, a failed present, or no memory
// for the replay.
int RunRace(int course, RaceMode mode);
