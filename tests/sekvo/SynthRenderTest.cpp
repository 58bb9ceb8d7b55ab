// The built-in synthesizer rendered offline: every message lands at the
// audio frame of the millisecond that sent it, not at the edge of a render.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Mixer.h"
#include "SmfBuilder.h"
#include "TestApi.h"
#include "sekvo.h"

namespace sekvo_test {
namespace {

bool HaveSoundFont() {
  const char* env = std::getenv("SEKVO_SOUNDFONT");
  return (env && access(env, R_OK) == 0) || access("/usr/share/sounds/sf2/TimGM6mb.sf2", R_OK) == 0;
}

int FirstSound(const std::vector<int16_t>& pcm, int fromFrame) {
  for (size_t i = static_cast<size_t>(fromFrame) * 2; i < pcm.size(); ++i)
    if (pcm[i] != 0) return static_cast<int>(i / 2);
  return -1;
}

// Renders a one-note song offline: all messages are queued first (1000
// ticks), then one second is rendered in one piece. Returns the first frame
// with sound.
int RenderOnset(uint32_t firstDelta) {
  sekvo::TestUseCapture(false);
  sekvo::TestUseSimulatedTimer(true);
  sekvo::TestUseOfflineAudio(true);
  int onset = -2;
  if (svInit(-1) == SV_OK) {
    sekvo::TestResetAccumulator();
    Bytes song = Smf(96, {TrackBuilder().Ev(firstDelta, {0x90, 60, 120}).Ev(24, {0x80, 60, 0}).End()});
    if (svLoadMID(WriteTemp(song, "synth.mid").c_str(), 0) == SV_OK) {
      svPlay(0);
      sekvo::SekvoTickForTest(1000);
      std::vector<int16_t> pcm(2 * 44100);
      sekvo::MixerRenderOffline(pcm.data(), 44100);
      onset = FirstSound(pcm, 0);
    }
  }
  svEnd();
  sekvo::TestUseOfflineAudio(false);
  sekvo::TestUseCapture(true);
  return onset;
}

TEST(SynthRender, NotesSoundAtTheFrameOfTheirTick) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  // Division 96: the first event at time 0 plays at tick 6, a first delta of
  // 96 at tick 500 (frames 264.6 and 22050 at 44100 Hz). The same note in
  // both songs, so the attack looks the same: the onsets must lie 494 ms apart,
  // each within half a FluidSynth block (32 frames) of its frame.
  int early = RenderOnset(0);
  int late = RenderOnset(96);
  ASSERT_GT(early, 0);
  ASSERT_GT(late, 0);
  EXPECT_NEAR(late - early, (500 - 6) * 44.1, 64);
  EXPECT_GT(early, 200);  // not at the start of the render
}

// A song with a long rest, rendered the way a sound card asks for it: every
// 10 ms the ticks, then 441 frames. Returns the output and the synthesizer
// blocks rendered in each 10 ms.
struct RestRender {
  std::vector<int16_t> pcm;
  std::vector<uint64_t> blocks;
};

RestRender RenderWithRest(bool alwaysRender) {
  sekvo::TestUseCapture(false);
  sekvo::TestUseSimulatedTimer(true);
  sekvo::TestUseOfflineAudio(true);
  sekvo::TestSynthAlwaysRenders(alwaysRender);
  RestRender r;
  if (svInit(-1) == SV_OK) {
    sekvo::TestResetAccumulator();
    // Division 96 (a step of 5.208 ms): a short note at the start and the
    // same note 1152 steps (6 s) later.
    Bytes song = Smf(96, {TrackBuilder()
                              .Ev(0, {0x90, 60, 120})
                              .Ev(24, {0x80, 60, 0})
                              .Ev(1128, {0x90, 60, 120})
                              .Ev(48, {0x80, 60, 0})
                              .End(96)});
    if (svLoadMID(WriteTemp(song, "rest.mid").c_str(), 0) == SV_OK) {
      svPlay(0);
      std::vector<int16_t> chunk(2 * 441);
      for (int t = 0; t < 7000; t += 10) {
        sekvo::SekvoTickForTest(10);
        uint64_t before = sekvo::TestSynthBlocksRendered();
        sekvo::MixerRenderOffline(chunk.data(), 441);
        r.blocks.push_back(sekvo::TestSynthBlocksRendered() - before);
        r.pcm.insert(r.pcm.end(), chunk.begin(), chunk.end());
      }
    }
  }
  svEnd();
  sekvo::TestSynthAlwaysRenders(false);
  sekvo::TestUseOfflineAudio(false);
  sekvo::TestUseCapture(true);
  return r;
}

double Rms(const std::vector<int16_t>& pcm, int fromFrame, int frames) {
  double sum = 0;
  for (int i = 2 * fromFrame; i < 2 * (fromFrame + frames); ++i) sum += double(pcm[i]) * pcm[i];
  return std::sqrt(sum / (2.0 * frames));
}

TEST(SynthRender, ARestLeavesTheSynthesizerAloneAndTheNextNoteComesOnTime) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  RestRender idle = RenderWithRest(false);
  RestRender always = RenderWithRest(true);
  ASSERT_EQ(idle.pcm.size(), always.pcm.size());
  ASSERT_EQ(idle.blocks.size(), 700u);
  // Every 10 ms is 441 frames: about seven blocks of 64 when rendering.
  uint64_t idleRest = 0, alwaysRest = 0;
  for (int i = 400; i < 590; ++i) {  // 4.0 s to 5.9 s: the first note has died away
    idleRest += idle.blocks[size_t(i)];
    alwaysRest += always.blocks[size_t(i)];
  }
  EXPECT_EQ(idleRest, 0u);
  EXPECT_GE(alwaysRest, 190u * 441 / 64);
  // The first note is rendered as before, and the second starts at the same
  // frame, with the same strength.
  int first = FirstSound(idle.pcm, 0);
  EXPECT_EQ(first, FirstSound(always.pcm, 0));
  int second = FirstSound(idle.pcm, 441 * 590);
  ASSERT_GT(second, 0);
  EXPECT_EQ(second, FirstSound(always.pcm, 441 * 590));
  // Steps 1 and 1153 are played at ticks 6 and 6005 (the first tick t with
  // 1000 t >= 5208 k); each onset lies within half a block of its frame.
  EXPECT_NEAR(second - first, (6005 - 6) * 44.1, 64);
  double a = Rms(idle.pcm, second, 4410), b = Rms(always.pcm, second, 4410);
  EXPECT_GT(a, 100);
  EXPECT_NEAR(a / b, 1.0, 0.02);
  EXPECT_EQ(FirstSound(idle.pcm, 441 * 400), second) << "silence in the rest";
}

