// Placeholder bodies so that the program links until the player is written.
#include "xmidi.h"
extern "C" {
int XMIDIOpen(void) { return 1; }
int XMIDIClose(void) { return 0; }
int XMIDIPlay(const char*) { return 1; }
int XMIDIStop(void) { return 0; }
int XMIDISetVolume(int) { return 0; }
long XMIDIGetMillisecond(void) { return -1; }
}
