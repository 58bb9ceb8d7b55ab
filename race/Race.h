// One race on one course, from the READY countdown to the finish, the time-up
// or the player's abandonment.
#pragma once

#include "race/RaceRun.h"

// Runs the race on course index course (0 <= course < courseCount) in mode.
// Returns 0 when all laps were completed (lap times in CourseTable.lapTimes),
// -1 when it was abandoned: Escape, time up, a failed present, or no memory
// for the replay; RACE_RETRY (below) for the retry key.
int RunRace(int course, RaceMode mode);

// The retry key (Input::ActionHeld(ACTION_RETRY)) pressed during the
// countdown, the race, TIME UP or FINISH: the race ends at once, its replay
// discarded, and RunRace returns RACE_RETRY. A key held when the race starts
// counts only once it has been released.
constexpr int RACE_RETRY = -2;
// A restart: as RunRace, with the countdown from 2 when QuickRetryOn.
int RunRace(int course, RaceMode mode, bool retried);
// RunRace again on the same course while it returns RACE_RETRY; the last
// result. retries (optional) counts the restarts.
int RunRaceWithRetries(int course, RaceMode mode, int* retries = nullptr);
