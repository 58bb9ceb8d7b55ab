// Test seams of the library (linked through sekvo_static only): the capture
// output, a simulated timer driven by direct calls, and offline rendering.
#pragma once
#include <cstdint>
#include <vector>

namespace sekvo {

struct CapturedMessage {
  uint32_t tick;               // callback count when it was sent
  bool isLong;
  std::vector<uint8_t> bytes;  // as many as the status carries, or the long message
};

// With capture on, svInit opens the capture output instead of a device (and
// fails with 8 while refuseOpen is set).
void TestUseCapture(bool on);
void TestCaptureRefuseOpen(bool refuse);
const std::vector<CapturedMessage>& TestCaptured();
void TestClearCaptured();

// With the simulated timer on, svInit starts no timer thread and the tick runs
// only through SekvoTickForTest.
void TestUseSimulatedTimer(bool on);
void SekvoTickForTest(int callbacks);
// The same callbacks as the sleeping timer runs them: the quiet ones in one
// go, then the one that acts. Returns how many of those run in one go did
// more than count (0 when the timer's look-ahead is right).
uint64_t SekvoSleepingTickForTest(int callbacks, int* wakes = nullptr);
// How many callbacks that did more than count were run in one go with
// others, since the library was loaded (a read that catches up the count
// never runs one).
uint64_t TestTimerLateActs();

// Called by the calls that wake the timer once they have woken it, before
// they take the sequencer's lock (nullptr: none). Tests let the timer fall
// asleep again from here, as it may on a busy machine.
void TestSetTimerEntryHook(void (*hook)());

// The tick accumulator is kept across songs; tests start it from 0.
void TestResetAccumulator();

// Offline rendering of the built-in synthesizer (set before svInit).
void TestUseOfflineAudio(bool on);

// With the mixer offline, the built-in synthesizer still places messages as
// it does live (by the timer's millisecond grid and the clock at which the
// mixer is asked for frames), so a caller that renders at a steady pace acts
// as a sound card with an exact clock (set before svInit).
void TestFollowMixerClock(bool on);

// The built-in synthesizer is not run while it has nothing to render; with
// always on it renders every block as it did before. The count is of the
// 64-frame blocks it has rendered since the library was loaded.
void TestSynthAlwaysRenders(bool on);
uint64_t TestSynthBlocksRendered();

// Called by a WavKey definition load once it has read the definition and
// every WAVE file, before it installs them (nullptr: none). Tests act from
// it while a load is in progress.
void TestSetWavKeyLoadHook(void (*hook)());

}  // namespace sekvo
