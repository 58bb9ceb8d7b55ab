// Stand-in WavKey: no wave sets, so no channel is ever routed to waves.
#include "WavKey.h"

namespace sekvo {

void WaveSlotsClear() {}
void WavKeyReset() {}
bool WavKeyProgramChange(int, int) { return false; }
bool WavKeyChannelRouted(int) { return false; }
void WavKeyNoteOn(int, int, int, int, int, double) {}
void WavKeyNoteOff(int, int) {}
void WavKeyReleaseStep() {}
void WavKeyAllOff() {}

}  // namespace sekvo
