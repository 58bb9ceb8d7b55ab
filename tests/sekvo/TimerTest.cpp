// The real 1 ms timer thread drives the tick in step with the clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SekvoFixture.h"
#include "TestApi.h"
#include "Timer.h"
#include "sekvo.h"

namespace {

TEST(Timer, CallbacksKeepUpWithTheClock) {
  sekvo::TestUseCapture(true);
  sekvo::TestUseSimulatedTimer(false);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(svInit(-1), SV_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int count = svGetSpentTime(0);
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  svEnd();
  sekvo::TestUseSimulatedTimer(true);
  // Missed callbacks are run after a stall, so the count follows the clock
  // (a stall of over 100 ms would restart it from then on).
  EXPECT_LE(count, elapsed + 1);
  EXPECT_GE(count, elapsed - 150);
  EXPECT_EQ(svGetSpentTime(0), 0);  // svEnd resets the count
}

bool WaitForTimerSleep();

// Waits (bounded) until the current song has played ms milliseconds.
bool WaitForPlayTime(int ms) {
  for (int i = 0; i < 10000 && svGetSpentTime(1) < ms; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return svGetSpentTime(1) >= ms;
}

TEST(Timer, WithNothingPlayingTheThreadSleepsAndTheCountStillFollowsTheClock) {
  sekvo::TestUseCapture(true);
  sekvo::TestUseSimulatedTimer(false);
  ASSERT_EQ(svInit(-1), SV_OK);
  // Once asleep, every read of the count hands over the callbacks due by
  // then, so the count follows the clock exactly whatever the load. Each read
  // is bracketed by clock readings: the span between the reads lies inside
  // the outer pair and covers the inner pair.
  ASSERT_TRUE(WaitForTimerSleep());
  using Clock = std::chrono::steady_clock;
  auto before0 = Clock::now();
  int count0 = svGetSpentTime(0);
  auto after0 = Clock::now();
  uint64_t woken0 = sekvo::TimerWakeups();
  // A read between two look-ins is as exact as one right after a look-in.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  auto beforeShort = Clock::now();
  int shortCount = svGetSpentTime(0) - count0;
  auto afterShort = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  uint64_t woken = sekvo::TimerWakeups() - woken0;
  auto before1 = Clock::now();
  int counted = svGetSpentTime(0) - count0;
  auto after1 = Clock::now();
  auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  // It looks in every 100 ms instead of every millisecond; the callbacks
  // it slept through are counted all the same.
  EXPECT_LE(woken, static_cast<uint64_t>(ms(after1 - before0) / 100 + 3));
  EXPECT_LE(counted, ms(after1 - before0) + 2);
  EXPECT_GE(counted, ms(before1 - after0) - 2);
  EXPECT_LE(shortCount, ms(afterShort - before0) + 2);
  EXPECT_GE(shortCount, ms(beforeShort - after0) - 2);

  // A song started from there plays on the real timer: its note 96 steps
  // after the first event is sent on time.
  sekvo_test::TrackBuilder t;
  t.Ev(0, {0xC0, 3}).Ev(96, {0x90, 60, 100}).End(96);
  ASSERT_EQ(svLoadMID(sekvo_test::WriteTemp(sekvo_test::Smf(96, {t}), "timer.mid").c_str(), 0), SV_OK);
  sekvo::TestClearCaptured();
  int played = svGetSpentTime(0);
  svPlay(0);
  EXPECT_TRUE(WaitForPlayTime(600));
  svEnd();  // the capture is read once the timer has stopped
  sekvo::TestUseSimulatedTimer(true);
  std::vector<uint32_t> ticks;
  for (const auto& m : sekvo::TestCaptured())
    if (sekvo_test::Text(m) == "S 90 3C 64") ticks.push_back(m.tick);
  ASSERT_EQ(ticks.size(), 1u);
  // Step 97 is 505.2 ms in; the accumulator's phase adds up to one step.
  EXPECT_NEAR(double(ticks[0]) - played, 508, 6);
}

// Waits (bounded) until the timer thread sleeps through its callbacks.
bool WaitForTimerSleep() {
  for (int i = 0; i < 20000 && !sekvo::TimerSleeping(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return sekvo::TimerSleeping();
}

std::atomic<bool> sleptAgain{false};

// The thread may fall asleep again between the wake at a call's entry and
// the change the call makes (a busy machine, or the tick landing in between):
// the call must wake it once more after the change.
TEST(Timer, ACallWakesTheTimerAgainAfterItsChange) {
  sekvo::TestUseCapture(true);
  sekvo::TestUseSimulatedTimer(false);
  ASSERT_EQ(svInit(-1), SV_OK);
  sekvo_test::TrackBuilder t;
  t.Ev(0, {0xC0, 3}).Ev(5000, {0x90, 60, 100}).End(96);
  ASSERT_EQ(svLoadMID(sekvo_test::WriteTemp(sekvo_test::Smf(96, {t}), "timer-wake.mid").c_str(), 0), SV_OK);
  ASSERT_TRUE(WaitForTimerSleep());
  sleptAgain = false;
  sekvo::TestSetTimerEntryHook([] { sleptAgain = WaitForTimerSleep(); });
  svPlay(0);
  sekvo::TestSetTimerEntryHook(nullptr);
  bool sleeping = sekvo::TimerSleeping();
  svEnd();
  sekvo::TestUseSimulatedTimer(true);
  ASSERT_TRUE(sleptAgain.load());
  EXPECT_FALSE(sleeping);  // the song plays: the thread no longer sleeps as one with nothing to do
}

// While a sparse song plays on the real timer, the thread wakes for its
// events and look-ins rather than every millisecond, and a reader that
// catches up the count meanwhile (as the game does every frame) runs only
// the callbacks that count: the notes still leave from the timer on their
// own milliseconds.
TEST(Timer, ASparseSongWakesTheThreadForItsEventsOnly) {
  sekvo::TestUseCapture(true);
  sekvo::TestUseSimulatedTimer(false);
  ASSERT_EQ(svInit(-1), SV_OK);
  sekvo_test::TrackBuilder t;
  t.Ev(0, {0xC0, 3});
  for (int i = 0; i < 40; ++i) t.Ev(24, {0x90, uint8_t(40 + i), 100});  // every 125 ms at 120 bpm
  t.End(0);
  ASSERT_EQ(svLoadMID(sekvo_test::WriteTemp(sekvo_test::Smf(96, {t}), "timer-sparse.mid").c_str(), 0), SV_OK);
  svPlay(0);
  ASSERT_TRUE(WaitForPlayTime(50));
  uint64_t late0 = sekvo::TestTimerLateActs();
  uint64_t woken0 = sekvo::TimerWakeups();
  int played0 = svGetSpentTime(1);
  int reads = 0;
  while (svGetSpentTime(1) < played0 + 1000 && reads < 50000000) {
    ++reads;
    std::this_thread::yield();
  }
  int played = svGetSpentTime(1) - played0;
  uint64_t woken = sekvo::TimerWakeups() - woken0;
  uint64_t late = sekvo::TestTimerLateActs() - late0;
  svEnd();
  sekvo::TestUseSimulatedTimer(true);
  ASSERT_GE(played, 1000);
  // About 8 events and 10 look-ins a second; ticking every millisecond
  // would be 1000 wakeups.
  EXPECT_LE(woken, static_cast<uint64_t>(played / 20 + 10));
  EXPECT_EQ(late, 0u);
}

// Opening and closing the library over and over while the timer runs, with
// another thread stopping and reading the music meanwhile (as the window
// does when it loses the focus): no lock is ever taken in the wrong order,
// so this ends and ThreadSanitizer finds no inversion.
TEST(Timer, InitAndEndOverAndOverWhileAnotherThreadStopsTheMusic) {
  sekvo::TestUseCapture(true);
  sekvo::TestUseSimulatedTimer(false);
  sekvo_test::TrackBuilder t;
  t.Ev(0, {0xC0, 3}).Ev(2, {0x90, 60, 100}).Ev(2, {0x80, 60, 0}).End(1);
  std::string path = sekvo_test::WriteTemp(sekvo_test::Smf(96, {t}), "timer-stress.mid");
  ASSERT_EQ(svInit(-1), SV_OK);
  std::atomic<bool> done{false};
  std::thread other([&] {
    while (!done.load()) {
      svStop();
      svMute();
      svResume();
      svGetSpentTime(0);
      svGetStatus(-1);
      std::this_thread::yield();
    }
  });
  int failures = 0;
  for (int i = 0; i < 40; ++i) {
    if (svInit(-1) != SV_OK) ++failures;
    if (svLoadMID(path.c_str(), 0) != SV_OK) ++failures;
    svPlay(0);
    svSetVolumeLevel(80);
    svFadeControl(1, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    svEnd();
  }
  done = true;
  other.join();
  svEnd();
  sekvo::TestUseSimulatedTimer(true);
  EXPECT_EQ(failures, 0);
}

}  // namespace
