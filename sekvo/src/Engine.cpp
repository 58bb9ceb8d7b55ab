// The sequencer engine. The song image is read in place; every read is
// checked against the end of the image, and a track whose length, delta time
// or event runs past it ends there.
#include "Engine.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "SeqHooks.h"
#include "State.h"
#include "Volume.h"
#include "WavKey.h"

namespace sekvo {

namespace {

// ---- Reading the image ----------------------------------------------------

bool ReadVarLen(const uint8_t*& p, const uint8_t* end, uint32_t* value) {
  uint32_t v = 0;
  for (;;) {
    if (p >= end) return false;
    uint8_t b = *p++;
    v = (v << 7) | (b & 0x7Fu);  // over-long numbers keep their low 32 bits
    if (!(b & 0x80)) break;
  }
  *value = v;
  return true;
}

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
int Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

// Checks the header. 0, or 6 for an empty slot, 4 for anything that is not a
// format 0 or 1 file with a usable division.
int CheckHeader(const SongImage& img) {
  if (!img.data) return 6;
  if (img.size < 14 || std::memcmp(img.data, "MThd", 4) != 0) return 4;
  int format = Be16(img.data + 8);
  if (format != 0 && format != 1) return 4;
  if (Be16(img.data + 12) == 0) return 4;  // division 0 would divide by zero
  return 0;
}

// Division, track count and the track positions with their first delta
// times, as the start and the run-through both do.
void LocateTracks(const SongImage& img, SongRun& s, bool* anyEnded) {
  s.division = Be16(img.data + 12);
  int count = Be16(img.data + 10);
  if (count >= kTracks) count = kMaxTracksPlayed;
  s.trackCount = count;
  s.end = img.data + img.size;
  uint64_t chunk = 8 + uint64_t{Be32(img.data + 4)};
  *anyEnded = false;
  for (int i = 0; i < count; ++i) {
    Track& t = s.tracks[i];
    t.remainder = 0;
    t.state = kPlaying;
    t.wait = 0;
    t.pos = nullptr;
    if (chunk + 8 > img.size) {
      t.state = kEnded;
      *anyEnded = true;
      continue;
    }
    const uint8_t* p = img.data + chunk + 8;
    uint32_t delta = 0;
    if (!ReadVarLen(p, s.end, &delta)) {
      t.state = kEnded;
      *anyEnded = true;
      continue;
    }
    t.wait = delta;  // the step divisor is not applied to the first delta
    t.pos = p;
    chunk += 8 + uint64_t{Be32(img.data + chunk + 4)};
  }
}

bool AnyTrackPlaying(const SongRun& s) {
  for (int i = 0; i < s.trackCount; ++i)
    if (s.tracks[i].state == kPlaying) return true;
  return false;
}

// ---- The two ways of playing events ----------------------------------------

// Playing for real: messages go to the output, marks are obeyed.
struct LivePlay {
  SongRun& s;
  static constexpr bool kSilent = false;
  int Status() const { return g.status.load(); }
  void SetStatus(int v) { g.status = v; }
  void Channel(uint8_t status, uint8_t d1, uint8_t d2) {
    int ch = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80:
      case 0x90:
        if (WavKeyChannelRouted(ch)) {
          if ((status & 0xF0) == 0x90 && d2 > 0)
            WavKeyNoteOn(ch, d1, d2, g.programs[ch], g.controllers[ch][10], g.level.load());
          else
            WavKeyNoteOff(ch, d1);
          return;
        }
        break;
      case 0xB0:
        g.controllers[ch][d1 & 0x7F] = d2;
        if (d1 == 7) d2 = static_cast<uint8_t>(ScaledVolume(d2));
        break;
      case 0xC0:
        g.programs[ch] = d1;
        if (WavKeyProgramChange(ch, d1 & 0x7F)) return;
        break;
      default:
        break;
    }
    OutShort(status | (uint32_t{d1} << 8) | (uint32_t{d2} << 16));
  }
  void Short(uint32_t message) { OutShort(message); }
  void Exclusive(bool withF0, const uint8_t* data, uint32_t length) {
    // Messages longer than the buffer are dropped rather than cut.
    uint32_t total = length + (withF0 ? 1 : 0);
    if (total > kLongBuffer || total == 0) return;
    uint8_t* b = g.longBuffer;
    if (withF0) *b++ = 0xF0;
    std::memcpy(b, data, length);
    OutLong(g.longBuffer, static_cast<int>(total));
  }
  void Tempo(int usPerQuarter) { s.usPerTick = usPerQuarter / s.division; }
};

// The run-through: no sound, marks ignored; the channel values are remembered.
struct RunMemory {
  SongRun s;
  int status = kStopped;
  int controllers[kChannels][128];
  int programs[kChannels];
  int bendLo[kChannels];
  int bendHi[kChannels];
  double stepLength = 0.0;
};
RunMemory run;

struct SilentPlay {
  SongRun& s;
  static constexpr bool kSilent = true;
  int Status() const { return run.status; }
  void SetStatus(int v) { run.status = v; }
  void Channel(uint8_t status, uint8_t d1, uint8_t d2) {
    int ch = status & 0x0F;
    switch (status & 0xF0) {
      case 0xB0: run.controllers[ch][d1 & 0x7F] = d2; break;
      case 0xC0: run.programs[ch] = d1; break;
      case 0xE0: run.bendLo[ch] = d1; run.bendHi[ch] = d2; break;
      default: break;
    }
  }
  void Short(uint32_t) {}
  void Exclusive(bool, const uint8_t*, uint32_t) {}
  void Tempo(int usPerQuarter) {
    s.usPerTick = usPerQuarter / s.division;
    run.stepLength = s.usPerTick / static_cast<double>(1000 / s.stepDivisor);
  }
};

template <class Play>
void EndTrack(Play& play, Track& t) {
  t.state = kEnded;
  if (!AnyTrackPlaying(play.s)) play.SetStatus(kEnded);
}

// Loop marks in the tick. jumped limits a track to one jump per step, so a
// loop without any time in it cannot hold the tick forever.
void MarkText(Track& t, const uint8_t* data, uint32_t length, const uint8_t* behind, bool* jumped) {
  if (g.markMode != 0) return;
  char text[kMarkTextSize];
  uint32_t n = length < 255 ? length : 255;
  std::memcpy(text, data, n);
  text[n] = 0;
  if (std::strncmp(text, g.markText, std::strlen(g.markText)) == 0) {
    t.loop = behind;
  } else if (std::strncmp(text, g.jumpText, std::strlen(g.jumpText)) == 0 && g.loopEnabled == 1 &&
             t.loop && !*jumped) {
    t.remainder = 0;
    t.wait = 0;
    t.pos = t.loop;
    *jumped = true;
  }
}

void MarkNumber(Track& t, const uint8_t* data, uint32_t length, const uint8_t* behind, bool* jumped) {
  if (g.markMode != 255 || length < 2) return;
  int value = Be16(data);
  if (value == (g.markNumber & 0xFFFF)) {
    t.loop = behind;
  } else if (value == ((g.markNumber + 1) & 0xFFFF) && g.loopEnabled == 1 && t.loop && !*jumped) {
    t.remainder = 0;
    t.wait = 0;
    t.pos = t.loop;
    *jumped = true;
  }
}

// One event at the track's read position.
template <class Play>
void PlayEvent(Play& play, Track& t, bool* jumped) {
  const uint8_t* p = t.pos;
  const uint8_t* end = play.s.end;
  if (p >= end) return EndTrack(play, t);
  if (*p & 0x80) t.running = *p++;
  uint8_t status = t.running;
  if (status < 0x80) {  // no status yet: nothing to play
    t.pos = p;
    return;
  }
  if (status < 0xF0) {
    int need = ((status & 0xE0) == 0xC0) ? 1 : 2;
    if (end - p < need) return EndTrack(play, t);
    uint8_t d1 = p[0];
    uint8_t d2 = need == 2 ? p[1] : 0;
    t.pos = p + need;
    play.Channel(status, d1, d2);
    return;
  }
  switch (status) {
    case 0xF0:
    case 0xF7: {
      uint32_t length = 0;
      if (!ReadVarLen(p, end, &length) || static_cast<uint64_t>(end - p) < length)
        return EndTrack(play, t);
      t.pos = p + length;
      play.Exclusive(status == 0xF0, p, length);
      return;
    }
    case 0xF1:
    case 0xF3:
    case 0xF2: {
      int need = status == 0xF2 ? 2 : 1;
      if (end - p < need) return EndTrack(play, t);
      uint32_t message = status | (uint32_t{p[0]} << 8) | (need == 2 ? uint32_t{p[1]} << 16 : 0);
      t.pos = p + need;
      play.Short(message);
      return;
    }
    case 0xFF: {
      if (p >= end) return EndTrack(play, t);
      uint8_t type = *p++;
      uint32_t length = 0;
      if (!ReadVarLen(p, end, &length) || static_cast<uint64_t>(end - p) < length)
        return EndTrack(play, t);
      const uint8_t* data = p;
      t.pos = p + length;
      switch (type) {
        case 0x2F:
          return EndTrack(play, t);
        case 0x51:
          if (length >= 3) play.Tempo((data[0] << 16) | (data[1] << 8) | data[2]);
          return;
        case 0x01:
          if constexpr (!Play::kSilent) MarkText(t, data, length, t.pos, jumped);
          return;
        case 0x7F:
          if constexpr (!Play::kSilent) MarkNumber(t, data, length, t.pos, jumped);
          return;
        default:
          return;
      }
    }
    default:  // F4..F6, F8..FE: the status byte alone
      t.pos = p;
      play.Short(status);
      return;
  }
}

// One step for all tracks.
template <class Play>
void PlayStep(Play& play) {
  SongRun& s = play.s;
  for (int i = 0; i < s.trackCount; ++i) {
    Track& t = s.tracks[i];
    if (t.state != kPlaying) continue;
    if (t.wait != 0 && --t.wait != 0) continue;
    bool jumped = false;
    do {
      PlayEvent(play, t, &jumped);
      if (t.state == kEnded) break;
      uint32_t delta = 0;
      if (!ReadVarLen(t.pos, s.end, &delta)) {
        EndTrack(play, t);
        break;
      }
      uint64_t ticks = uint64_t{delta} + t.remainder;
      t.wait = static_cast<uint32_t>(ticks / s.stepDivisor);
      t.remainder = static_cast<uint32_t>(ticks % s.stepDivisor);
    } while (t.wait == 0);
  }
}

int TruncMs(double time) {
  if (!(time < static_cast<double>(INT_MAX))) return INT_MAX;
  return static_cast<int>(time);
}

// Adds up to `steps` step lengths to `time`, one by one, and stops at the
// step whose time reaches the target (that step is not counted). Only very
// long silent stretches (a delta of over 65536 steps) are added in bulk,
// so a damaged delta time cannot keep the caller busy for minutes.
uint32_t Advance(double& time, double length, uint32_t steps, int targetMs, bool* atTarget) {
  constexpr uint32_t kOneByOne = 1u << 16;
  uint32_t done = 0;
  while (done < steps) {
    uint32_t left = steps - done;
    if (left > kOneByOne) {
      uint32_t n = left - kOneByOne;
      if (targetMs >= 0 && TruncMs(time + n * length) >= targetMs - 1) {
        uint32_t lo = 0, hi = n;  // the most steps that stay clear of the target
        while (lo < hi) {
          uint32_t mid = lo + (hi - lo + 1) / 2;
          if (TruncMs(time + mid * length) < targetMs - 1) lo = mid; else hi = mid - 1;
        }
        n = lo;
      }
      if (n > 0) {
        time += n * length;
        done += n;
        continue;
      }
    }
    time += length;
    if (targetMs >= 0 && TruncMs(time) >= targetMs) {
      *atTarget = true;
      return done;
    }
    ++done;
  }
  return done;
}

}  // namespace

