// The periodic 1 ms timer: a thread on absolute CLOCK_MONOTONIC deadlines.
#pragma once
#include <cstdint>

namespace sekvo {

using TimerCallback = void (*)();

struct TimerCaps {
  int minPeriod;  // ms
  int maxPeriod;  // ms
};
TimerCaps TimerGetCaps();

// Starts the callback every millisecond. After a short stall the missed
// callbacks run at once; after one over 100 ms the timer starts again from now.
bool TimerStart(TimerCallback callback);
void TimerStop();  // waits until the thread has ended; never call from the callback

// How late the running callback started against its deadline (for measurements).
int64_t TimerLastLatenessNs();

}  // namespace sekvo
