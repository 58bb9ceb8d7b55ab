// The built-in synthesizer: FluidSynth with a General MIDI SoundFont,
// rendered through the mixer. Every message is stamped with the callback
// count that sent it and applied at the audio frame belonging to that
// millisecond, so the timer thread's jitter does not reach the music; live,
// that costs a fixed latency of about one audio buffer.
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Mixer.h"
#include "MidiOut.h"
#include "OutputChain.h"
#include "TestApi.h"
#include "VolumeTaper.h"

namespace sekvo {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBlock = 64;          // FluidSynth renders in blocks of this many frames
constexpr int kQueue = 8192;        // pending messages
constexpr int kSysexSlots = 8;
constexpr int kSysexSize = 8192;

bool gFollowMixerClock = false;
bool gAlwaysRender = false;
std::atomic<uint64_t> gBlocksRendered{0};

// The synthesizer is left alone once it has no voice and its output has
// stayed below this level (-120 dB, far under the last bit of 16-bit output)
// for kQuietBlocks blocks in a row (the reverberation has died away), until
// the next message arrives.
constexpr float kQuietLevel = 1e-6f;
constexpr int kQuietBlocks = 16;

const char* FindSoundFont() {
  const char* env = std::getenv("SEKVO_SOUNDFONT");
  if (env && *env) return env;
  static const char* const kPaths[] = {
      "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
      "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/soundfonts/default.sf2"};
  for (const char* p : kPaths)
    if (access(p, R_OK) == 0) return p;
  return nullptr;
}

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

struct Pending {
  int64_t frame;
  uint32_t message;  // short message, or 0 for a SysEx in sysex slot `slot`
  int slot;          // kLevelSlot: a master volume level
  int length;
  double level = 1.0;
};

constexpr int kLevelSlot = -2;

// The output gain that turns the channel volumes' own law (40 log10 of the
// scaled value, so level squared) into the library's volume law: a fade then
// falls evenly in decibels. 1 at full level and above it.
float LevelGain(double level) {
  if (level >= 1.0 || level <= 0.0) return 1.0f;
  return static_cast<float>(dsp::TaperGain(level) / (level * level));
}

class SynthOut : public MidiOut {
 public:
  ~SynthOut() override {
    if (loader_.joinable()) loader_.join();
    if (attached_) MixerSetSynth(nullptr, nullptr);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    if (mixerOpen_) MixerClose();
  }

  bool Open() {
    const char* font = FindSoundFont();
    if (!font) return false;
    if (!MixerOpen(kSampleRate)) return false;
    mixerOpen_ = true;
    live_ = !MixerIsOffline() || gFollowMixerClock;
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", MixerSampleRate());
    chain_ = dsp::OutputChain(MixerSampleRate());
    fluid_settings_setint(settings_, "synth.device-id", 16);  // so GS and XG resets are honoured
    // The same master gain as the GS/XG player, so the three music sets sit at
    // one level against the effects (FluidSynth's default 0.2 is 10 dB quieter).
    fluid_settings_setnum(settings_, "synth.gain", 0.6);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) return false;
    // The SoundFont loads on a thread of its own, so that svInit (and the
    // program's start-up with it) does not wait for it. Until it is in, the
    // synthesizer renders nothing and takes no messages; they wait in the
    // queue, and songs wait in WaitReady.
    font_ = font;
    try {
      loader_ = std::thread([this] {
        loaded_ = fluid_synth_sfload(synth_, font_, 1) != FLUID_FAILED;
        {
          std::lock_guard<std::mutex> lock(readyLock_);
          ready_ = true;
        }
        readyWake_.notify_all();
      });
    } catch (...) {
      return false;
    }
    latency_ = 2 * MixerBufferFrames();
    base_ = NowNs();
    chunkStart_ = static_cast<int64_t>(MixerFramesRendered());
    MixerSetSynth(&SynthOut::RenderThunk, this);
    attached_ = true;
    return true;
  }

  void WaitReady() override {
    std::unique_lock<std::mutex> lock(readyLock_);
    readyWake_.wait(lock, [this] { return ready_.load(); });
  }

  bool Short(uint32_t message, uint32_t tick) override {
    std::lock_guard<std::mutex> lock(queueLock_);
    return Push(Target(tick), message, -1, 0);
  }

  void Level(double level, uint32_t tick) override {
    std::lock_guard<std::mutex> lock(queueLock_);
    if (Push(Target(tick), 0, kLevelSlot, 0)) queue_[(first_ + count_ - 1) % kQueue].level = level;
  }