// ---- Start, stop, pause ------------------------------------------------------

void EngineStopTracks() {
  for (int i = 0; i < g.song.trackCount; ++i) g.song.tracks[i].state = kStopped;
  g.status = kStopped;
  AllSoundOff();
}

void EnginePauseTracks() {
  for (int i = 0; i < g.song.trackCount; ++i)
    if (g.song.tracks[i].state == kPlaying) g.song.tracks[i].state = kPaused;
  g.status = kPaused;
  AllSoundOff();
}

void EngineStart(int song) {
  if (song == -1) song = g.currentSong;
  if (song < 0 || song >= kSongSlots) return;
  if (!g.outOpen) return;
  if (g.status == kPlaying) EngineStopTracks();
  const SongImage& img = g.slots[song];
  if (CheckHeader(img) != 0) return;
  g.enabled = 0;
  SongRun& s = g.song;
  bool anyEnded = false;
  LocateTracks(img, s, &anyEnded);
  s.stepDivisor = s.division >= 240 ? 2 : 1;
  for (int i = 0; i < s.trackCount; ++i) s.tracks[i].loop = nullptr;
  SetLevel(1.0);
  g.fadeType = 0;
  g.currentSong = song;
  s.usPerTick = 500000 / s.division;
  g.playTime = 0;
  g.status = kPlaying;
  if (anyEnded && !AnyTrackPlaying(s)) g.status = kEnded;
  g.enabled = 1;
}

