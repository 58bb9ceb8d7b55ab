// The sequencer engine: start, tick, run-through and seek.
#pragma once
#include <cstdint>

namespace sekvo {

// All of these except RunThrough expect the sequencer lock to be held.
void EngineStart(int song);        // behind svPlay; refusals are silent
void EngineStopTracks();           // every track 1, status 1, all sound off
void EngineTick();                 // the 1 ms timer callback (takes the lock itself)
// The timer's idle protocol (both take the lock themselves): whether a tick
// would only count, and n such ticks at once (real ticks if that changed).
bool EngineIdle();
void EngineIdleTicks(uint32_t n);
// How many of the next ticks would only count and count down (UINT32_MAX
// while idle), so the timer may run them late in one go; takes the lock.
uint32_t EngineQuietTicks();
// How many ticks handed over in one go did more than count, since loading.
uint64_t EngineLateActs();
void EnginePauseTracks();          // tracks 2 -> 4, status 4, all sound off
int EngineSeek(int ms);            // 0 or 6

// Runs through song (-1 = current) without sound up to targetMs (-1 = the end).
// Returns the time reached in ms, or 6 / 4 for an empty slot / not a format 0
// or 1 file. ended tells whether every track ended before the target.
int RunThrough(int song, int targetMs, bool* ended);

// Releases the image of a slot; a song whose tracks read from it is stopped.
void ReleaseSlotImage(int slot);

}  // namespace sekvo
