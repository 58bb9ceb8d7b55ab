// The real 1 ms timer thread drives the tick in step with the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestApi.h"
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

}  // namespace
