// The SDL2 audio device that drives the mixer in live mode.
#pragma once
#include <cstdint>

namespace sekvo {

using AudioFill = void (*)(int16_t* interleavedStereo, int frames);

// Opens the default output (16-bit stereo at sampleRate, bufferFrames per
// callback); without one it falls back to SDL's dummy driver.
bool AudioDeviceOpen(int sampleRate, int bufferFrames, AudioFill fill);
void AudioDeviceClose();
int AudioDeviceBufferFrames();

}  // namespace sekvo
