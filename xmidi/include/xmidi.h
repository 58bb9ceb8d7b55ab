/* XMIDI: a MIDI-file player with its own synthesizer and audio output.
 * Plays one Standard MIDI File (format 0 or 1) at a time; GS and XG system
 * messages in the file are honoured. A song that carries the
 * sequencer-specific loop marks 0x5800 (mark) and 0x5801 (jump) loops
 * between them.
 *
 * Every call returns 0 for done and 1 for a refusal (XMIDIGetMillisecond
 * returns a position). Calls may come from any thread; they exclude each
 * other and the audio output with one lock.
 *
 * Output: the first of PulseAudio, SDL2 and ALSA that opens, or, when none
 * does, a silent renderer that keeps the song going at real time.
 * XMIDI_AUDIO in the environment picks one of them ("pulseaudio", "sdl2",
 * "alsa"); "file" writes the output at real time to the 16-bit stereo
 * 44100 Hz WAVE file named by XMIDI_AUDIO_FILE (default "xmidi.wav"), made
 * anew by every XMIDIOpen; "none" opens no output at all (the song does not
 * advance; for tests). The General MIDI SoundFont is $XMIDI_SOUNDFONT,
 * $SEKVO_SOUNDFONT or the first of /usr/share/sounds/sf2/TimGM6mb.sf2,
 * FluidR3_GM.sf2 and default-GM.sf2. Over it lie the GS SoundFonts, those
 * of $XMIDI_GS_SOUNDFONT (a list separated by ':'; set but empty: none) or
 * else /usr/share/sounds/sf2/FluidR3_GM.sf2 (GS variation tones and drum
 * kits) and FluidR3_GS.sf2 (GS effect variations), where installed; their
 * tones answer the bank and program choices they have, all others fall
 * through to the General MIDI tones. Link with pkg-config: xmidi. */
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

/* Makes the synthesizer, loads the SoundFont and starts the audio output.
 * Returns 0, also when already open (nothing changes); 1 when the
 * synthesizer cannot be made or no SoundFont loads (nothing stays open).
 * Having no audio device is no failure: the silent renderer runs. */
XMIDI_API int XMIDIOpen(void);

/* Stops the output and any song, and releases the synthesizer. Returns 0,
 * also when not open. XMIDIOpen may open again. */
XMIDI_API int XMIDIClose(void);

/* Stops the song that plays, if any, and plays the file `path` from its
 * start. Returns 0 when it plays; 1 when path is null, the player is not
 * open, or the file cannot be read or is not a Standard MIDI File of format
 * 0 or 1 (with the player open, the previous song is stopped in every case). */
XMIDI_API int XMIDIPlay(const char* path);

/* Stops the song; the synthesizer stays open. Returns 0, also when nothing
 * plays or the player is not open. */
XMIDI_API int XMIDIStop(void);

/* Sets the master volume: 0 silent .. 128 full (the start value); values
 * outside are clamped to 0..128. It applies at once and is kept across
 * songs and across XMIDIClose and XMIDIOpen. Always returns 0. */
XMIDI_API int XMIDISetVolume(int volume);

/* Returns the position of the playing song in milliseconds from its start
 * (0 and up; it goes back at a loop's jump), or -1 when no song plays (not
 * open, stopped, or ended). */
XMIDI_API long XMIDIGetMillisecond(void);

#ifdef __cplusplus
}
#endif

#endif /* XMIDI_H */
