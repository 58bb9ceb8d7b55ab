#include "Timer.h"

#include <sys/prctl.h>
#include <time.h>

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

// Sleeping: the callbacks that fell due since are handed over at once.
void CatchUpLocked() {
  int64_t now = Now();
  if (gNext > now) return;
  int64_t due = (now - gNext) / kPeriodNs + 1;
  gNext += due * kPeriodNs;
  while (due > 0) {
    uint32_t n = due > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(due);
    gIdle.bulk(n);
    due -= n;
  }
}

void Run() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  std::unique_lock<std::mutex> lock(gLock);
  while (!gStop) {
    if (gSleeping) {
      gWake.wait_for(lock, kIdleLookIn, [] { return gStop.load() || !gSleeping; });
      ++gWakeups;
      if (gStop) break;
      CatchUpLocked();
      // Only the calls that change the state wake the thread; a look-in also
      // checks, so a missed wake costs at most one look-in.
      if (gSleeping && !gIdle.idle()) gSleeping = false;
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
    if (gIdle.idle && gIdle.idle()) gSleeping = true;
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
  return gRunning && gSleeping;
}

int64_t TimerLastLatenessNs() { return gLateness; }
uint64_t TimerWakeups() { return gWakeups; }

}  // namespace sekvo
