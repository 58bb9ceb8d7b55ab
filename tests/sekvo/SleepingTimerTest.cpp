// The sleeping timer hands the callbacks that only count over in one go and
// runs the one that acts on its own millisecond: every message leaves with
// the same callback count as when the tick runs every millisecond.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "SekvoFixture.h"
#include "TestApi.h"
#include "sekvo.h"

namespace {

using sekvo_test::Bytes;
using sekvo_test::TrackBuilder;

// A song drawn from seed: one to four tracks at one of the divisions (the
// step divisor is 1 or 2), notes, volume controllers and pitch bends at
// uneven deltas with long gaps now and then, tempo changes on the first
// track, and a "*mark" / "*jump" loop on some tracks.
Bytes RandomSong(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  static const int kDivisions[] = {48, 96, 120, 192, 240, 480, 960};
  int division = kDivisions[pick(7)];
  int tracks = 1 + static_cast<int>(pick(4));
  std::vector<TrackBuilder> out(tracks);
  for (int t = 0; t < tracks; ++t) {
    TrackBuilder& b = out[t];
    uint8_t ch = static_cast<uint8_t>(t);
    bool loops = pick(3) == 0;
    int events = 20 + static_cast<int>(pick(60));
    b.Ev(pick(division), {uint8_t(0xC0 | ch), uint8_t(pick(128))});
    if (loops) b.Text(0, "*mark");
    for (int i = 0; i < events; ++i) {
      uint32_t delta = pick(8) == 0 ? pick(division * 8) : pick(division / 2 + 1);
      uint8_t note = static_cast<uint8_t>(36 + pick(48));
      switch (pick(6)) {
        case 0: b.Ev(delta, {uint8_t(0xB0 | ch), 7, uint8_t(pick(128))}); break;
        case 1: b.Ev(delta, {uint8_t(0xE0 | ch), 0, uint8_t(pick(128))}); break;
        case 2:
          if (t == 0) {
            b.Tempo(delta, 200000 + pick(1200000));
            break;
          }
          [[fallthrough]];
        default:
          b.Ev(delta, {uint8_t(0x90 | ch), note, uint8_t(1 + pick(127))});
          b.Ev(pick(division), {uint8_t(0x80 | ch), note, 0});
          break;
      }
    }
    if (loops) b.Text(pick(division), "*jump");
    b.End(pick(division));
  }
  return sekvo_test::Smf(division, out);
}

// A call made between two callbacks, as the game makes them.
struct Call {
  int at;  // callbacks after the start
  enum { FadeOut, FadeIn, Volume, LoopOff, LoopOn, Mute, Resume } what;
  int value;
};

struct Outcome {
  std::vector<std::pair<uint32_t, std::string>> messages;
  int status, spent, played, volume;
  uint64_t late = 0;
  int wakes = 0;
};

// Plays song for `callbacks` with the calls in between, one millisecond at a
// time or the way the sleeping timer does.
Outcome PlayThrough(const Bytes& song, const std::vector<Call>& calls, int callbacks, bool sleeping) {
  Outcome o;
  EXPECT_EQ(svInit(-1), SV_OK);
  sekvo::TestResetAccumulator();
  EXPECT_EQ(svLoadMID(sekvo_test::WriteTemp(song, "sleeping.mid").c_str(), 0), SV_OK);
  sekvo::TestClearCaptured();
  svPlay(0);
  int done = 0;
  auto drive = [&](int until) {
    if (until <= done) return;
    if (sleeping)
      o.late += sekvo::SekvoSleepingTickForTest(until - done, &o.wakes);
    else
      sekvo::SekvoTickForTest(until - done);
    done = until;
  };
  for (const Call& c : calls) {
    drive(c.at);
    switch (c.what) {
      case Call::FadeOut: svFadeControl(1, c.value); break;
      case Call::FadeIn: svFadeControl(2, c.value); break;
      case Call::Volume: svSetVolumeLevel(c.value); break;
      case Call::LoopOff: svEnableLoop(0); break;
      case Call::LoopOn: svEnableLoop(1); break;
      case Call::Mute: svMute(); break;
      case Call::Resume: svResume(); break;
    }
  }
  drive(callbacks);
  for (const auto& m : sekvo::TestCaptured()) o.messages.emplace_back(m.tick, sekvo_test::Text(m));
  o.status = svGetStatus(-1);
  o.spent = svGetSpentTime(0);
  o.played = svGetSpentTime(1);
  o.volume = svGetVolumeLevel();
  svEnd();
  return o;
}

void ExpectSame(const Outcome& ref, const Outcome& slept) {
  ASSERT_EQ(ref.messages.size(), slept.messages.size());
  for (size_t i = 0; i < ref.messages.size(); ++i) {
    ASSERT_EQ(ref.messages[i], slept.messages[i]) << "message " << i;
  }
  EXPECT_EQ(ref.status, slept.status);
  EXPECT_EQ(ref.spent, slept.spent);
  EXPECT_EQ(ref.played, slept.played);
  EXPECT_EQ(ref.volume, slept.volume);
  EXPECT_EQ(slept.late, 0u);  // nothing that acts was run late
}

class SleepingTimer : public testing::Test {
 protected:
  void SetUp() override {
    sekvo::TestUseCapture(true);
    sekvo::TestCaptureRefuseOpen(false);
    sekvo::TestUseSimulatedTimer(true);
  }
};

TEST_F(SleepingTimer, GeneratedSongsWithCallsSendTheSameMessagesOnTheSameMilliseconds) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed * 7919u);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    std::vector<Call> calls;
    int at = 0;
    for (int i = 0; i < 6; ++i) {
      at += 1 + pick(4000);
      auto what = static_cast<decltype(Call::what)>(pick(7));
      int value = what == Call::Volume ? pick(150) : 500 + pick(3000);
      calls.push_back({at, what, value});
    }
    Bytes song = RandomSong(seed);
    Outcome ref = PlayThrough(song, calls, at + 8000, false);
    Outcome slept = PlayThrough(song, calls, at + 8000, true);
    ExpectSame(ref, slept);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Fades alone: every level step and the end of a fade out (the pause and the
// sound off) fall on the same millisecond, whatever the fade's length.
TEST_F(SleepingTimer, FadesStepOnTheSameMilliseconds) {
  TrackBuilder t;
  t.Ev(0, {0xB0, 7, 100}).Ev(0, {0x90, 60, 100}).Ev(96 * 40, {0x80, 60, 0}).End(0);
  Bytes song = sekvo_test::Smf(96, {t});
  struct Case { std::vector<Call> calls; };
  const Case cases[] = {
      {{{10, Call::FadeOut, 500}}},
      {{{3, Call::FadeOut, 2999}}},
      {{{1, Call::Volume, 40}, {5, Call::FadeIn, 1234}}},
      {{{100, Call::FadeOut, 5000}, {2600, Call::FadeIn, 800}}},
  };
  for (const Case& c : cases) {
    Outcome ref = PlayThrough(song, c.calls, 9000, false);
    Outcome slept = PlayThrough(song, c.calls, 9000, true);
    ExpectSame(ref, slept);
  }
}

// A sparse song wakes the timer for its events and a look-in now and then,
// not every millisecond: two events a second over ten seconds.
TEST_F(SleepingTimer, ASparseSongWakesForItsEventsOnly) {
  TrackBuilder t;
  t.Ev(0, {0xC0, 1});
  for (int i = 0; i < 20; ++i) t.Ev(96, {0x90, 60, 100});  // 500 ms apart at 120 bpm
  t.End(0);
  Outcome slept = PlayThrough(sekvo_test::Smf(96, {t}), {}, 10000, true);
  EXPECT_EQ(slept.late, 0u);
  // 20 events, and at most one look-in every 100 ms between them.
  EXPECT_LE(slept.wakes, 20 + 10000 / 100);
  EXPECT_GE(slept.wakes, 20);
}

}  // namespace
