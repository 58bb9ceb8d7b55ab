// The volume level and fades.
#include "SekvoFixture.h"

namespace sekvo_test {
namespace {

using Fade = SekvoTest;

Bytes LongSong() {
  // Channel 0 volume 100, then a long held note (about 52 s).
  return Smf(96, {TrackBuilder().Ev(0, {0xB0, 7, 100}).Ev(0, {0x90, 60, 100}).End(960 * 10)});
}

std::vector<uint32_t> LevelTicks() {
  std::vector<uint32_t> ticks;
  for (const auto& m : sekvo::TestCaptured())
    if (m.isLong && m.bytes.size() == 48) ticks.push_back(m.tick);
  return ticks;
}

TEST_F(Fade, VolumeLevelScalesChannelVolumeAtOnceAndInEvents) {
  Play(LongSong());
  Tick(10);
  EXPECT_EQ(TicksOf("S B0 07 64"), std::vector<uint32_t>{6});
  sekvo::TestClearCaptured();
  EXPECT_EQ(svSetVolumeLevel(50), 100);
  ASSERT_EQ(sekvo::TestCaptured().size(), 1u);
  const auto& bytes = sekvo::TestCaptured()[0].bytes;
  EXPECT_EQ(bytes[2], 50);   // 100 x 0.5
  EXPECT_EQ(bytes[5], 31);   // 63 x 0.5
  EXPECT_EQ(svGetVolumeLevel(), 50);
  // A scaled value never exceeds 127.
  EXPECT_EQ(svSetVolumeLevel(149), 50);
  EXPECT_EQ(sekvo::TestCaptured()[1].bytes[2], 127);
  EXPECT_EQ(svSetVolumeLevel(150), SV_ERR_RANGE);
  EXPECT_EQ(svSetVolumeLevel(-1), SV_ERR_RANGE);
  EXPECT_EQ(svGetVolumeLevel(), 149);
  // svPlay resets the level to 100 % and sends the channel volumes.
  svPlay(0);
  EXPECT_EQ(svGetVolumeLevel(), 100);
}

TEST_F(Fade, FadeOutOf1000MsStepsEvery29MsAndPausesAfterward) {
  Play(LongSong());
  Tick(100);
  sekvo::TestClearCaptured();
  ASSERT_EQ(svFadeControl(1, 1000), SV_OK);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_FADING_OUT);
  Tick(1000);
  // 35 planned steps at 14, 43, ... 1000 ms; the last two would go below 0.
  std::vector<uint32_t> expected;
  for (int i = 0; i < 33; ++i) expected.push_back(100 + 14 + 29 * i);
  EXPECT_EQ(LevelTicks(), expected);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_FADING_OUT);
  Tick(1);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PAUSED);
  EXPECT_EQ(svGetStatus(0), SV_STATUS_PAUSED);
  EXPECT_EQ(svGetVolumeLevel(), 0);
  // The pause turns all sound off and the song stays put until svResume.
  auto all = Messages();
  auto off = AllSoundOff();
  ASSERT_GE(all.size(), 16u);
  EXPECT_EQ(std::vector<std::string>(all.end() - 16, all.end()), off);
  int played = svGetSpentTime(1);
  Tick(100);
  EXPECT_EQ(svGetSpentTime(1), played);
  svResume();
  Tick(10);
  EXPECT_EQ(svGetSpentTime(1), played + 10);
}

TEST_F(Fade, FadeInFromSilenceOver2200MsEndsNear105) {
  Play(LongSong());
  svSetVolumeLevel(0);
  sekvo::TestClearCaptured();
  ASSERT_EQ(svFadeControl(2, 2200), SV_OK);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_FADING_IN);
  Tick(2201);
  EXPECT_EQ(LevelTicks().size(), 35u);  // interval 64 ms
  EXPECT_EQ(LevelTicks()[0], 2200u - 2176u);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
  EXPECT_EQ(svGetVolumeLevel(), 105);
}

TEST_F(Fade, RefusalsAndChanges) {
  EXPECT_EQ(svFadeControl(1, 1000), SV_ERR_FADE);  // stopped
  Play(LongSong());
  struct Case {
    int type, ms, result;
  } cases[] = {{1, 499, SV_ERR_FADE}, {1, 65536, SV_ERR_FADE}, {1, 500, SV_OK},
               {1, 3000, SV_ERR_FADE}, {2, 3000, SV_OK},  // turns the fade-out into a fade-in
               {2, 3000, SV_OK},                          // at full level: nothing to fade
               {0, 100, SV_ERR_FADE}, {0, 1000, SV_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "," << c.ms);
    EXPECT_EQ(svFadeControl(c.type, c.ms), c.result);
  }
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
  svSetVolumeLevel(50);
  EXPECT_EQ(svFadeControl(2, 3000), SV_OK);
  EXPECT_EQ(svFadeControl(2, 3000), SV_ERR_FADE);
  EXPECT_EQ(svFadeControl(0, 3000), SV_OK);  // cancels, the level stays
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
  EXPECT_EQ(svGetVolumeLevel(), 50);
  // A fade-in at full level does nothing and ends a running fade-out.
  svSetVolumeLevel(100);
  ASSERT_EQ(svFadeControl(1, 3000), SV_OK);
  EXPECT_EQ(svFadeControl(2, 3000), SV_OK);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
  // An ended song refuses.
  Play(Smf(96, {TrackBuilder().End(1)}));
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_ENDED);
  EXPECT_EQ(svFadeControl(1, 1000), SV_ERR_FADE);
}

TEST_F(Fade, FadeRequestedWhilePausedCountsOnlyAfterResume) {
  Play(LongSong());
  Tick(50);
  svMute();
  ASSERT_EQ(svFadeControl(1, 500), SV_OK);
  sekvo::TestClearCaptured();
  Tick(1000);
  EXPECT_TRUE(LevelTicks().empty());
  svResume();
  Tick(502);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PAUSED);
  // A fade type other than 1 or 2 is kept but does nothing.
  svPlay(0);
  EXPECT_EQ(svFadeControl(3, 600), SV_OK);
  Tick(1000);
  EXPECT_EQ(svGetVolumeLevel(), 100);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
}

}  // namespace
}  // namespace sekvo_test