void ReleaseSlotImage(int slot) {
  SongImage& img = g.slots[slot];
  if (!img.data) return;
  if (slot == g.currentSong) {
    // The tracks read from this image: they must not go on reading it.
    bool sounding = false;
    for (int i = 0; i < kTracks; ++i) {
      Track& t = g.song.tracks[i];
      if (t.state == kPlaying || t.state == kPaused) {
        t.state = kStopped;
        sounding = true;
      }
      t.pos = nullptr;
      t.loop = nullptr;
    }
    g.song.end = nullptr;
    int st = g.status;
    if (st == kPlaying || st == kPaused) g.status = kStopped;
    if (sounding) AllSoundOff();
  }
  delete[] img.data;
  img.data = nullptr;
  img.size = 0;
}

// ---- The tick -----------------------------------------------------------------

namespace {

// Ticks run late in one go that did more than count (a fade step, a WavKey
// release step or an event): none while the look-ahead is right.
std::atomic<uint64_t> gLateActs{0};

// One tick. With acted given, it is set when the tick did more than count.
void TickLocked(bool* acted = nullptr) {
  uint32_t count = g.callbackCount.load() + 1;
  g.callbackCount = count;
  if (!g.enabled) return;
  if (g.status == kPlaying) {
    g.playTime = g.playTime + 1;
    double level = g.level;
    int fadeType = g.fadeType;
    FadeStep();
    if (acted && (g.level != level || g.fadeType != fadeType)) *acted = true;
  }
  if (count % 10 == 0) {
    if (acted && WavKeyReleasing()) *acted = true;
    WavKeyReleaseStep();
  }
  g.accumulator += 1000 / g.song.stepDivisor;
  if (g.accumulator < g.song.usPerTick) return;
  g.accumulator -= g.song.usPerTick;
  if (acted)
    for (int i = 0; i < g.song.trackCount; ++i)
      if (g.song.tracks[i].state == kPlaying && g.song.tracks[i].wait <= 1) *acted = true;
  LivePlay play{g.song};
  PlayStep(play);
}

// A tick now would only count the callback and move the accumulator: no
// song plays, so no fade steps, and no WavKey voice is decaying.
bool IdleLocked() {
  if (!g.enabled) return true;
  if (g.status == kPlaying || WavKeyReleasing()) return false;
  return !AnyTrackPlaying(g.song);
}

// How many of the next ticks would change nothing but the counters, the
// accumulator and countdowns (no message, no fade step, no WavKey release
// step, no event), looked ahead by a dry run of the tick's arithmetic on
// copies: at most `limit`.
uint32_t QuietLocked(uint32_t limit) {
  if (IdleLocked()) return UINT32_MAX;
  const SongRun& s = g.song;
  // The step at which the first track plays an event (PlayStep plays a track
  // whose wait is 0 or 1 at once and counts the others down).
  uint32_t stepsToEvent = UINT32_MAX;
  for (int i = 0; i < s.trackCount; ++i) {
    const Track& t = s.tracks[i];
    if (t.state != kPlaying) continue;
    uint32_t w = t.wait == 0 ? 1 : t.wait;
    if (w < stepsToEvent) stepsToEvent = w;
  }
  const bool playing = g.status == kPlaying;
  const int fadeType = g.fadeType;
  int fadeCounter = g.fadeCounter;
  const bool releasing = WavKeyReleasing();
  uint32_t count = g.callbackCount.load();
  int64_t accumulator = g.accumulator;
  const int64_t step = 1000 / s.stepDivisor;
  uint32_t steps = 0;
  for (uint32_t k = 0; k < limit; ++k) {
    ++count;
    if (playing && fadeType != 0) {
      if (fadeCounter <= 0) return k;  // the fade ends
      --fadeCounter;
      if ((fadeType == 1 || fadeType == 2) && g.fadeInterval > 0 && fadeCounter % g.fadeInterval == 0) return k;
    }
    if (releasing && count % 10 == 0) return k;
    accumulator += step;
    if (accumulator >= s.usPerTick) {
      accumulator -= s.usPerTick;
      if (++steps >= stepsToEvent) return k;
    }
  }
  return limit;
}

}  // namespace

