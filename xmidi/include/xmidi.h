/* XMIDI: a MIDI-file player with its own synthesizer and audio output.
 * Plays one Standard MIDI File at a time; GS and XG system messages in the
 * file are honoured. A song that carries the sequencer-specific loop marks
 * 0x5800 (mark) and 0x5801 (jump) loops between them.
 *
 * Output: the first of PulseAudio, SDL2 and ALSA that opens; XMIDI_AUDIO in
 * the environment picks one of them ("pulseaudio", "sdl2", "alsa"), "none"
 * opens no output (see xmidi_test.h), "file" writes the output at real time
 * to the 16-bit stereo 44100 Hz WAVE file named by XMIDI_AUDIO_FILE
 * (default "xmidi.wav"), made anew by every XMIDIOpen. */
#ifndef XMIDI_H
#define XMIDI_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(XMIDI_BUILDING_LIBRARY)
#define XMIDI_API __attribute__((visibility("default")))
#else
#define XMIDI_API
#endif

/* All calls return 0 on success and a non-zero value on failure. */
XMIDI_API int XMIDIOpen(void);
XMIDI_API int XMIDIClose(void);
XMIDI_API int XMIDIPlay(const char* path);       /* plays the file from its start */
XMIDI_API int XMIDIStop(void);
XMIDI_API int XMIDISetVolume(int volume);        /* 0 silent .. 128 full */
XMIDI_API long XMIDIGetMillisecond(void);        /* position of the song in ms, -1 when none */

#ifdef __cplusplus
}
#endif

#endif /* XMIDI_H */
