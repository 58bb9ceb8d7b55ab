/* SEKVO: a MIDI sequencer and wave player in one shared library.
 *
 * One sequencer and one wave player per process, no handles: every function
 * takes integers, pointers or strings and returns an int. 0 (SV_OK) means
 * done; a refusal is one of the SV_ERR_* codes and leaves the state as it
 * was unless the function says otherwise. A few functions return a value
 * instead (a status, a time, a level): their notes say where such a value
 * can read like an error code.
 *
 * Arguments marked 16-bit use only the low 16 bits of the value, taken as a
 * signed number (65535 is -1).
 *
 * Order of calls: svInit first (the sequencer functions other than
 * svLoadMID, svFreeMID, svSetEventText and the getters do nothing useful
 * before it); songs are loaded with svLoadMID before svPlay; svInitWave
 * after svInit when both halves are used (svInit empties the wave slots), or
 * alone for waves only; svEnableWavKey after svInitWave; svEnd last (it also
 * closes the wave player). svSetEventText and svEnableLoop may be called at
 * any time and take effect at the next mark event.
 *
 * Threads: the library runs a 1 ms timer thread of its own (the sequencer
 * tick, fades, WavKey release) and an audio callback. Every function may be
 * called from any one thread of the caller; the state-changing calls and the
 * tick exclude each other with one lock. Link with pkg-config: sekvo. */
#ifndef SEKVO_H
#define SEKVO_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(SEKVO_BUILDING_LIBRARY)
#define SEKVO_API __attribute__((visibility("default")))
#else
#define SEKVO_API
#endif

/* Sequencer status (svGetStatus) and track states. */
#define SV_STATUS_STOPPED 1         /* after svInit and svStop */
#define SV_STATUS_PLAYING 2
#define SV_STATUS_PAUSED 4          /* svMute, the end of a fade-out, svSeekToPos */
#define SV_STATUS_ENDED 8           /* every track reached its end */
#define SV_STATUS_FADING_OUT 0x10000 /* replaces the status while a fade-out runs */
#define SV_STATUS_FADING_IN 0x20000  /* replaces the status while a fade-in runs */

/* Result codes (2 and 10 are not used). */
#define SV_OK 0
#define SV_ERR_NO_MEMORY 1   /* no memory for the song image */
#define SV_ERR_NO_TIMER 3    /* no 1 ms timer; also: the wave player is not open, no audio device */
#define SV_ERR_NOT_SMF 4     /* not a Standard MIDI File of format 0 or 1; also: the mixer refused a buffer */
#define SV_ERR_FILE 5        /* the file cannot be opened or read, or no file name */
#define SV_ERR_SLOT 6        /* slot outside 0..127, empty slot, or no current song */
#define SV_ERR_PLAYING 7     /* the slot holds the song that is playing */
#define SV_ERR_MIDI_OUT 8    /* the MIDI output cannot be opened, or it refused a message */
#define SV_ERR_FADE 9        /* fade refused */
#define SV_ERR_TEXT_LONG 11  /* a mark or jump text of 256 characters or more */
#define SV_ERR_RANGE 12      /* a value out of range */

/* MIDI output device numbers for svInit. */
#define SV_DEVICE_MAPPER (-1) /* the built-in synthesizer, or the ALSA port $SEKVO_MIDI_PORT */

/* ---- Sequencer ---------------------------------------------------------- */

/* Resets the whole sequencer (song slots emptied, current song -1, status
 * stopped, level 100 %, no fade, loop on, mark mode 0 with "*mark" and
 * "*jump"), opens MIDI output `device` and sends CC 7, 10 and 11 = 63 on
 * every channel; then empties the wave slots and starts the 1 ms timer.
 * device: SV_DEVICE_MAPPER (-1), or 0.. an ALSA sequencer port.
 * Returns SV_OK; SV_ERR_MIDI_OUT when the device does not open (nothing is
 * started); SV_ERR_NO_TIMER when no 1 ms timer can run (the output stays
 * open; svEnd closes it). */
SEKVO_API int svInit(int device);

/* Stops the timer, silences every channel (CC 120 on all 16) and every WavKey
 * voice, closes the MIDI output, frees every song image and closes the wave
 * player as svEndWave does. Always returns SV_OK. svInit may start again. */
SEKVO_API int svEnd(void);

/* Loads the whole file `path` into song slot `slot` (16-bit, 0..127),
 * replacing what the slot held. The content is not examined here. When the
 * slot holds the song that is playing, that song is stopped first, even if
 * the load then fails.
 * Returns SV_OK; SV_ERR_SLOT for a slot outside 0..127; SV_ERR_FILE when
 * path is null or the file cannot be opened or read; SV_ERR_NO_MEMORY when
 * no buffer of the file's size can be had (the slot is then empty). */
