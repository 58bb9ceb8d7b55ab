// The tick compared with a small model of it, message for message and tick
// for tick, over generated songs: many divisions (the step divisor's
// boundary among them), tempo changes, loop marks and jumps of both mark
// modes, and one song after another without a new svInit (the accumulator
// carries over).
#include <random>
#include <sstream>

#include "SekvoFixture.h"

namespace sekvo_test {
namespace {

// ---- Generated songs ---------------------------------------------------------

struct Event {
  enum Kind { Channel, Tempo, Text, Number, End } kind = End;
  uint32_t delta = 0;
  Bytes message;       // Channel: status and data bytes
  uint32_t tempo = 0;  // Tempo: microseconds per quarter note
  std::string text;    // Text
  uint16_t number = 0; // Number: a sequencer-specific event's first two data bytes
};

struct Song {
  int division = 96;
  std::vector<std::vector<Event>> tracks;
};

Bytes Image(const Song& song) {
  std::vector<TrackBuilder> tracks;
  for (const auto& events : song.tracks) {
    TrackBuilder t;
    uint8_t running = 0;
    for (const Event& e : events) {
      switch (e.kind) {
        case Event::Channel:
          PutVarLen(t.data, e.delta);
          // A repeated channel status is left out (running status).
          t.data.insert(t.data.end(), e.message.begin() + (e.message[0] == running ? 1 : 0), e.message.end());
          running = e.message[0];
          break;
        case Event::Tempo: t.Tempo(e.delta, e.tempo); running = 0xFF; break;
        case Event::Text: t.Text(e.delta, e.text); running = 0xFF; break;
        case Event::Number: t.Meta(e.delta, 0x7F, {uint8_t(e.number >> 8), uint8_t(e.number)}); running = 0xFF; break;
        case Event::End: t.End(e.delta); break;
      }
    }
    tracks.push_back(t);
  }
  return Smf(song.division, tracks);
}

constexpr uint16_t kMarkNumber = 0x5800;

// numbered: the loop marks are sequencer-specific events (mark mode 255),
// and the text marks plain text; otherwise the other way round.
Song Generate(std::mt19937& rng, bool numbered) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const int kDivisions[] = {1, 2, 5, 48, 95, 96, 119, 120, 121, 192, 239, 240, 241, 384, 480, 500, 960, 1000};
  Song song;
  song.division = pick(0, 3) == 0 ? pick(1, 2000) : kDivisions[pick(0, int(std::size(kDivisions)) - 1)];
  const int div = song.division;
  auto delta = [&]() -> uint32_t {
    switch (pick(0, 9)) {
      case 0: case 1: case 2: case 3: return 0;
      case 4: case 5: case 6: return uint32_t(pick(1, 3));
      case 7: case 8: return uint32_t(pick(1, div / 4 + 1));
      default: return uint32_t(pick(1, div * 2));
    }
  };
  auto mark = [&](uint32_t d, bool jump) {
    if (numbered) return Event{Event::Number, d, {}, 0, {}, uint16_t(kMarkNumber + (jump ? 1 : 0))};
    return Event{Event::Text, d, {}, 0, jump ? (pick(0, 1) ? "*jump" : "*jumpX") : (pick(0, 1) ? "*mark" : "*marker"), 0};
  };
  const int trackCount = pick(1, 4);
  for (int t = 0; t < trackCount; ++t) {
    std::vector<Event> events;
    const int count = pick(3, 24);
    const int ch = pick(0, 15);
    const int markAt = pick(0, 2) == 0 ? -1 : pick(0, count - 2);
    const int jumpAt = markAt < 0 ? -1 : pick(markAt + 1, count);
    const int strayJump = pick(0, 4) == 0 ? pick(0, count) : -1;  // a jump with no mark before it
    for (int i = 0; i <= count; ++i) {
      if (i == strayJump && (markAt < 0 || i < markAt)) events.push_back(mark(delta(), true));
      if (i == jumpAt) events.push_back(mark(uint32_t(pick(1, div + 2)), true));
      if (i == count) break;
      if (i == markAt) {
        events.push_back(mark(delta(), false));
        // What follows a mark takes at least a step, so a jump back lands
        // in a step of its own.
        Event e{Event::Channel, uint32_t(pick(2, div * 2 + 2)), {uint8_t(0x90 | ch), 60, 100}, 0, {}};
        events.push_back(e);
        continue;
      }
      Event e;
      e.delta = delta();
      switch (pick(0, 12)) {
        case 0: case 1: case 2: e.kind = Event::Channel; e.message = {uint8_t(0x90 | ch), uint8_t(pick(0, 127)), uint8_t(pick(0, 127))}; break;
        case 3: case 4: e.kind = Event::Channel; e.message = {uint8_t(0x80 | ch), uint8_t(pick(0, 127)), 0}; break;
        case 5: e.kind = Event::Channel; e.message = {uint8_t(0xB0 | ch), uint8_t(pick(0, 1) ? 7 : pick(0, 119)), uint8_t(pick(0, 127))}; break;
        case 6: e.kind = Event::Channel; e.message = {uint8_t(0xC0 | ch), uint8_t(pick(0, 127))}; break;
        case 7: e.kind = Event::Channel; e.message = {uint8_t(0xD0 | ch), uint8_t(pick(0, 127))}; break;
        case 8: e.kind = Event::Channel; e.message = {uint8_t(0xE0 | ch), uint8_t(pick(0, 127)), uint8_t(pick(0, 127))}; break;
        case 9: e.kind = Event::Channel; e.message = {uint8_t(0xA0 | ch), uint8_t(pick(0, 127)), uint8_t(pick(0, 127))}; break;
        case 10: e.kind = Event::Text; e.text = pick(0, 1) ? "hello" : "*mar"; break;
        case 11:  // the other mode's marks, and numbers that are neither mark nor jump
          if (!numbered) {
            e.kind = Event::Number;
            e.number = uint16_t(kMarkNumber + pick(0, 1));
          } else if (pick(0, 1)) {
            e.kind = Event::Text;
            e.text = pick(0, 1) ? "*mark" : "*jump";
          } else {
            e.kind = Event::Number;
            e.number = pick(0, 1) ? uint16_t(kMarkNumber - 1) : uint16_t(kMarkNumber + 2);
          }
          break;
        default: e.kind = Event::Tempo; e.tempo = uint32_t(pick(60000, 1500000)); break;
      }
      events.push_back(e);
    }
    events.push_back({Event::End, delta(), {}, 0, {}});
    song.tracks.push_back(events);
  }
  return song;
}

// ---- The model ------------------------------------------------------------------

// The tick as described: one step at most per callback, when the accumulator
// (carried from song to song) reaches the microseconds per tick.
class TickModel {
 public:
  std::vector<std::string> sent;  // "tick: S 90 3C 64"

