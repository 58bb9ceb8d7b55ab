/* Hooks of libxmidi for tests and offline tools. With XMIDI_AUDIO=none in the
 * environment, XMIDIOpen opens no audio device and the song advances only as
 * XMIDITestRender renders it. Only the static build of the library
 * (xmidi_static) has them: the shared libxmidi exports its six calls alone,
 * and this header is not installed. */
#ifndef XMIDI_TEST_H
#define XMIDI_TEST_H

#include "xmidi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Renders frames samples per channel at 44100 Hz; 0 on success. */
XMIDI_API int XMIDITestRender(float* left, float* right, int frames);
/* The volume last set (0..128). */
XMIDI_API int XMIDITestVolume(void);
/* With on (set before XMIDIOpen), the renderer used without a sound card
 * (XMIDI_AUDIO=file, or no device opened) renders block after block as fast
 * as it can instead of at real time, so that a test can put every call
 * beside rendering. */
XMIDI_API void XMIDITestFastRender(int on);
/* How often a step that must run under the player's lock (changing or
 * dropping the player, setting the gain, waiting for the SoundFont) ran
 * without it since the library was loaded: 0 unless the library is faulty. */
XMIDI_API int XMIDITestLockMisuse(void);

#ifdef __cplusplus
}
#endif

#endif
