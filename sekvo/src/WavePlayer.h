// The wave player's own state: whether the mixer is open for it ("the
// device"), the 32 wave slots and the primary rate chosen by svInitWave.
#pragma once

namespace sekvo {

constexpr int WAVE_SLOTS = 32;

bool WavePlayerOpen();
// Sample rate the primary format asks for (44100 / divisor). The mixer's
// output stays at the device rate shared with the synthesizer; every buffer
// is resampled to it, so the primary rate changes nothing audible.
int WavePrimaryRate();

}  // namespace sekvo