// A held note rendered offline at a volume level (100 is full): two seconds
// in one piece.
std::vector<int16_t> RenderAtLevel(int level) {
  sekvo::TestUseCapture(false);
  sekvo::TestUseSimulatedTimer(true);
  sekvo::TestUseOfflineAudio(true);
  std::vector<int16_t> pcm;
  if (svInit(-1) == SV_OK) {
    sekvo::TestResetAccumulator();
    // An organ chord: a steady level, well above the 16-bit steps at -40 dB.
    TrackBuilder track;
    track.Ev(0, {0xC0, 19}).Ev(0, {0xB0, 7, 100});
    for (uint8_t key : {48, 55, 60, 64, 67, 72}) track.Ev(0, {0x90, key, 127});
    Bytes song = Smf(96, {track.Ev(960, {0x80, 60, 0}).End()});
    if (svLoadMID(WriteTemp(song, "level.mid").c_str(), 0) == SV_OK) {
      svPlay(0);
      svSetVolumeLevel(level);
      sekvo::SekvoTickForTest(2000);
      pcm.resize(2 * 2 * 44100);
      sekvo::MixerRenderOffline(pcm.data(), 2 * 44100);
    }
  }
  svEnd();
  sekvo::TestUseOfflineAudio(false);
  sekvo::TestUseCapture(true);
  return pcm;
}

// The volume level falls evenly in decibels, 96 dB from full to 0: a level
// of 75 is 24 dB down, 60 is 38.4 dB down, whatever the channel volumes' own
// law does with the scaled values.
TEST(SynthRender, TheVolumeLevelFallsEvenlyInDecibels) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  const std::vector<int16_t> full = RenderAtLevel(100);
  ASSERT_FALSE(full.empty());
  const double fullRms = Rms(full, 13230, 22050);  // 0.3 s to 0.8 s
  ASSERT_GT(fullRms, 1000);
  for (auto [level, db] : {std::pair{75, -24.0}, std::pair{60, -38.4}}) {
    const std::vector<int16_t> pcm = RenderAtLevel(level);
    ASSERT_FALSE(pcm.empty());
    EXPECT_NEAR(20 * std::log10(Rms(pcm, 13230, 22050) / fullRms), db, 1.0) << level;
  }
}

}  // namespace
}  // namespace sekvo_test
