// The library's mixer: everything that sounds (the built-in synthesizer and
// the wave buffers) is mixed here into one 16-bit stereo stream, either for
// the SDL2 audio device (live) or into memory (offline rendering).
#pragma once
#include <cstdint>

namespace sekvo {

// Renders `frames` frames of the synthesizer, adding into left/right (which
// the mixer has cleared). firstFrame is the mixer's running frame number of
// the first of them, so a source can place events at exact frames.
using SynthRender = void (*)(float* left, float* right, int frames, uint64_t firstFrame, void* user);

// Offline mode (set before the first MixerOpen): no audio device is opened and
// the stream advances only through MixerRenderOffline.
void MixerSetOffline(bool offline);
bool MixerIsOffline();

// Open is counted: every successful MixerOpen needs one MixerClose. The first
// open starts the audio device (falling back to SDL's dummy driver when no
// device opens); false when not even that works.
bool MixerOpen(int sampleRate);
void MixerClose();
bool MixerIsOpen();

// Attaches (or with fn = nullptr detaches) the synthesizer. Returns only once
// the audio callback no longer uses the previous one.
void MixerSetSynth(SynthRender fn, void* user);

int MixerSampleRate();
int MixerBufferFrames();          // frames per audio callback (the live latency unit)
uint64_t MixerFramesRendered();   // frames produced since the mixer opened

// Offline: produces the next `frames` frames (interleaved L R) into memory.
void MixerRenderOffline(int16_t* interleavedStereo, int frames);

// The audio callback's body: produces the next `frames` frames.
void MixerFill(int16_t* interleavedStereo, int frames);

}  // namespace sekvo
