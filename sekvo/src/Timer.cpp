#include "Timer.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sekvo {

namespace {

constexpr int64_t kPeriodNs = 1000000;
constexpr int64_t kRestartNs = 100 * kPeriodNs;
// While idle the thread still looks in this often, so the callback count
// never lags the clock by much even for a reader that does not catch up.
constexpr auto kIdleLookIn = std::chrono::milliseconds(100);

std::thread gThread;
std::atomic<bool> gStop{false};
std::atomic<int64_t> gLateness{0};
std::atomic<uint64_t> gWakeups{0};

TimerCallback gCallback = nullptr;
TimerIdle gIdle{};

// gLock guards the schedule: the next deadline and whether the thread
// sleeps. It is held while callbacks run; callbacks take the sequencer's
// lock inside it, so nobody may call in here while holding that one.
std::mutex gLock;
std::condition_variable gWake;
int64_t gNext = 0;
bool gSleeping = false;
// While sleeping: the deadline of the first callback that may act (and so
// must run on time); kNever while idle.
constexpr int64_t kNever = INT64_MAX;
int64_t gHorizon = kNever;
bool gRunning = false;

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

// Sleeping: the callbacks that fell due since are handed over at once, up to
// the one before the horizon (that one runs on the thread, on time).
void CatchUpLocked() {
  int64_t now = Now();
  int64_t last = gHorizon == kNever ? now : std::min(now, gHorizon - kPeriodNs);
  if (gNext > last) return;
  int64_t due = (last - gNext) / kPeriodNs + 1;
  gNext += due * kPeriodNs;
  while (due > 0) {
    uint32_t n = due > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(due);
    gIdle.bulk(n);
    due -= n;
  }
}

void Run() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  prctl(PR_SET_NAME, "sekvo-timer", 0, 0, 0);  // so measurements can find it
  std::unique_lock<std::mutex> lock(gLock);
  while (!gStop) {
    if (gSleeping) {
      auto lookIn = std::chrono::steady_clock::now() + kIdleLookIn;
      if (gHorizon != kNever) {
        auto horizon = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(gHorizon));
        if (horizon < lookIn) lookIn = horizon;
      }
      gWake.wait_until(lock, lookIn, [] { return gStop.load() || !gSleeping; });
      ++gWakeups;
      if (gStop) break;
      CatchUpLocked();
      if (gSleeping) {
        if (gHorizon != kNever) {
          // Asleep until a callback acts: up at its deadline. The calls that
          // change the state wake the thread before and after their change.
          if (gNext >= gHorizon) gSleeping = false;
        } else if (!gIdle.idle()) {
          // Only the calls that change the state wake the thread; a look-in
          // also checks, so a missed wake costs at most one look-in.
          gSleeping = false;
        }
      }
      if (gSleeping) continue;
    }
    int64_t deadline = gNext;
    lock.unlock();
    SleepUntil(deadline);
    ++gWakeups;
    lock.lock();
    if (gStop) break;
    if (gSleeping) continue;  // cannot happen: only this thread starts a sleep
    int64_t now = Now();
    if (now - gNext > kRestartNs) {
      gNext = now;  // a long stall: start again from now
    }
    // Run the callbacks that are due (more than one only after a stall).
    while (gNext <= now && !gStop) {
      gLateness = now - gNext;
      gCallback();
      gNext += kPeriodNs;
    }
    if (gStop || !gIdle.idle) continue;
    if (gIdle.idle()) {
      gSleeping = true;
      gHorizon = kNever;
    } else if (gIdle.quiet) {
      uint32_t quiet = gIdle.quiet();
      if (quiet == UINT32_MAX) {
        gSleeping = true;
        gHorizon = kNever;
      } else if (quiet > 0) {
        gSleeping = true;
        gHorizon = gNext + int64_t{quiet} * kPeriodNs;
      }
    }
  }
}

}  // namespace

TimerCaps TimerGetCaps() { return {1, 1000000}; }

bool TimerStart(TimerCallback callback, TimerIdle idle) {
  if (gThread.joinable()) return false;
  gStop = false;
  gCallback = callback;
  gIdle = idle.idle && idle.bulk ? idle : TimerIdle{};
  {
    std::lock_guard<std::mutex> lock(gLock);
    gNext = Now() + kPeriodNs;
    gSleeping = false;
    gHorizon = kNever;
    gRunning = true;
  }
  try {
    gThread = std::thread(Run);
  } catch (...) {
    std::lock_guard<std::mutex> lock(gLock);
    gRunning = false;
    return false;
  }
  return true;
}

void TimerStop() {
  if (!gThread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(gLock);
    gStop = true;
    gRunning = false;
  }
  gWake.notify_all();
  gThread.join();
}

void TimerCatchUp() {
  std::lock_guard<std::mutex> lock(gLock);
  if (gRunning && gSleeping) CatchUpLocked();
}

void TimerWake() {
  {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gRunning || !gSleeping) return;
    CatchUpLocked();
    gSleeping = false;
  }
  gWake.notify_all();
}

bool TimerSleeping() {
  std::lock_guard<std::mutex> lock(gLock);
  return gRunning && gSleeping && gHorizon == kNever;
}

int64_t TimerLastLatenessNs() { return gLateness; }
uint64_t TimerWakeups() { return gWakeups; }

}  // namespace sekvo
