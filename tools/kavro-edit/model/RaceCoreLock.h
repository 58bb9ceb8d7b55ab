// The editor's uses of the game's global state (the course table, the
// folders, the message sink, SpeedFactor and the car tuning) take this lock,
// so that a driver check on a worker thread and a save never overlap.
#pragma once

#include <mutex>

std::mutex& RaceCoreLock();