SEKVO_API int svLoadMID(const char* path, int slot);

/* Frees song slot `slot` (16-bit, 0..127). The current song number stays.
 * Returns SV_OK; SV_ERR_SLOT for a slot outside 0..127 or an empty slot;
 * SV_ERR_PLAYING when the slot holds the song that is playing (svStop it
 * first). */
SEKVO_API int svFreeMID(int slot);

/* Starts song `song` (16-bit, 0..127, or -1 for the current song again) from
 * its beginning; a playing song is stopped first. Starting sets the level to
 * 100 % and cancels a fade.
 * Always returns SV_OK: an empty slot, a file that is not a Standard MIDI
 * File of format 0 or 1, or no MIDI output leaves the song unstarted and the
 * status as it was (check svGetStatus). */
SEKVO_API int svPlay(int song);

/* Pauses: playing tracks and the status become SV_STATUS_PAUSED, every
 * channel and WavKey voice is silenced. Returns SV_OK; does nothing while no
 * MIDI output is open. */
SEKVO_API int svMute(void);

/* Continues after svMute, the end of a fade-out or svSeekToPos: paused tracks
 * and the status become SV_STATUS_PLAYING. Returns SV_OK; does nothing while
 * no MIDI output is open. */
SEKVO_API int svResume(void);

/* Stops the current song: every track and the status become
 * SV_STATUS_STOPPED, all sound off. Returns SV_OK; does nothing while no MIDI
 * output is open. */
SEKVO_API int svStop(void);

/* Moves the current song to `ms` milliseconds from its start (0 up to, not
 * including, its length) and leaves it paused there; svResume continues.
 * Returns SV_OK; SV_ERR_SLOT when there is no current song, its slot is
 * empty, or `ms` is at or past the song's end. */
SEKVO_API int svSeekToPos(int ms);

/* Chooses how loop marks are found.
 * mark == (const char*)-1: mark mode 255, marks are sequencer-specific
 * events; `jump`, taken as an integer, is the mark number (the jump is that
 * number + 1). Otherwise mark mode 0: `mark` and `jump` are the texts of the
 * mark and jump text events, each at most 255 characters.
 * Returns SV_OK; SV_ERR_TEXT_LONG when either text has 256 characters or
 * more, or is null (nothing is changed). */
SEKVO_API int svSetEventText(const char* mark, const char* jump);

/* Returns the status of the sequencer (track -1) or of track 0..37
 * (16-bit): one of SV_STATUS_STOPPED, _PLAYING, _PAUSED or _ENDED. While a
 * fade runs it returns SV_STATUS_FADING_OUT or SV_STATUS_FADING_IN, whatever
 * the track. Any other track number gives -1. */
SEKVO_API int svGetStatus(int track);

/* Returns, for kind (16-bit) 1, the milliseconds played of the current song
 * (reset by svPlay, set by svSeekToPos, counted only while playing); for any
 * other kind the milliseconds since svInit. Never an error code. */
SEKVO_API int svGetSpentTime(int kind);

/* Measures the length of song `song` (16-bit, 0..127, or -1 for the current
 * song) by running through the whole song without sound.
 * Returns the length in milliseconds; SV_ERR_SLOT (6) for a slot outside 0..127 or empty;
 * SV_ERR_NOT_SMF (4) when the slot holds no Standard MIDI File of format 0
 * or 1. Kept: the codes come back as plain numbers, like a length, so a
 * song 4 or 6 ms long reads the same as these errors. */
SEKVO_API int svGetTotalTime(int song);

/* Returns the slot of the song last started by svPlay (it stays after a
 * stop), or -1 before any svPlay since svInit. */
SEKVO_API int svGetCurSong(void);

/* Returns the master level in percent, truncated toward zero: 0..149 (100
 * after svInit and svPlay); it follows a running fade. Never an error code. */
SEKVO_API int svGetVolumeLevel(void);

/* Sets the master level to `percent` (16-bit, 0..149) and applies it to every
 * channel at once (it scales every CC 7).
 * Returns the previous level in percent (0..149), or SV_ERR_RANGE (12) for a
 * percent outside 0..149 (the level stays). Kept: this is not the usual
 * "0 = done": a previous level of 12 % reads the same as SV_ERR_RANGE, and a
 * previous level of 0 the same as SV_OK. */
