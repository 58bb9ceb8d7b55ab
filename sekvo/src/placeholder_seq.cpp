// Placeholder bodies so that the program links until the library is written.
#include "sekvo.h"
extern "C" {
// SoundService::OpenBgm does not look at this result and still sets BgmOpen to 1, so its later
// calls reach the functions below.
int svInit(int) { return SV_ERR_MIDI_OUT; }
int svEnd(void) { return 0; }
int svLoadMID(const char*, int) { return SV_ERR_FILE; }
int svFreeMID(int) { return SV_ERR_SLOT; }
int svPlay(int) { return 0; }
int svMute(void) { return 0; }
int svResume(void) { return 0; }
int svStop(void) { return 0; }
int svSeekToPos(int) { return SV_ERR_SLOT; }
int svSetEventText(const char*, const char*) { return 0; }
int svGetStatus(int) { return SV_STATUS_STOPPED; }
// GetBgmTime passes this 0 on, which differs from the -1 it gives while music is closed.
int svGetSpentTime(int) { return 0; }
int svGetTotalTime(int) { return SV_ERR_SLOT; }
// Song numbers start at 0, so -1 can stand for no song.
int svGetCurSong(void) { return -1; }
int svGetVolumeLevel(void) { return 100; }
int svSetVolumeLevel(int) { return 100; }
int svFadeControl(int, int) { return 0; }
int svEnableLoop(int) { return 0; }
int svSendMidiMessage(unsigned long) { return SV_ERR_MIDI_OUT; }
int svSendMidiExclusive(const void*, int) { return 0; }
}
