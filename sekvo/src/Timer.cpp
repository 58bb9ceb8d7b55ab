#include "Timer.h"

#include <sys/prctl.h>
#include <time.h>

#include <atomic>
#include <thread>

namespace sekvo {

namespace {

constexpr int64_t kPeriodNs = 1000000;
constexpr int64_t kRestartNs = 100 * kPeriodNs;

std::thread gThread;
std::atomic<bool> gStop{false};
std::atomic<int64_t> gLateness{0};

int64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

void SleepUntil(int64_t deadline) {
  timespec ts{static_cast<time_t>(deadline / 1000000000), static_cast<long>(deadline % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0 && !gStop) {
  }
}

void Run(TimerCallback callback) {
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  int64_t next = Now() + kPeriodNs;
  while (!gStop) {
    SleepUntil(next);
    if (gStop) break;
    int64_t now = Now();
    if (now - next > kRestartNs) {
      next = now;  // a long stall: start again from now
    }
    // Run the callbacks that are due (more than one only after a stall).
    while (next <= now && !gStop) {
      gLateness = now - next;
      callback();
      next += kPeriodNs;
    }
  }
}

}  // namespace

TimerCaps TimerGetCaps() { return {1, 1000000}; }

bool TimerStart(TimerCallback callback) {
  if (gThread.joinable()) return false;
  gStop = false;
  try {
    gThread = std::thread(Run, callback);
  } catch (...) {
    return false;
  }
  return true;
}

void TimerStop() {
  if (!gThread.joinable()) return;
  gStop = true;
  gThread.join();
}

int64_t TimerLastLatenessNs() { return gLateness; }

}  // namespace sekvo
