// Placeholder bodies so that the program links until the wave player is written.
#include "sekvo.h"
extern "C" {
int svInitWave(void*, int) { return SV_ERR_NO_TIMER; }
int svEndWave(void) { return SV_ERR_NO_TIMER; }
int svLoadWaveFile(int, const char*) { return SV_ERR_NO_TIMER; }
int svControlWave(int, int, int) { return SV_ERR_NO_TIMER; }
int svPlayWave(int) { return SV_ERR_NO_TIMER; }
int svStopWave(int) { return SV_ERR_NO_TIMER; }
int svEnableWavKey(int, const char*) { return 0; }
}