  explicit TickModel(bool numbered) : numbered_(numbered) {}

  void Start(const Song& song) {
    song_ = &song;
    stepDivisor_ = song.division >= 240 ? 2 : 1;
    usPerTick_ = 500000 / song.division;
    tracks_.assign(song.tracks.size(), TrackRun{});
    for (size_t i = 0; i < tracks_.size(); ++i) tracks_[i].wait = song.tracks[i][0].delta;
    playing_ = true;
  }

  void Tick() {
    ++count_;
    accumulator_ += 1000 / stepDivisor_;
    if (accumulator_ < usPerTick_) return;
    accumulator_ -= usPerTick_;
    if (!playing_) return;
    for (size_t i = 0; i < tracks_.size(); ++i) {
      TrackRun& t = tracks_[i];
      const auto& events = song_->tracks[i];
      if (t.ended) continue;
      if (t.wait != 0 && --t.wait != 0) continue;
      do {
        const Event& e = events[t.next++];
        Play(t, e);
        if (t.ended) break;
        const uint32_t ticks = events[t.next].delta + t.remainder;
        t.wait = ticks / stepDivisor_;
        t.remainder = ticks % stepDivisor_;
      } while (t.wait == 0);
    }
    bool any = false;
    for (const TrackRun& t : tracks_) any = any || !t.ended;
    playing_ = any;
  }

 private:
  struct TrackRun {
    size_t next = 0;  // the event whose delta time has been read
    uint32_t wait = 0, remainder = 0;
    int loop = -1;    // the event behind the mark
    bool ended = false;
  };

