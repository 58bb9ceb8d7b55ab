// The library-wide state of the sequencer: one instance, fixed-size tables.
#pragma once
#include <atomic>
#include <cstdint>

#include "MidiOut.h"

namespace sekvo {

constexpr int kSongSlots = 128;
constexpr int kTracks = 38;
constexpr int kMaxTracksPlayed = 37;
constexpr int kChannels = 16;
constexpr int kLongBuffer = 8192;
constexpr int kMarkTextSize = 256;

enum : int { kStopped = 1, kPlaying = 2, kPaused = 4, kEnded = 8 };

struct SongImage {
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

struct Track {
  const uint8_t* pos = nullptr;   // read position; nullptr when none
  const uint8_t* loop = nullptr;  // loop point; nullptr when none
  int state = kStopped;
  uint32_t wait = 0;              // steps until the next event
  uint32_t remainder = 0;         // ticks not yet converted into a step
  uint8_t running = 0;            // running status
};

// The tracks and song-wide timing of one song being played (by the tick, or
// silently by the run-through).
struct SongRun {
  Track tracks[kTracks];
  int trackCount = 0;
  const uint8_t* end = nullptr;  // end of the song image; nothing is read at or past it
  int division = 96;
  int usPerTick = 5208;          // microseconds per MIDI tick
  int stepDivisor = 1;           // a step is this many MIDI ticks
};

struct SeqState {
  SongImage slots[kSongSlots];
  std::atomic<int> currentSong{-1};
  std::atomic<int> status{kStopped};
  SongRun song;

  std::atomic<double> level{1.0};
  std::atomic<int> fadeType{0};
  int fadeCounter = 0;
  int fadeInterval = 0;

  int loopEnabled = 1;
  int markMode = 0;
  char markText[kMarkTextSize] = "*mark";
  char jumpText[kMarkTextSize] = "*jump";
  int markNumber = 0;

  std::atomic<uint32_t> callbackCount{0};
  std::atomic<int> playTime{0};
  std::atomic<int> enabled{0};

  MidiOut* out = nullptr;
  bool outOpen = false;
  bool timerRunning = false;

  int64_t accumulator = 0;  // microseconds scaled by the step divisor; kept across songs

  // Channel memory.
  int controllers[kChannels][128] = {};
  int programs[kChannels] = {};

  uint8_t longBuffer[kLongBuffer];
};

extern SeqState g;

// Sending through the output, stamped with the callback count.
void OutShort(uint32_t message);
void OutLong(const uint8_t* data, int length);
void OutLevel(double level);  // tells the output the level just applied
void AllSoundOff();  // CC 120 value 0 on the 16 channels, and the WavKey voices

}  // namespace sekvo
