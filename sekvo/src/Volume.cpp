// The master volume level: it scales every channel-volume message, and fades
// walk it in steps of 0.03 from the tick.
#include "Volume.h"

#include "State.h"

namespace sekvo {

namespace {
constexpr double kFadeStep = 0.03;
constexpr double kThird = 1.0 / 3;
}  // namespace

int ScaledVolume(int value) {
  int v = static_cast<int>(value * g.level.load());
  return v > 127 ? 127 : v;
}

void ApplyLevel() {
  uint8_t buffer[3 * kChannels];
  for (int ch = 0; ch < kChannels; ++ch) {
    buffer[3 * ch] = static_cast<uint8_t>(0xB0 | ch);
    buffer[3 * ch + 1] = 7;
    // The scaled value is not written back to the controller table, so repeated level changes do
    // not compound the rounding.
    buffer[3 * ch + 2] = static_cast<uint8_t>(ScaledVolume(g.controllers[ch][7]) & 0x7F);
  }
  OutLong(buffer, sizeof buffer);
  OutLevel(g.level);
}

double SetLevel(double level) {
  // A refused level leaves the old one in force, which stops a fade-out whose last step would go
  // below 0.
  if (level < 0.0 || level >= 1.5) return -1.0;
  g.level = level;
  ApplyLevel();
  return level;
}

void FadeStep() {
  int type = g.fadeType;
  if (type == 0) return;
  if (g.fadeCounter > 0) {
    --g.fadeCounter;
    if ((type == 1 || type == 2) && g.fadeInterval > 0 && g.fadeCounter % g.fadeInterval == 0)
      SetLevel(type == 1 ? g.level - kFadeStep : g.level + kFadeStep);
    // The call that brings the counter to 0 also returns here, so the fade ends on the following
    // call.
    return;
  }
  if (type == 1) {
    // Tracks in other states, such as ended ones, keep them.
    for (int i = 0; i < g.song.trackCount; ++i)
      if (g.song.tracks[i].state == kPlaying) g.song.tracks[i].state = kPaused;
    g.status = kPaused;
    g.fadeType = 0;
    g.enabled = 0;
    AllSoundOff();
  } else if (type == 2) {
    g.fadeType = 0;
  }
}

// Fade request; 0 or 9. The caller holds the lock.
int FadeControl(int type, int ms) {
  if (ms < 500 || ms > 65535) return 9;
  int st = g.status;
  if (st != kPlaying && st != kPaused) return 9;
  // The opposite fade may replace a running one; it starts from the level reached so far.
  if (g.fadeType != 0 && type == g.fadeType) return 9;
  g.fadeType = type;
  g.fadeCounter = ms;
  double level = g.level;
  if (type == 1) {
    // Level 1.0 gives int(101 / 3 + 1) = 34 steps, so 3400 ms means one step every 100 calls.
    int steps = static_cast<int>((level * 100 + 1) * kThird + 1);
    g.fadeInterval = ms / steps;
  } else if (type == 2) {
    if (level >= 1.0) {
      g.fadeType = 0;
      return 0;
    }
    int steps = static_cast<int>((101 - level * 100) * kThird + 1);
    g.fadeInterval = ms / steps;
  }
  return 0;
}

}  // namespace sekvo
