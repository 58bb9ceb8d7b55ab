// Loads any bytes as a song, plays them for a few thousand ticks on the
// capture output, then measures the length and seeks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "TestApi.h"
#include "sekvo.h"

namespace {

std::string SongPath() {
  static std::string path = "/tmp/sekvo_fuzz_" + std::to_string(getpid()) + ".mid";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    sekvo::TestUseCapture(true);
    sekvo::TestUseSimulatedTimer(true);
    return svInit(-1) == SV_OK;
  }();
  if (!ready) return 0;
  FILE* f = std::fopen(SongPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // The first two bytes choose the mark mode and whether loops are obeyed.
  svSetEventText("*mark", "*jump");
  if (size > 0 && (data[0] & 1))
    svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(0x5800));
  svEnableLoop(size > 1 ? (data[1] & 1) : 1);
  if (svLoadMID(SongPath().c_str(), 0) != SV_OK) return 0;
  svPlay(0);
  sekvo::SekvoTickForTest(3000);
  sekvo::TestClearCaptured();
  int total = svGetTotalTime(0);
  svSeekToPos(total > 2 ? total / 2 : 1);
  svResume();
  sekvo::SekvoTickForTest(500);
  svStop();
  sekvo::TestClearCaptured();
  return 0;
}
