// Playback timing, running status, loop marks and the run-through.
#include "SekvoFixture.h"

namespace sekvo_test {
namespace {

using Engine = SekvoTest;

TEST_F(Engine, Division96PlaysStepsOnTheMillisecondGrid) {
  // 5208 us per tick, one tick per step: step k at the first ms t with 1000 t >= 5208 k.
  Play(Smf(96, {TrackBuilder().Ev(0, {0x90, 60, 100}).Ev(96, {0x80, 60, 0}).End()}));
  EXPECT_EQ(RunToEnd(), 506);
  EXPECT_EQ(TicksOf("S 90 3C 64"), std::vector<uint32_t>{6});
  EXPECT_EQ(TicksOf("S 80 3C 00"), std::vector<uint32_t>{506});
  EXPECT_EQ(svGetSpentTime(1), 506);
}

TEST_F(Engine, Division480TakesTheFirstDeltaUndivided) {
  // 1041 us per tick, steps of two ticks, 500 added per ms: step k at
  // ceil(1041 k / 500) ms. The first delta (480) counts whole steps, the next
  // one (480 ticks) is 240 steps.
  Play(Smf(480, {TrackBuilder().Ev(480, {0x90, 60, 100}).Ev(480, {0x80, 60, 0}).End()}));
  Tick(1600);
  EXPECT_EQ(TicksOf("S 90 3C 64"), std::vector<uint32_t>{1000});
  EXPECT_EQ(TicksOf("S 80 3C 00"), std::vector<uint32_t>{1500});
}

TEST_F(Engine, TempoInTheConductorTrackChangesAllTracksFromTheNextStep) {
  // Track 0 sets 250000 us per quarter at step 1 (ms 6); from then on a step
  // is 2604 us. Track 1's first delta of 96 plays at step 96.
  Play(Smf(96, {TrackBuilder().Tempo(0, 250000).End(400),
                TrackBuilder().Ev(96, {0x91, 64, 90}).Ev(96, {0x81, 64, 0}).End()}));
  Tick(600);
  EXPECT_EQ(TicksOf("S 91 40 5A"), std::vector<uint32_t>{253});
  EXPECT_EQ(TicksOf("S 81 40 00"), std::vector<uint32_t>{503});
}

TEST_F(Engine, RunningStatusSurvivesChannelDataAndBecomesFFAfterAMeta) {
  TrackBuilder t;
  t.Ev(0, {0x90, 60, 100}).Ev(10, {62, 100});  // running status 90
  t.Text(10, "x");
  t.Ev(10, {0x3C, 0x00});                        // read as meta event 3C of length 0
  t.Ev(10, {0x91, 64, 1}).End();
  Play(Smf(96, {t}));
  RunToEnd();
  std::vector<std::string> expected = {"S 90 3C 64", "S 90 3E 64", "S 91 40 01"};
  EXPECT_EQ(Messages(), expected);
}

TEST_F(Engine, EveryStatusByteKindIsSentWithItsDataBytes) {
  TrackBuilder t;
  t.Ev(0, {0xC3, 5}).Ev(0, {0xD3, 70}).Ev(0, {0xE3, 0, 0x50}).Ev(0, {0xA3, 60, 9});
  t.Ev(0, {0xF1, 0x11}).Ev(0, {0xF2, 1, 2}).Ev(0, {0xF3, 3}).Ev(0, {0xF8}).Ev(0, {0xFE});
  t.Ev(0, {0xF0, 3, 0x7E, 0x7F, 0xF7}).Ev(0, {0xF7, 2, 0x01, 0xF7}).End();
  Play(Smf(96, {t}));
  RunToEnd();
  std::vector<std::string> expected = {"S C3 05", "S D3 46", "S E3 00 50", "S A3 3C 09", "S F1 11",
                                       "S F2 01 02", "S F3 03", "S F8", "S FE", "L F0 7E 7F F7",
                                       "L 01 F7"};
  EXPECT_EQ(Messages(), expected);
}

TrackBuilder LoopTrack(bool numbered) {
  TrackBuilder t;
  t.Ev(0, {0xC0, 1});
  if (numbered) t.Meta(0, 0x7F, {0x58, 0x00}); else t.Text(0, "*mark-here");  // prefix matches
  t.Ev(96, {0x90, 60, 100}).Ev(96, {0x80, 60, 0});
  if (numbered) t.Meta(0, 0x7F, {0x58, 0x01}); else t.Text(0, "*jump");
  t.Ev(96, {0x90, 72, 100}).End(96);
  return t;
}

TEST_F(Engine, LoopMarksRepeatUntilLoopingIsSwitchedOff) {
  struct Case {
    bool numbered;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbered ? "mark mode 255" : "mark mode 0");
    svInit(-1);
    sekvo::TestResetAccumulator();
    if (c.numbered) svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(0x5800));
    Play(Smf(96, {LoopTrack(c.numbered)}));
    Tick(5000);
    // Every pass is 192 steps (about 1 s) and the loop restarts behind the mark.
    EXPECT_GE(TicksOf("S 90 3C 64").size(), 4u);
    EXPECT_TRUE(TicksOf("S 90 48 64").empty());
    EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
    auto on = TicksOf("S 90 3C 64");
    EXPECT_NEAR(static_cast<double>(on[2] - on[1]), 192 * 5.208, 1.0);
    svEnableLoop(0);
    EXPECT_GT(RunToEnd(), 0);
    EXPECT_EQ(TicksOf("S 90 48 64").size(), 1u);
  }
}