  bool Long(const uint8_t* data, int length, uint32_t tick) override {
    if (length <= 0) return true;
    std::lock_guard<std::mutex> lock(queueLock_);
    int64_t frame = Target(tick);
    if (data[0] == 0xF0) {
      if (length > kSysexSize || sysexUsed_ == kSysexSlots) return false;
      int slot = sysexHead_;
      std::memcpy(sysex_[slot], data, length);
      sysexHead_ = (sysexHead_ + 1) % kSysexSlots;
      ++sysexUsed_;
      return Push(frame, 0, slot, length);
    }
    // A run of channel messages (with running status), as the level is sent.
    uint8_t status = 0;
    int i = 0;
    bool ok = true;
    while (i < length) {
      if (data[i] & 0x80) status = data[i++];
      if (status < 0x80 || status >= 0xF0) {
        ++i;
        continue;
      }
      int need = MidiMessageLength(status) - 1;
      if (length - i < need) break;
      uint32_t m = status | (uint32_t{data[i]} << 8) | (need == 2 ? uint32_t{data[i + 1]} << 16 : 0);
      i += need;
      ok = Push(frame, m, -1, 0) && ok;
    }
    return ok;
  }

 private:
  // The frame at which a message sent by callback `tick` sounds.
  int64_t Target(uint32_t tick) {
    int64_t frame = live_ && audioClock_ ? LiveFrame(tick) : GridFrame(tick);
    if (frame < lastFrame_) frame = lastFrame_;
    lastFrame_ = frame;
    return frame;
  }

  // Offline: callback count k is frame k x rate / 1000 from the first message.
  int64_t GridFrame(uint32_t tick) {
    int64_t rendered = chunkStart_.load();
    if (!anchored_) {
      anchored_ = true;
      anchorTick_ = tick;
      anchorFrame_ = rendered + (live_ ? latency_ : 0);
    }
    return anchorFrame_ + static_cast<int64_t>(tick - anchorTick_) * MixerSampleRate() / 1000;
  }

  // Live: the callback's place on the 1 ms grid (the timer runs late
  // callbacks at once, so the grid holds unless it restarted after a long
  // stall), converted by the audio clock, plus the latency.
  int64_t LiveFrame(uint32_t tick) {
    int64_t now = NowNs() - base_;
    int64_t at = gridTime_ + static_cast<int64_t>(tick - gridTick_) * 1000000;
    if (!gridSet_ || now - at > 50000000 || at - now > 2000000) {
      gridSet_ = true;
      gridTick_ = tick;
      gridTime_ = now;
      at = now;
    }
    double frame = audioOffset_.load() + static_cast<double>(at) * MixerSampleRate() * 1e-9;
    return static_cast<int64_t>(frame) + latency_;
  }

  bool Push(int64_t frame, uint32_t message, int slot, int length) {
    if (count_ == kQueue) return false;
    queue_[(first_ + count_) % kQueue] = {frame, message, slot, length};
    ++count_;
    return true;
  }

