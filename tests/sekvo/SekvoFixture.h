// A library opened on the capture output with the simulated timer.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SmfBuilder.h"
#include "TestApi.h"
#include "sekvo.h"

namespace sekvo_test {

// A captured message as sekvo-play --capture prints it, without the tick.
inline std::string Text(const sekvo::CapturedMessage& m) {
  std::string s = m.isLong ? "L" : "S";
  char hex[4];
  for (uint8_t b : m.bytes) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    s += hex;
  }
  return s;
}

class SekvoTest : public testing::Test {
 protected:
  void SetUp() override {
    sekvo::TestUseCapture(true);
    sekvo::TestCaptureRefuseOpen(false);
    sekvo::TestUseSimulatedTimer(true);
    ASSERT_EQ(svInit(-1), SV_OK);
    sekvo::TestResetAccumulator();
    sekvo::TestClearCaptured();
  }
  void TearDown() override { svEnd(); }

  // Loads bytes into slot and starts it; clears the capture.
  void Play(const Bytes& smf, int slot = 0) {
    ASSERT_EQ(svLoadMID(WriteTemp(smf).c_str(), slot), SV_OK);
    svPlay(slot);
    sekvo::TestClearCaptured();
  }

  void Tick(int n) { sekvo::SekvoTickForTest(n); }

  // The ticks at which a message (as Text gives it) was sent.
  static std::vector<uint32_t> TicksOf(const std::string& text) {
    std::vector<uint32_t> ticks;
    for (const auto& m : sekvo::TestCaptured())
      if (Text(m) == text) ticks.push_back(m.tick);
    return ticks;
  }

  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : sekvo::TestCaptured()) out.push_back(Text(m));
    return out;
  }

  static std::vector<std::string> AllSoundOff() {
    std::vector<std::string> out;
    char buf[16];
    for (int ch = 0; ch < 16; ++ch) {
      std::snprintf(buf, sizeof buf, "S B%X 78 00", ch);
      out.push_back(buf);
    }
    return out;
  }

  // Runs callbacks until the status is 8 (at most limit); returns how many ran.
  int RunToEnd(int limit = 200000) {
    for (int i = 1; i <= limit; ++i) {
      Tick(1);
      if (svGetStatus(-1) == SV_STATUS_ENDED) return i;
    }
    return -1;
  }
};

}  // namespace sekvo_test