TEST_F(Engine, OnlyLoopFlagOneObeysTheJumps) {
  // The flag is taken as a 16-bit value, and only 1 enables the jumps, of
  // text marks and of numbered ones alike.
  struct Case {
    int flag;
    bool loops;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {255, false}, {0x10001, true}, {0x10000, false}};
  for (bool numbered : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (numbered ? "mark mode 255, flag " : "mark mode 0, flag ") << c.flag);
      svInit(-1);
      sekvo::TestResetAccumulator();
      if (numbered) svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(0x5800));
      EXPECT_EQ(svEnableLoop(c.flag), SV_OK);
      Play(Smf(96, {LoopTrack(numbered)}));
      Tick(3000);  // two and a half passes of 192 steps when looping
      if (c.loops) {
        EXPECT_GE(TicksOf("S 90 3C 64").size(), 2u);
        EXPECT_TRUE(TicksOf("S 90 48 64").empty());
        EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
      } else {
        EXPECT_EQ(TicksOf("S 90 3C 64").size(), 1u);
        EXPECT_EQ(TicksOf("S 90 48 64").size(), 1u);
        EXPECT_EQ(svGetStatus(-1), SV_STATUS_ENDED);
      }
    }
  }
}

TEST_F(Engine, LoadingAnySongClearsTheLoopPoints) {
  // The mark is read at the first step; a load into another slot then
  // clears it, so the jump finds no loop point and the song plays on.
  Play(Smf(96, {LoopTrack(false)}));
  Tick(100);
  ASSERT_EQ(svLoadMID(WriteTemp(Smf(96, {TrackBuilder().End()}), "other.mid").c_str(), 7), SV_OK);
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(TicksOf("S 90 3C 64").size(), 1u);
  EXPECT_EQ(TicksOf("S 90 48 64").size(), 1u);
}

TEST_F(Engine, MarkModesIgnoreEachOthersMarks) {
  // In mark mode 255 the text marks are plain text, and in mode 0 the numbered ones.
  svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(0x5800));
  Play(Smf(96, {LoopTrack(false)}));
  EXPECT_GT(RunToEnd(), 0);
  svSetEventText("*mark", "*jump");
  Play(Smf(96, {LoopTrack(true)}));
  EXPECT_GT(RunToEnd(), 0);
}

TEST_F(Engine, JumpBeforeMarkIsIgnoredAndAnEmptyLoopCannotHoldTheTick) {
  Play(Smf(96, {TrackBuilder().Text(0, "*jump").Ev(96, {0x90, 60, 1}).End()}));
  EXPECT_GT(RunToEnd(), 0);
  // Mark and jump with no time between them: the track plays on instead of
  // jumping forever inside one callback.
  Play(Smf(96, {TrackBuilder().Text(0, "*mark").Text(0, "*jump").Ev(96, {0x90, 60, 1}).End()}));
  Tick(2000);
  EXPECT_FALSE(TicksOf("S 90 3C 01").empty());
}

TEST_F(Engine, TracksEndOneByOneAndTheSongEndsWithTheLast) {
  Play(Smf(96, {TrackBuilder().End(10), TrackBuilder().End(200)}));
  Tick(100);
  EXPECT_EQ(svGetStatus(0), SV_STATUS_ENDED);
  EXPECT_EQ(svGetStatus(1), SV_STATUS_PLAYING);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(svGetStatus(1), SV_STATUS_ENDED);
}

TEST_F(Engine, MoreThan37TracksPlayTheFirst37) {
  std::vector<TrackBuilder> tracks(40);
  for (int i = 0; i < 40; ++i) tracks[i].Ev(0, {uint8_t(0x90 | (i % 16)), uint8_t(i), 1}).End();
  Play(Smf(96, tracks));
  RunToEnd();
  EXPECT_EQ(Messages().size(), 37u);
}

TEST_F(Engine, TotalTimeFollowsTheTempoMapToTheLastEndOfTrack) {
  // 97 steps of 5.208 ms, then 96 of 10.416 ms after the tempo change.
  Bytes song = Smf(96, {TrackBuilder().Ev(0, {0x90, 60, 1}).Tempo(96, 1000000).End(96)});
  ASSERT_EQ(svLoadMID(WriteTemp(song).c_str(), 3), SV_OK);
  EXPECT_EQ(svGetTotalTime(3), 1505);
  // Division 480: the run-through divides by 4 (4.164 ms a step); 120 steps.
  Bytes fine = Smf(480, {TrackBuilder().Ev(480, {0x90, 60, 1}).End(480)});
  ASSERT_EQ(svLoadMID(WriteTemp(fine, "b.mid").c_str(), 4), SV_OK);
  EXPECT_EQ(svGetTotalTime(4), static_cast<int>((480 + 120) * 4.164));
  // Loop marks do not make the run-through loop.
  ASSERT_EQ(svLoadMID(WriteTemp(Smf(96, {LoopTrack(false)}), "c.mid").c_str(), 5), SV_OK);
  EXPECT_EQ(svGetTotalTime(5), static_cast<int>(5.208 * (1 + 96 + 96 + 96 + 96)));
}

TEST_F(Engine, TotalTimeOfTheCurrentSongRunsBesidePlayback) {
  Play(Smf(96, {TrackBuilder().Ev(0, {0x90, 60, 1}).Ev(96, {0x80, 60, 0}).End()}), 7);
  Tick(100);
  EXPECT_EQ(svGetTotalTime(-1), 505);
  EXPECT_EQ(svGetTotalTime(7), 505);
  EXPECT_EQ(RunToEnd(), 406);
}

}  // namespace
}  // namespace sekvo_test
