// Seek: the run-through's state copied into a paused song.
#include "SekvoFixture.h"

namespace sekvo_test {
namespace {

using Seek = SekvoTest;

// Division 96: a step is 5.208 ms. Channel state set early, notes every quarter.
Bytes SeekSong() {
  TrackBuilder t;
  t.Ev(0, {0xB0, 7, 100}).Ev(0, {0xC0, 5}).Ev(0, {0xE0, 0x00, 0x50}).Ev(0, {0xB0, 10, 20});
  for (int i = 0; i < 8; ++i) t.Ev(i == 0 ? 0 : 96, {0x90, uint8_t(60 + i), 100});
  t.End(96);
  return Smf(96, {t, TrackBuilder().Ev(0, {0xC1, 9}).End(96 * 2)});
}

TEST_F(Seek, PausesAtTheTargetAndRestoresVolumeProgramAndBend) {
  Play(SeekSong());
  Tick(30);
  svSetVolumeLevel(50);
  sekvo::TestClearCaptured();
  ASSERT_EQ(svSeekToPos(1600), SV_OK);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PAUSED);
  EXPECT_EQ(svGetStatus(0), SV_STATUS_PAUSED);
  EXPECT_EQ(svGetStatus(1), SV_STATUS_ENDED);  // track 1 ended before the target
  // The run stops at the first step whose time reaches 1600 ms: 308 x 5.208.
  EXPECT_EQ(svGetSpentTime(1), 1604);
  std::vector<std::string> expected = AllSoundOff();
  expected.insert(expected.end(), {"S B0 07 32", "S C0 05", "S E0 00 50", "S C1 09"});
  EXPECT_EQ(Messages(), expected);  // a playing song keeps its level (50 %)
  sekvo::TestClearCaptured();
  Tick(1000);
  EXPECT_TRUE(Messages().empty());
  svResume();
  Tick(600);
  // The run played steps 1..307: the notes of steps 1, 97, 193 and 289 are
  // behind, the one of step 385 comes 78 steps after the resume.
  auto all = Messages();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0], "S 90 40 64");
  EXPECT_NEAR(TicksOf("S 90 40 64")[0], 1030 + 78 * 5.208, 6.0);
}

// Every value the run saw is restored, the lowest and the highest alike,
// channel by channel in order; a channel the run never set gets nothing.
TEST_F(Seek, TheLowestAndHighestValuesAreRestoredToo) {
  TrackBuilder t;
  t.Ev(0, {0xB0, 7, 0}).Ev(0, {0xC0, 0}).Ev(0, {0xE0, 0, 0});
  t.Ev(0, {0xB2, 7, 127}).Ev(0, {0xC2, 127}).Ev(0, {0xE2, 127, 127});
  t.Ev(0, {0xB3, 10, 0});  // not a channel volume: not sent
  t.End(96 * 8);
  Play(Smf(96, {t}));
  ASSERT_EQ(svSeekToPos(1000), SV_OK);
  std::vector<std::string> expected = AllSoundOff();
  expected.insert(expected.end(), {"S B0 07 00", "S C0 00", "S E0 00 00", "S B2 07 7F", "S C2 7F", "S E2 7F 7F"});
  EXPECT_EQ(Messages(), expected);
}

TEST_F(Seek, SeekToZeroPausesAtTheStart) {
  Play(SeekSong());
  Tick(1000);
  ASSERT_EQ(svSeekToPos(0), SV_OK);
  EXPECT_EQ(svGetSpentTime(1), 5);  // the run stops after adding its first step
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PAUSED);
  sekvo::TestClearCaptured();
  svResume();
  Tick(10);
  EXPECT_EQ(TicksOf("S 90 3C 64").size(), 1u);
}

TEST_F(Seek, SeekOfAStoppedSongStartsItFirst) {
  Play(SeekSong());
  svStop();
  sekvo::TestClearCaptured();
  ASSERT_EQ(svSeekToPos(600), SV_OK);
  auto all = Messages();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].substr(0, 10), "L B0 07 3F");  // the start's volume level (100 %)
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PAUSED);
  EXPECT_EQ(svGetVolumeLevel(), 100);
}

TEST_F(Seek, AfterASeekTheTickUsesTheRunThroughsStepDivisor) {
  // Division 480: the run-through steps 4 ticks (4.164 ms) where the start
  // steps 2. The run stops at step 241 (1003 ms) with the note of tick 960
  // one step away; after the resume it comes at once and the next one 120
  // steps (500 ms) later.
  TrackBuilder t;
  for (int i = 0; i < 4; ++i) t.Ev(i == 0 ? 0 : 480, {0x90, uint8_t(60 + i), 100});
  Play(Smf(480, {t.End(480)}));
  ASSERT_EQ(svSeekToPos(1000), SV_OK);
  EXPECT_EQ(svGetSpentTime(1), 1003);
  sekvo::TestClearCaptured();
  svResume();
  Tick(1000);
  auto third = TicksOf("S 90 3E 64"), fourth = TicksOf("S 90 3F 64");
  ASSERT_EQ(third.size(), 1u);
  ASSERT_EQ(fourth.size(), 1u);
  EXPECT_LE(third[0], 5u);
  EXPECT_NEAR(fourth[0] - third[0], 120 * 4.164, 5.0);
  EXPECT_TRUE(TicksOf("S 90 3D 64").empty());
}

TEST_F(Seek, ASeekIntoALongRestKeepsTheNoteAtItsWrittenTime) {
  // Division 480 at 120 beats per minute: a quarter note is 500 ms, so the
  // note 4800 ticks after the first one is written at 5000 ms. The seek stops
  // at the first run-through step that reaches 1000 ms (241 x 4.164 ms =
  // 1003 ms), so after the resume the note is due 5000 - 1003 ms later, give
  // or take a step of 4.2 ms.
  TrackBuilder t;
  t.Ev(0, {0x90, 60, 100}).Ev(4800, {0x90, 62, 100}).Ev(480, {0x90, 64, 100});
  Play(Smf(480, {t.End(480)}));
  ASSERT_EQ(svSeekToPos(1000), SV_OK);
  ASSERT_EQ(svGetSpentTime(1), 1003);
  sekvo::TestClearCaptured();
  uint32_t resumed = static_cast<uint32_t>(svGetSpentTime(0));
  svResume();
  Tick(6000);
  auto rested = TicksOf("S 90 3E 64"), next = TicksOf("S 90 40 64");
  ASSERT_EQ(rested.size(), 1u);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NEAR(double(rested[0] - resumed), 5000 - 1003, 9.0);
  // The next quarter note keeps the tempo (120 steps of 4.164 ms).
  EXPECT_NEAR(double(next[0] - rested[0]), 500, 6.0);
  EXPECT_TRUE(TicksOf("S 90 3C 64").empty());
}

TEST_F(Seek, RefusedSeeksLeavePlaybackAlone) {
  EXPECT_EQ(svSeekToPos(0), SV_ERR_SLOT);  // no current song
  Play(SeekSong());
  Tick(100);
  sekvo::TestClearCaptured();
  for (int ms : {4006, 1000000, -5}) {
    SCOPED_TRACE(ms);
    EXPECT_EQ(svSeekToPos(ms), SV_ERR_SLOT);
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
  EXPECT_EQ(svGetSpentTime(1), 100);
  // Seeking to 4 or 6 ms is a position like any other, not an error code.
  EXPECT_EQ(svSeekToPos(6), SV_OK);
  EXPECT_EQ(svSeekToPos(4), SV_OK);
}

}  // namespace
}  // namespace sekvo_test
