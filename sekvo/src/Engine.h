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
void EnginePauseTracks();          // tracks 2 -> 4, status 4, all sound off
int EngineSeek(int ms);            // 0 or 6

// Runs through song (-1 = current) without sound up to targetMs (-1 = the end).
// Returns the time reached in ms, or 6 / 4 for an empty slot / not a format 0
// or 1 file. ended tells whether every track ended before the target.
int RunThrough(int song, int targetMs, bool* ended);

// Releases the image of a slot; a song whose tracks read from it is stopped.
void ReleaseSlotImage(int slot);

}  // namespace sekvo