uint32_t EngineQuietTicks() {
  // Far enough ahead that the timer looks in (every 100 ms) before it runs out.
  constexpr uint32_t kLookAhead = 200;
  std::lock_guard<std::mutex> lock(SekvoLock());
  return QuietLocked(kLookAhead);
}

uint64_t EngineLateActs() { return gLateActs; }

void EngineTick() {
  std::lock_guard<std::mutex> lock(SekvoLock());
  TickLocked();
}

bool EngineIdle() {
  std::lock_guard<std::mutex> lock(SekvoLock());
  return IdleLocked();
}

void EngineIdleTicks(uint32_t n) {
  std::lock_guard<std::mutex> lock(SekvoLock());
  if (!IdleLocked()) {
    for (uint32_t i = 0; i < n; ++i) {
      bool acted = false;
      TickLocked(&acted);
      if (acted) ++gLateActs;
    }
    return;
  }
  // What n idle ticks do, without the rest of the tick.
  g.callbackCount = g.callbackCount.load() + n;
  if (!g.enabled) return;
  const int64_t step = 1000 / g.song.stepDivisor;
  for (uint32_t i = 0; i < n; ++i) {
    g.accumulator += step;
    if (g.accumulator >= g.song.usPerTick) g.accumulator -= g.song.usPerTick;
  }
}

