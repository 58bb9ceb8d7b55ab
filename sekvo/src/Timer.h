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

// The optional idle protocol. After each round of callbacks the thread asks
// idle(); while it says true (a callback would only count), the thread sleeps
// instead of waking every millisecond, and the callbacks that fall due
// meanwhile are handed to bulk(n) in one call: when it looks in (every
// 100 ms), on TimerCatchUp and on TimerWake. The millisecond grid is kept.
// Both run with the timer's lock held.
//
// While not idle, quiet() (optional) tells how many of the next callbacks
// would only count (UINT32_MAX: all of them). The thread then sleeps until
// the first callback that may act is due, hands the quiet ones to bulk(n)
// when it wakes (or on TimerCatchUp), and runs that one on its deadline as
// before, so whatever a callback sends leaves on the same millisecond.
struct TimerIdle {
  bool (*idle)() = nullptr;
  void (*bulk)(uint32_t n) = nullptr;
  uint32_t (*quiet)() = nullptr;
};

// Starts the callback every millisecond. After a short stall the missed
// callbacks run at once; after one over 100 ms the timer starts again from now.
bool TimerStart(TimerCallback callback, TimerIdle idle = {});
void TimerStop();  // waits until the thread has ended; never call from the callback

// For the callers of the state-changing operations, before they take the
// sequencer's lock (never while holding it): TimerCatchUp hands over the
// callbacks due while the thread sleeps; TimerWake does that and also sets
// the thread ticking again (call it after the change too, so that a thread
// that fell asleep meanwhile sees the change).
void TimerCatchUp();
void TimerWake();

// Whether the running thread sleeps through its callbacks with nothing due
// (for tests; a sleep until the next callback that acts does not count).
bool TimerSleeping();

// How late the running callback started against its deadline (for measurements).
int64_t TimerLastLatenessNs();
// How often the thread has woken since the library was loaded (for measurements).
uint64_t TimerWakeups();

}  // namespace sekvo
