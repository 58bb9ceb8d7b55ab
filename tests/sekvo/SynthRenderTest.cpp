// The built-in synthesizer rendered offline: every message lands at the
// audio frame of the millisecond that sent it, not at the edge of a render.
#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace sekvo_test
