// What the sequencer offers the wave half of the library.
#pragma once
#include <mutex>

namespace sekvo {

// The one lock that serialises the tick's body with the state-changing calls.
// Loading or clearing WavKey tables takes it too.
std::mutex& SekvoLock();

// Whether svInit opened the MIDI output (and svEnd has not closed it).
bool SeqMidiOutputOpen();

// The sequencer's volume level (0.0 .. 1.5).
double SeqVolumeLevel();

}  // namespace sekvo