// ---- Run-through and seek -------------------------------------------------------

int RunThrough(int song, int targetMs, bool* ended, int* error) {
  *ended = false;
  *error = 0;
  for (int ch = 0; ch < kChannels; ++ch) {
    for (int c = 0; c < 128; ++c) run.controllers[ch][c] = -1;
    run.programs[ch] = -1;
    run.bendLo[ch] = -1;
    run.bendHi[ch] = -1;
  }
  if (song == -1) song = g.currentSong;
  if (song < 0 || song >= kSongSlots) return *error = 6;
  const SongImage& img = g.slots[song];
  if (int code = CheckHeader(img)) return *error = code;
  SongRun& s = run.s;
  bool anyEnded = false;
  LocateTracks(img, s, &anyEnded);
  s.stepDivisor = s.division < 120 ? 1 : s.division < 240 ? 2 : 4;
  s.usPerTick = 500000 / s.division;
  run.stepLength = s.usPerTick / static_cast<double>(1000 / s.stepDivisor);
  run.status = kPlaying;
  SilentPlay play{s};
  double time = 0.0;
  for (;;) {
    // Steps in which no track plays an event only count down: run them as a
    // batch (Advance still adds the time step by step).
    uint32_t idle = UINT32_MAX;
    for (int i = 0; i < s.trackCount; ++i) {
      const Track& t = s.tracks[i];
      if (t.state != kPlaying) continue;
      uint32_t w = t.wait == 0 ? 0 : t.wait - 1;
      if (w < idle) idle = w;
    }
    if (idle == UINT32_MAX) idle = 0;  // no track playing
    bool atTarget = false;
    uint32_t done = Advance(time, run.stepLength, idle, targetMs, &atTarget);
    if (done > 0)
      for (int i = 0; i < s.trackCount; ++i)
        if (s.tracks[i].state == kPlaying) s.tracks[i].wait -= done;
    if (atTarget) break;
    time += run.stepLength;
    if (targetMs >= 0 && TruncMs(time) >= targetMs) break;
    PlayStep(play);
    if (run.status != kPlaying || !AnyTrackPlaying(s)) {
      *ended = true;
      break;
    }
  }
  return TruncMs(time);
}

int RunThrough(int song, int targetMs, bool* ended) {
  int error = 0;
  int time = RunThrough(song, targetMs, ended, &error);
  return error ? error : time;
}

int EngineSeek(int ms) {
  if (g.currentSong == -1) return 6;
  bool ended = false;
  int error = 0;
  int reached = RunThrough(-1, ms, &ended, &error);
  if (error || ended) return 6;
  std::lock_guard<std::mutex> lock(SekvoLock());
  if (g.status != kPlaying) EngineStart(g.currentSong);
  g.enabled = 0;
  EnginePauseTracks();
  g.enabled = 1;
  SongRun& s = g.song;
  const SongRun& r = run.s;
  s.trackCount = r.trackCount;
  s.end = r.end;
  s.division = r.division;
  for (int i = 0; i < r.trackCount; ++i) {
    Track& t = s.tracks[i];
    const Track& rt = r.tracks[i];
    t.running = rt.running;
    t.pos = rt.pos;
    t.wait = rt.wait;  // already in steps of the run's divisor, which the tick takes over
    t.remainder = rt.remainder;
    t.state = rt.state != kPlaying ? rt.state : kPaused;
  }
  s.stepDivisor = r.stepDivisor;
  s.usPerTick = r.usPerTick;
  g.enabled = 1;
  g.playTime = reached;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (run.controllers[ch][7] >= 0)
      OutShort((0xB0u | ch) | (7u << 8) | (uint32_t(ScaledVolume(run.controllers[ch][7])) << 16));
    if (run.programs[ch] >= 0) OutShort((0xC0u | ch) | (uint32_t(run.programs[ch]) << 8));
    if (run.bendLo[ch] >= 0)
      OutShort((0xE0u | ch) | (uint32_t(run.bendLo[ch]) << 8) | (uint32_t(run.bendHi[ch]) << 16));
  }
  return 0;
}

}  // namespace sekvo
