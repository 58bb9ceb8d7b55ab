/* SEKVO: a MIDI sequencer and wave player in one shared library.
 *
 * One sequencer and one wave player per process; every function takes
 * integers or strings and returns a 32-bit result (0 = done, see the
 * SV_ERR_* codes). Arguments documented as 16-bit use only the low 16 bits
 * of the value, taken as a signed number. */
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
#define SV_STATUS_STOPPED 1
#define SV_STATUS_PLAYING 2
#define SV_STATUS_PAUSED 4
#define SV_STATUS_ENDED 8
#define SV_STATUS_FADING_OUT 0x10000
#define SV_STATUS_FADING_IN 0x20000

/* Result codes. */
#define SV_OK 0
#define SV_ERR_NO_MEMORY 1
#define SV_ERR_NO_TIMER 3    /* also: wave player not open / no audio device */
#define SV_ERR_NOT_SMF 4     /* also: the mixer refused a buffer */
#define SV_ERR_FILE 5
#define SV_ERR_SLOT 6
#define SV_ERR_PLAYING 7
#define SV_ERR_MIDI_OUT 8
#define SV_ERR_FADE 9
#define SV_ERR_TEXT_LONG 11
#define SV_ERR_RANGE 12

/* MIDI output device numbers for svInit. */
#define SV_DEVICE_MAPPER (-1) /* the built-in synthesizer, or $SEKVO_MIDI_PORT */

/* Sequencer */
SEKVO_API int svInit(int device);
SEKVO_API int svEnd(void);
SEKVO_API int svLoadMID(const char* path, int slot);
SEKVO_API int svFreeMID(int slot);
SEKVO_API int svPlay(int song);
SEKVO_API int svMute(void);
SEKVO_API int svResume(void);
SEKVO_API int svStop(void);
SEKVO_API int svSeekToPos(int ms);
/* mark == (const char*)-1 selects mark mode 255; jump is then the mark number. */
SEKVO_API int svSetEventText(const char* mark, const char* jump);
SEKVO_API int svGetStatus(int track);
SEKVO_API int svGetSpentTime(int kind);
SEKVO_API int svGetTotalTime(int song);
SEKVO_API int svGetCurSong(void);
SEKVO_API int svGetVolumeLevel(void);
SEKVO_API int svSetVolumeLevel(int percent);
SEKVO_API int svFadeControl(int type, int ms);
SEKVO_API int svEnableLoop(int flag);
SEKVO_API int svSendMidiMessage(unsigned long message);
SEKVO_API int svSendMidiExclusive(const void* data, int length);

/* Wave player and WavKey */
SEKVO_API int svInitWave(void* window, int quality);
SEKVO_API int svEndWave(void);
SEKVO_API int svLoadWaveFile(int slot, const char* path);
SEKVO_API int svControlWave(int slot, int volume, int pan);
SEKVO_API int svPlayWave(int slot);
SEKVO_API int svStopWave(int slot);
SEKVO_API int svEnableWavKey(int flag, const char* path);

#ifdef __cplusplus
}
#endif

#endif /* SEKVO_H */
