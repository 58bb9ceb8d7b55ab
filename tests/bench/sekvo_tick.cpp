// Cost of the sequencer tick, of measuring a long song, and the lateness of
// the 1 ms timer thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TestApi.h"
#include "Timer.h"
#include "sekvo.h"

namespace {

// Appends v as a MIDI variable-length number: seven bits to a byte, the most significant group
// first, the top bit set on all bytes but the last. The loop meets the groups from the low end, so
// they wait in tmp and go out in reverse. For 200 (0xC8), tmp holds 48 81 and out receives 81 48.
// Five bytes hold the 35 bits that a 32-bit value can need.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
  while (n) out.push_back(tmp[--n]);
}

// Appends the low bytes of v, most significant first, as MIDI files want it: 480 in two bytes
// gives 01 E0.
void PutBe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A dense song: `tracks` tracks at division 480 and 120 bpm, each playing a
// sixteenth-note pattern with controller and pitch-bend traffic, for `seconds`.
std::string WriteSong(int tracks, int seconds) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  PutBe(out, 6, 4);
  PutBe(out, 1, 2);
  PutBe(out, static_cast<uint32_t>(tracks), 2);
  PutBe(out, 480, 2);
  // At 120 bpm a sixteenth lasts 125 ms, so a second holds 8. In ticks it is 480 / 4 = 120, the
  // two delays of 60 below.
  int sixteenths = seconds * 8;
  for (int t = 0; t < tracks; ++t) {
    std::vector<uint8_t> d;
    uint8_t ch = static_cast<uint8_t>(t % 16);
    if (t == 0) {
      // Tempo 07 A1 20 is 500000 microseconds per quarter note, which is 120 bpm. The first track
      // sets it for the whole song.
      d.insert(d.end(), {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
    }
    for (int i = 0; i < sixteenths; ++i) {
      uint8_t note = static_cast<uint8_t>(40 + (i * 7 + t * 3) % 40);
      PutVarLen(d, 0);
      d.insert(d.end(), {uint8_t(0x90 | ch), note, 90});
      PutVarLen(d, 60);
      d.insert(d.end(), {uint8_t(0xB0 | ch), 7, uint8_t(60 + i % 60)});
      PutVarLen(d, 60);
      d.insert(d.end(), {uint8_t(0xE0 | ch), 0, uint8_t(0x40 + i % 8)});
      PutVarLen(d, 0);
      d.insert(d.end(), {uint8_t(0x80 | ch), note, 0});
    }
    d.insert(d.end(), {0, 0xFF, 0x2F, 0});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk length stands before the events, so the track is built in d first and copied once
    // its size is known.
    PutBe(out, static_cast<uint32_t>(d.size()), 4);
    out.insert(out.end(), d.begin(), d.end());
  }
  std::string path = "/tmp/sekvo_bench_" + std::to_string(getpid()) + "_" + std::to_string(tracks) + ".mid";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  return path;
}

// Sets both test switches before svInit; the callers drive the ticks themselves and close with
// svEnd.
void OpenCapture() {
  sekvo::TestUseCapture(true);
  sekvo::TestUseSimulatedTimer(true);
  svInit(-1);
}

void BM_TickIdle(benchmark::State& state) {
  OpenCapture();
  for (auto _ : state) sekvo::SekvoTickForTest(1);
  svEnd();
}
BENCHMARK(BM_TickIdle);

// 16 tracks, each sending a message every 60 MIDI ticks (62.5 ms).
void BM_TickBusy16Tracks(benchmark::State& state) {
  OpenCapture();
  std::string path = WriteSong(16, 600);
  svLoadMID(path.c_str(), 0);
  svPlay(0);
  int n = 0;
  for (auto _ : state) {
    sekvo::SekvoTickForTest(1);
    // Outside the timed part, drops the captured messages so that they don't pile up, and starts
    // the song again if it has ended.
    if (++n % 4096 == 0) {
      state.PauseTiming();
      sekvo::TestClearCaptured();
      if (svGetStatus(-1) != SV_STATUS_PLAYING) svPlay(0);
      state.ResumeTiming();
    }
  }
  svEnd();
  unlink(path.c_str());
}
BENCHMARK(BM_TickBusy16Tracks);

void BM_TotalTime10Min16Tracks(benchmark::State& state) {
  OpenCapture();
  std::string path = WriteSong(16, 600);
  svLoadMID(path.c_str(), 0);
  int total = 0;
  for (auto _ : state) benchmark::DoNotOptimize(total = svGetTotalTime(0));
  state.counters["song_ms"] = total;
  svEnd();
  unlink(path.c_str());
}
BENCHMARK(BM_TotalTime10Min16Tracks)->Unit(benchmark::kMillisecond);

// The timer thread for 10 s: how late each callback starts against its deadline.
std::vector<int64_t>* gLate = nullptr;
std::atomic<size_t> gLateCount{0};
// Called by the timer, so gLate must be set before TimerStart. The count goes on past the end of
// the vector while the write is skipped, hence the std::min in the benchmark.
void RecordLateness() {
  size_t i = gLateCount++;
  if (i < gLate->size()) (*gLate)[i] = sekvo::TimerLastLatenessNs();
}

void BM_TimerLateness10s(benchmark::State& state) {
  std::vector<int64_t> late(20000);
  gLate = &late;
  for (auto _ : state) {
    gLateCount = 0;
    sekvo::TimerStart(RecordLateness);
    usleep(10 * 1000 * 1000);
    sekvo::TimerStop();
  }
  size_t n = std::min(gLateCount.load(), late.size());
  late.resize(n);
  std::sort(late.begin(), late.end());
  state.counters["callbacks"] = static_cast<double>(n);
  state.counters["median_us"] = late[n / 2] / 1000.0;
  state.counters["p99_us"] = late[n * 99 / 100] / 1000.0;
  state.counters["max_us"] = late.back() / 1000.0;
}
// One pass already takes 10 s, and real time is reported because the main thread sleeps through
// it.
BENCHMARK(BM_TimerLateness10s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
