// Mixer: sums the synthesizer and the sound buffers into a 16-bit stereo
// stream for the audio device or for offline rendering; the sum saturates.
#include "Mixer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include "AudioDevice.h"
#include "SoundBuffer.h"

namespace sekvo {

namespace {

// 256 frames (5.8 ms at 44.1 kHz) a callback: an effect started between two
// callbacks leaves with the next one. The device may give another size.
constexpr int kLiveBufferFrames = 256;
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

// Measurements of the live output (SEKVO_REPORT_TIMES set when the mixer
// opens): every fill's start and length and every effect's time from its
// play call to the end of the fill that holds its first frame, kept here
// and written to stderr when the mixer closes (mix lock).
struct FillRecord {
  int64_t start;
  int32_t renderNs;
  int32_t frames;
};
struct Report {
  static constexpr int kMax = 1 << 17;
  FillRecord fills[kMax];
  int64_t effects[kMax];
  int fillCount = 0;
  int effectCount = 0;
};
Report* gReport = nullptr;

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

void WriteReport() {
  std::lock_guard<std::mutex> lock(gMixLock);
  if (!gReport) return;
  std::fprintf(stderr, "mixer rate %d buffer %d\n", gRate, MixerBufferFrames());
  for (int i = 0; i < gReport->fillCount; ++i) {
    const FillRecord& f = gReport->fills[i];
    std::fprintf(stderr, "fill %lld %d %d\n", static_cast<long long>(f.start), f.renderNs, f.frames);
  }
  for (int i = 0; i < gReport->effectCount; ++i)
    std::fprintf(stderr, "effect %lld\n", static_cast<long long>(gReport->effects[i]));
  delete gReport;
  gReport = nullptr;
}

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
  if (gUsers > 0) {
    ++gUsers;
    return true;
  }
  gRate = sampleRate;
  gFrames = 0;
  if (!gOffline) {
    if (const char* r = std::getenv("SEKVO_REPORT_TIMES"); r && *r) {
      std::lock_guard<std::mutex> lock(gMixLock);
      if (!gReport) gReport = new (std::nothrow) Report;
    }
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
    WriteReport();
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
  const int64_t start = gReport ? NowNs() : 0;
  const int asked = frames;
  int64_t playCalls[SOUND_BUFFERS];
  int started = 0;
  while (frames > 0) {
    int n = std::min(frames, kMaxChunk);
    std::memset(gLeft, 0, sizeof(float) * n);
    std::memset(gRight, 0, sizeof(float) * n);
    if (gSynth) gSynth(gLeft, gRight, n, gFrames.load(), gSynthUser);
    started += BuffersMix(gLeft, gRight, n, gRate, gReport && frames == asked ? playCalls : nullptr);
    for (int i = 0; i < n; ++i) {
      out[2 * i] = ToSample(gLeft[i]);
      out[2 * i + 1] = ToSample(gRight[i]);
    }
    gFrames += static_cast<uint64_t>(n);
    out += 2 * n;
    frames -= n;
  }
  if (gReport) {
    const int64_t end = NowNs();
    if (gReport->fillCount < Report::kMax)
      gReport->fills[gReport->fillCount++] = {start, static_cast<int32_t>(end - start), asked};
    for (int i = 0; i < started && gReport->effectCount < Report::kMax; ++i)
      gReport->effects[gReport->effectCount++] = end - playCalls[i];
  }
}

void MixerRenderOffline(int16_t* out, int frames) { MixerFill(out, frames); }

}  // namespace sekvo
