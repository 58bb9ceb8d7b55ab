// Mixer: sums the synthesizer and the sound buffers into a 16-bit stereo
// stream for the audio device or for offline rendering; the sum saturates.
#include "Mixer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "AudioDevice.h"
#include "SoundBuffer.h"

namespace sekvo {

namespace {

constexpr int kLiveBufferFrames = 512;
// Frames mixed in one pass, the size of the scratch buffers; a longer request is split, so 10000
// frames go through as 4096, 4096 and 1808.
constexpr int kMaxChunk = 4096;

std::mutex gMixLock;  // guards the synth pointer and the scratch buffers
SynthRender gSynth = nullptr;
void* gSynthUser = nullptr;
std::atomic<uint64_t> gFrames{0};
int gRate = 44100;
int gUsers = 0;
bool gOffline = false;
bool gDeviceOpen = false;
float gLeft[kMaxChunk];
float gRight[kMaxChunk];

int16_t ToSample(float v) {
  float s = v * 32767.0f;
  if (s > 32767.0f) s = 32767.0f;
  if (s < -32768.0f) s = -32768.0f;
  return static_cast<int16_t>(s);
}

}  // namespace

void MixerSetOffline(bool offline) { gOffline = offline; }
bool MixerIsOffline() { return gOffline; }

bool MixerOpen(int sampleRate) {
  // Later opens only raise the count, so the rate given by the first one stays in force.
  if (gUsers > 0) {
    ++gUsers;
    return true;
  }
  gRate = sampleRate;
  gFrames = 0;
  if (!gOffline) {
    // Failure leaves gUsers at 0, so no MixerClose is owed and the next open tries the device
    // again.
    if (!AudioDeviceOpen(sampleRate, kLiveBufferFrames, MixerFill)) return false;
    gDeviceOpen = true;
  }
  gUsers = 1;
  return true;
}

void MixerClose() {
  if (gUsers == 0) return;
  if (--gUsers > 0) return;
  if (gDeviceOpen) {
    AudioDeviceClose();
    gDeviceOpen = false;
  }
}

bool MixerIsOpen() { return gUsers > 0; }

void MixerSetSynth(SynthRender fn, void* user) {
  std::lock_guard<std::mutex> lock(gMixLock);
  gSynth = fn;
  gSynthUser = user;
}

int MixerSampleRate() { return gRate; }

int MixerBufferFrames() { return gDeviceOpen ? AudioDeviceBufferFrames() : kLiveBufferFrames; }

uint64_t MixerFramesRendered() { return gFrames.load(); }

void MixerFill(int16_t* out, int frames) {
  std::lock_guard<std::mutex> lock(gMixLock);
  while (frames > 0) {
    int n = std::min(frames, kMaxChunk);
    std::memset(gLeft, 0, sizeof(float) * n);
    std::memset(gRight, 0, sizeof(float) * n);
    // Runs with gMixLock held, so the synthesizer's function must not call MixerSetSynth, which
    // would lock the same mutex again.
    if (gSynth) gSynth(gLeft, gRight, n, gFrames.load(), gSynthUser);
    BuffersMix(gLeft, gRight, n, gRate);
    for (int i = 0; i < n; ++i) {
      out[2 * i] = ToSample(gLeft[i]);
      out[2 * i + 1] = ToSample(gRight[i]);
    }
    // Advanced after each chunk, so a 10000-frame request starting at frame 0 passes 0, 4096 and
    // 8192 as firstFrame.
    gFrames += static_cast<uint64_t>(n);
    out += 2 * n;
    frames -= n;
  }
}

void MixerRenderOffline(int16_t* out, int frames) { MixerFill(out, frames); }

}  // namespace sekvo
