// WavKey's tables and the definition loader, shared by WavKey.cpp and the
// wave player's exported functions.
#pragma once

namespace sekvo {

constexpr int WAVKEY_VOICES = 32;
constexpr int WAVKEY_SAMPLES_MAX = 8;
constexpr int WAVKEY_NOTE_MAX = 116;  // the frequency table ends here

extern int wavKeyOn;

// svEnableWavKey(1, path) with the wave player open: reads the definition
// file and its WAVE files without the sequencer lock, then takes the lock to
// switch WavKey on and put the new tables in place of the old ones. Returns
// 0 done, 1 a set without samples / too many voices or samples (what was
// loaded before stays), 5 no file or a sample that cannot be read (tables
// reset).
int WavKeyEnable(const char* path);

// The frequency table entry of a note 0..116 (e[n + 3]).
int WavKeyNoteFrequency(int note);

// For tests: the voice that plays (channel, note), or -1.
int WavKeyVoiceOf(int ch, int note);
// For tests: the buffer handle of a voice, or -1.
int WavKeyVoiceBuffer(int voice);
bool WavKeyVoiceActive(int voice);

// Releases every voice buffer and resets the tables.
void WavKeyReleaseAll();

}  // namespace sekvo