  void Play(TrackRun& t, const Event& e) {
    switch (e.kind) {
      case Event::Channel: {
        std::ostringstream s;
        s << count_ << ": S";
        char hex[4];
        for (uint8_t b : e.message) {
          std::snprintf(hex, sizeof hex, " %02X", b);
          s << hex;
        }
        sent.push_back(s.str());
        break;
      }
      case Event::Tempo: usPerTick_ = int64_t(e.tempo) / song_->division; break;
      case Event::Text:
        if (!numbered_ && e.text.rfind("*mark", 0) == 0) Mark(t);
        else if (!numbered_ && e.text.rfind("*jump", 0) == 0) Jump(t);
        break;
      case Event::Number:
        if (numbered_ && e.number == kMarkNumber) Mark(t);
        else if (numbered_ && e.number == kMarkNumber + 1) Jump(t);
        break;
      case Event::End: t.ended = true; break;
    }
  }

  static void Mark(TrackRun& t) { t.loop = int(t.next); }
  static void Jump(TrackRun& t) {
    if (t.loop < 0) return;  // no mark met yet on this track
    t.next = size_t(t.loop);
    t.wait = 0;
    t.remainder = 0;
  }

  bool numbered_;
  const Song* song_ = nullptr;
  std::vector<TrackRun> tracks_;
  int64_t accumulator_ = 0;
  int64_t usPerTick_ = 5208;
  int stepDivisor_ = 1;
  uint32_t count_ = 0;
  bool playing_ = false;

 public:
  uint32_t Callbacks() const { return count_; }
};

std::vector<std::string> Captured() {
  std::vector<std::string> out;
  for (const auto& m : sekvo::TestCaptured()) out.push_back(std::to_string(m.tick) + ": " + Text(m));
  return out;
}

// The first place where the two lists part, for a readable failure.
std::string FirstDifference(const std::vector<std::string>& engine, const std::vector<std::string>& model) {
  size_t i = 0;
  while (i < engine.size() && i < model.size() && engine[i] == model[i]) ++i;
  if (i == engine.size() && i == model.size()) return "";
  std::string s = "message " + std::to_string(i) + ": engine ";
  s += i < engine.size() ? engine[i] : "(none)";
  s += ", model ";
  s += i < model.size() ? model[i] : "(none)";
  return s;
}

using TickModelTest = SekvoTest;

TEST_F(TickModelTest, EngineSendsWhatTheModelSendsSongAfterSong) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const bool numbered = seed % 3 == 0;
    ASSERT_EQ(svInit(-1), SV_OK);
    sekvo::TestResetAccumulator();
    if (numbered) svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(kMarkNumber));
    else svSetEventText("*mark", "*jump");
    svEnableLoop(1);
    // Three songs in three slots, loaded first: they are then started one
    // after another (and again) without any load or svInit between them.
    std::vector<Song> songs;
    for (int k = 0; k < 3; ++k) {
      songs.push_back(Generate(rng, numbered));
      ASSERT_EQ(svLoadMID(WriteTemp(Image(songs[k]), "model" + std::to_string(k) + ".mid").c_str(), k), SV_OK);
    }
    TickModel model(numbered);  // counts the callbacks from svInit on, as the capture does
    for (int segment = 0; segment < 5; ++segment) {
      const int slot = segment < 3 ? segment : std::uniform_int_distribution<int>(0, 2)(rng);
      SCOPED_TRACE(testing::Message() << "segment " << segment << ", slot " << slot << ", division "
                                      << songs[slot].division);
      svPlay(slot);
      sekvo::TestClearCaptured();
      model.sent.clear();
      model.Start(songs[slot]);
      const int ticks = std::uniform_int_distribution<int>(1, 2500)(rng);
      for (int i = 0; i < ticks; ++i) {
        Tick(1);
        model.Tick();
      }
      const std::vector<std::string> engine = Captured();
      ASSERT_EQ(uint32_t(svGetSpentTime(0)), model.Callbacks());
      ASSERT_EQ(FirstDifference(engine, model.sent), "");
    }
  }
}

}  // namespace
}  // namespace sekvo_test
