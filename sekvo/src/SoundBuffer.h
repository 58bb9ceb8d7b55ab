// Sound buffers of the mixer: what the wave slots and the WavKey voices play.
//
// A buffer holds a shared, read-only sample (so duplicates share one data
// block), a volume and a pan in hundredths of a decibel (0 .. -10000; a pan
// attenuates the opposite side by its value), a frequency in samples per
// second, and a play position. A buffer plays once and stops at its end. It
// is resampled to the mixer's rate with linear interpolation.
#pragma once

#include "WaveFile.h"

namespace sekvo {

// 32 wave slots + 32 WavKey voices, and 32 more for a definition being
// loaded while the previous one is still in use.
constexpr int SOUND_BUFFERS = 96;
constexpr int VOLUME_SILENT = -10000;

// Creates a buffer from a file's data; -1 when the table is full or the
// format cannot be played.
int BufferCreate(const WaveData& wave);
// A second buffer sharing the sample of h, with h's volume, pan and frequency.
int BufferDuplicate(int h);
void BufferRelease(int h);
bool BufferValid(int h);

void BufferPlay(int h);    // from the current position, once
void BufferStop(int h);
void BufferRewind(int h);  // position 0
bool BufferPlaying(int h);
int BufferPosition(int h);  // in sample frames

void BufferSetVolume(int h, int centibels);
int BufferVolume(int h);
void BufferSetPan(int h, int centibels);
void BufferSetFrequency(int h, int samplesPerSec);

// Adds every playing buffer into left/right, frames frames at outRate.
// Called by the mixer's fill. With `playCalls` (room for SOUND_BUFFERS), the
// moments (monotonic ns) of the BufferPlay calls of the buffers whose first
// frame is in this mix go there, and their number is returned.
int BuffersMix(float* left, float* right, int frames, int outRate, int64_t* playCalls = nullptr);

}  // namespace sekvo