SEKVO_API int svSetVolumeLevel(int percent);

/* type 1: fades out over `ms` milliseconds and then pauses (svResume
 * continues at the faded level); type 2: fades in to 100 % over `ms`
 * milliseconds; type 0: cancels a running fade where it is. ms: 500..65535.
 * Returns SV_OK (also for a fade-in at 100 % already: nothing runs);
 * SV_ERR_FADE when ms is outside 500..65535 (a cancel too), no song is
 * playing or paused, or a fade of the same type is running. */
SEKVO_API int svFadeControl(int type, int ms);

/* flag (16-bit) 1: jump marks are obeyed; any other value: they are ignored
 * and the song runs to its end. Always returns SV_OK. */
SEKVO_API int svEnableLoop(int flag);

/* Sends one short MIDI message at once: status byte in bits 0..7, data bytes
 * in bits 8..15 and 16..23.
 * Returns SV_OK; SV_ERR_MIDI_OUT when no output is open or it refused the
 * message. */
SEKVO_API int svSendMidiMessage(unsigned long message);

/* Sends `length` bytes from `data` as one long (system-exclusive) message.
 * Always returns SV_OK. Kept: nothing is sent, and SV_OK still returned, when
 * no MIDI output is open, data is null or length is 0 or less. */
SEKVO_API int svSendMidiExclusive(const void* data, int length);

/* ---- Wave player and WavKey --------------------------------------------- */

/* Opens the wave player: 32 wave slots mixed with the synthesizer into one
 * audio device (SDL2; with no sound card its dummy driver, silent).
 * window: ignored (kept for the interface; pass 0). quality (16-bit): 1, 2, 3
 * select 11025, 22050 and 44100 samples per second for the primary buffer;
 * any other value 22050. Calling it again while open changes the quality.
 * Returns SV_OK; SV_ERR_NO_TIMER when no audio device at all can be opened. */
SEKVO_API int svInitWave(void* window, int quality);

/* Releases every wave slot and WavKey voice and closes the wave player.
 * Returns SV_OK; SV_ERR_NO_TIMER (3) when the wave player was not open. */
SEKVO_API int svEndWave(void);

/* Loads the RIFF WAVE file `path` (PCM) into wave slot `slot` (16-bit,
 * 0..31), replacing what the slot held (the slot is emptied first).
 * Returns SV_OK; SV_ERR_NO_TIMER when the wave player is not open;
 * SV_ERR_RANGE for a slot outside 0..31; SV_ERR_FILE when the file cannot be
 * read or is not a PCM WAVE file; SV_ERR_NOT_SMF (4) when the mixer refused
 * the buffer. */
SEKVO_API int svLoadWaveFile(int slot, const char* path);

/* Sets the volume and pan of wave slot `slot` (16-bit, 0..31).
 * volume (16-bit): -10000..0, hundredths of a decibel of attenuation (0 full).
 * pan (16-bit): -400..400, hundredths of a decibel: a positive pan turns the
 * left side down by that much, a negative one the right side (0 centre).
 * Returns SV_OK (an empty slot: nothing happens); SV_ERR_RANGE for a volume,
 * pan or slot out of range; SV_ERR_NO_TIMER when the wave player is not open. */
SEKVO_API int svControlWave(int slot, int volume, int pan);

/* Plays wave slot `slot` (16-bit, 0..31) once from its beginning, restarting
 * it if it sounds. Returns SV_OK (an empty slot: nothing happens);
 * SV_ERR_RANGE for a slot outside 0..31; SV_ERR_NO_TIMER when the wave
 * player is not open. (SV_ERR_NOT_SMF, a refused play, does not happen with
 * this mixer.) */
SEKVO_API int svPlayWave(int slot);

/* Stops wave slot `slot` (16-bit, 0..31) and rewinds it. Returns SV_OK (an
 * empty slot: nothing happens); SV_ERR_RANGE for a slot outside 0..31;
 * SV_ERR_NO_TIMER when the wave player is not open. */
SEKVO_API int svStopWave(int slot);

/* flag 1: switches WavKey on with the definition file `path`: the MIDI
 * programs it names are then played with its wave samples instead of the
 * MIDI output. The definition and its WAVE files are loaded before the call
 * returns; their own failures are not reported, and nothing is loaded while
 * the wave player is not open. Any other flag: the WavKey tables are cleared.
 * Returns SV_OK; SV_ERR_FILE when flag is 1 and path is null or empty. */
SEKVO_API int svEnableWavKey(int flag, const char* path);

#ifdef __cplusplus
}
#endif

#endif /* SEKVO_H */