  void Apply(uint32_t m) {
    int status = m & 0xFF, d1 = (m >> 8) & 0x7F, d2 = (m >> 16) & 0x7F, ch = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
      case 0x90:
        if (d2) fluid_synth_noteon(synth_, ch, d1, d2);
        else fluid_synth_noteoff(synth_, ch, d1);
        break;
      case 0xA0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
      case 0xB0: fluid_synth_cc(synth_, ch, d1, d2); break;
      case 0xC0: fluid_synth_program_change(synth_, ch, d1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, ch, d1); break;
      case 0xE0: fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7)); break;
      default:
        if (status == 0xFF) fluid_synth_system_reset(synth_);
        break;
    }
  }

  void ApplySysex(const uint8_t* data, int length) {
    // FluidSynth takes the bytes between F0 and F7.
    int n = length - 1;
    if (n > 0 && data[length - 1] == 0xF7) --n;
    if (n > 0) fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data + 1), n, nullptr, nullptr, nullptr, 0);
  }

  // Applies the messages that fall before the middle of the block starting at
  // `blockStart`, so that each lands within half a block of its frame.
  void ApplyDue(int64_t blockStart) {
    std::lock_guard<std::mutex> lock(queueLock_);
    while (count_ > 0 && queue_[first_].frame < blockStart + kBlock / 2) {
      const Pending& p = queue_[first_];
      if (p.slot == kLevelSlot) {
        chain_.SetGain(LevelGain(p.level));
      } else if (p.slot >= 0) {
        ApplySysex(sysex_[p.slot], p.length);
        sysexTail_ = (sysexTail_ + 1) % kSysexSlots;
        --sysexUsed_;
      } else {
        Apply(p.message);
      }
      first_ = (first_ + 1) % kQueue;
      --count_;
    }
  }

  static void RenderThunk(float* left, float* right, int frames, uint64_t firstFrame, void* user) {
    auto* self = static_cast<SynthOut*>(user);
    if (self->live_) self->FollowAudioClock(firstFrame);
    self->Render(left, right, frames);
  }

  // The device asks for frame `firstFrame` now: keep a smoothed offset
  // between the audio frame count and the monotonic clock.
  void FollowAudioClock(uint64_t firstFrame) {
    double now = static_cast<double>(NowNs() - base_);
    double offset = static_cast<double>(firstFrame) - now * MixerSampleRate() * 1e-9;
    if (!audioClock_) {
      audioOffset_ = offset;
      audioClock_ = true;
    } else {
      double o = audioOffset_.load();
      audioOffset_ = o + (offset - o) * 0.125;
    }
  }

  // Nothing to render: no voice and silent output for a while (only a
  // message can start a voice, and none is waiting).
  bool Idle() {
    if (gAlwaysRender || quietBlocks_ < kQuietBlocks) return false;
    std::lock_guard<std::mutex> lock(queueLock_);
    return count_ == 0;
  }

  void NoteQuiet() {
    float peak = 0.0f;
    for (int i = 0; i < kBlock; ++i) peak = std::max({peak, std::fabs(carryL_[i]), std::fabs(carryR_[i])});
    if (peak < kQuietLevel && fluid_synth_get_active_voice_count(synth_) == 0) {
      if (quietBlocks_ < kQuietBlocks) ++quietBlocks_;
    } else {
      quietBlocks_ = 0;
    }
  }

  void Render(float* left, float* right, int frames) {
    int done = 0;
    while (done < frames) {
      if (carryLeft_ == 0) {
        int64_t start = chunkStart_.load();
        if (!ready_.load() || !loaded_ || Idle()) {
          // A block of silence without the synthesizer (the blocks keep
          // their places, so the next note lands where it would have).
          std::fill(carryL_, carryL_ + kBlock, 0.0f);
          std::fill(carryR_, carryR_ + kBlock, 0.0f);
        } else {
          ApplyDue(start);
          fluid_synth_write_float(synth_, kBlock, carryL_, 0, 1, carryR_, 0, 1);
          chain_.Process(carryL_, carryR_, kBlock);
          gBlocksRendered.fetch_add(1, std::memory_order_relaxed);
          NoteQuiet();
        }
        carryPos_ = 0;
        carryLeft_ = kBlock;
        chunkStart_ = start + kBlock;
      }
      int n = std::min(carryLeft_, frames - done);
      for (int i = 0; i < n; ++i) {
        left[done + i] += carryL_[carryPos_ + i];
        right[done + i] += carryR_[carryPos_ + i];
      }
      carryPos_ += n;
      carryLeft_ -= n;
      done += n;
    }
  }

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  const char* font_ = nullptr;
  std::thread loader_;
  std::mutex readyLock_;
  std::condition_variable readyWake_;
  std::atomic<bool> ready_{false};
  bool loaded_ = false;  // written before ready_ is set
  bool mixerOpen_ = false;
  bool attached_ = false;
  bool live_ = true;
  int latency_ = 0;

  // Frame of the first sample of the next block FluidSynth renders.
  std::atomic<int64_t> chunkStart_{0};
  dsp::OutputChain chain_;  // the level's gain, DC blocker and limiter (audio thread)
  float carryL_[kBlock];
  float carryR_[kBlock];
  int carryPos_ = 0;
  int carryLeft_ = 0;
  int quietBlocks_ = 0;  // audio thread only

  // The audio clock (written by the audio thread).
  int64_t base_ = 0;
  std::atomic<double> audioOffset_{0.0};
  std::atomic<bool> audioClock_{false};

  std::mutex queueLock_;
  bool gridSet_ = false;
  uint32_t gridTick_ = 0;
  int64_t gridTime_ = 0;
  bool anchored_ = false;
  uint32_t anchorTick_ = 0;
  int64_t anchorFrame_ = 0;
  int64_t lastFrame_ = 0;
  Pending queue_[kQueue];
  int first_ = 0;
  int count_ = 0;
  uint8_t sysex_[kSysexSlots][kSysexSize];
  int sysexHead_ = 0;
  int sysexTail_ = 0;
  int sysexUsed_ = 0;
};

}  // namespace

void TestFollowMixerClock(bool on) { gFollowMixerClock = on; }
void TestSynthAlwaysRenders(bool on) { gAlwaysRender = on; }
uint64_t TestSynthBlocksRendered() { return gBlocksRendered.load(); }

MidiOut* SynthOutOpen() {
  auto* out = new SynthOut;
  if (!out->Open()) {
    delete out;
    return nullptr;
  }
  return out;
}

}  // namespace sekvo
