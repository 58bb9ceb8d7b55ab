// The exported sequencer functions and the library-wide state.
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "Engine.h"
#include "Mixer.h"
#include "SeqHooks.h"
#include "State.h"
#include "TestApi.h"
#include "Timer.h"
#include "Volume.h"
#include "WavKey.h"
#include "sekvo.h"

namespace sekvo {

// The one state that the exported calls, the tick and the output helpers share. Most exported
// functions change it under gLock.
SeqState g;

namespace {

// Taken inside the timer's own lock during a tick, so TimerStart and TimerStop are called here
// only while it is free.
std::mutex gLock;
// When set, svInit starts no timer thread, and ticks come from SekvoTickForTest or
// SekvoSleepingTickForTest.
bool gSimulatedTimer = false;

// Entry of a call that changes or reads the playing state: the callbacks
// that fell due while the timer slept are counted first, and afterwards the
// timer ticks again in case the call started something.
// Songs and directly sent messages wait until the output can sound.
void WaitOutputReady() {
  // Called before the sequencer lock is taken, so a long SoundFont load does not hold up whoever
  // else needs the lock.
  if (g.out) g.out->WaitReady();
}

// Runs in a TimerEntry between the wake and the lock, so a test can act at that point of a call.
std::atomic<void (*)()> gEntryHook{nullptr};

// Declare it before the lock guard: locals are destroyed in reverse order, so the second wake
// comes after the sequencer lock is released, on early returns too.
struct TimerEntry {
  TimerEntry() {
    TimerWake();
    if (auto hook = gEntryHook.load()) hook();
  }
  ~TimerEntry() { TimerWake(); }
};

// Keeps the low 16 bits as a signed number: 65535 becomes -1 and 70000 becomes 4464. Range checks
// must follow this step, not precede it.
int Arg16(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

bool ValidSlot(int slot) { return slot >= 0 && slot < kSongSlots; }


// Stops the timer, silences and closes the output and empties the slots.
void Shutdown() {
  {
    // The lock is held only for the flag. Keeping it across TimerStop could deadlock with a tick
    // waiting for it.
    std::lock_guard<std::mutex> lock(gLock);
    g.enabled = 0;
  }
  if (g.timerRunning) {
    TimerStop();
    g.timerRunning = false;
  }
  std::lock_guard<std::mutex> lock(gLock);
  // Needs g.out, so it comes before the delete.
  if (g.outOpen) AllSoundOff();
  delete g.out;
  g.out = nullptr;
  // Track positions point into the slot images, so they are cleared before the images are deleted.
  for (int i = 0; i < kTracks; ++i) {
    g.song.tracks[i].pos = nullptr;
    g.song.tracks[i].loop = nullptr;
  }
  g.song.end = nullptr;
  for (SongImage& img : g.slots) {
    delete[] img.data;
    img = SongImage{};
  }
  g.callbackCount = 0;
  g.playTime = 0;
  g.outOpen = false;
}

// Empties the slots, sets the state svInit starts from and opens the
// output: 0 or the error code. The caller holds the lock.
int ResetAndOpenLocked(int device) {
  // svLoadMID does not require an open output, so songs loaded before svInit are dropped here as
  // well.
  for (SongImage& img : g.slots) {
    delete[] img.data;
    img = SongImage{};
  }
  g.currentSong = -1;
  g.status = kStopped;
  for (Track& t : g.song.tracks) t = Track{};
  g.song.trackCount = 0;
  g.song.end = nullptr;
  g.level = 1.0;
  g.fadeType = 0;
  g.fadeCounter = 0;
  g.fadeInterval = 0;
  g.loopEnabled = 1;
  g.markMode = 0;
  std::strcpy(g.markText, "*mark");
  std::strcpy(g.jumpText, "*jump");
  g.markNumber = 0;
  std::memset(g.controllers, 0, sizeof g.controllers);
  std::memset(g.programs, 0, sizeof g.programs);
  // The stored controller values must match the messages sent to each channel below, or the state
  // and the output would disagree from the start.
  for (auto& ch : g.controllers) ch[7] = ch[10] = ch[11] = 63;
  g.enabled = 0;
  g.callbackCount = 0;
  g.playTime = 0;

  g.out = MidiOutOpen(device);
  if (!g.out) return SV_ERR_MIDI_OUT;
  g.outOpen = true;
  // Controllers 7, 10 and 11 are volume, pan and expression. For channel 2 the volume message is
  // 0xB2 | 0x0700 | 0x3F0000 = 0x3F07B2.
  for (uint32_t ch = 0; ch < kChannels; ++ch) {
    OutShort((0xB0 | ch) | (7u << 8) | (63u << 16));
    OutShort((0xB0 | ch) | (10u << 8) | (63u << 16));
    OutShort((0xB0 | ch) | (11u << 8) | (63u << 16));
  }
  WaveSlotsClear();
  WavKeyReset();
  return SV_OK;
}

}  // namespace

std::mutex& SekvoLock() { return gLock; }
bool SeqMidiOutputOpen() { return g.outOpen; }
double SeqVolumeLevel() { return g.level; }

// Stamps the message with the current callback count, by which an output can place it in time.
// Without an output the message is dropped.
void OutShort(uint32_t message) {
  if (g.out) g.out->Short(message, g.callbackCount);
}

void OutLong(const uint8_t* data, int length) {
  if (g.out) g.out->Long(data, length, g.callbackCount);
}

void OutLevel(double level) {
  if (g.out) g.out->Level(level, g.callbackCount);
}

// Controller 120 with value 0 on each channel silences the MIDI side; the WavKey voices sound
// through the mixer and need their own call.
void AllSoundOff() {
  for (uint32_t ch = 0; ch < kChannels; ++ch) OutShort((0xB0 | ch) | (120u << 8));
  WavKeyAllOff();
}

void TestUseSimulatedTimer(bool on) { gSimulatedTimer = on; }
void TestSetTimerEntryHook(void (*hook)()) { gEntryHook = hook; }
void TestUseOfflineAudio(bool on) { MixerSetOffline(on); }

void TestResetAccumulator() {
  std::lock_guard<std::mutex> lock(gLock);
  g.accumulator = 0;
}

void SekvoTickForTest(int callbacks) {
  for (int i = 0; i < callbacks; ++i) EngineTick();
}

uint64_t TestTimerLateActs() { return EngineLateActs(); }

// Replays the timer's sleeping pattern: each pass is one wake that runs the quiet ticks in one go,
// then one real tick. With 10 callbacks and 3 quiet ticks, the pass counts 3, ticks once and
// leaves 6. While idle, quiet is UINT32_MAX, so a single pass takes them all. Returns how many
// late ticks did more than count, which is 0 when the quiet forecast held.
uint64_t SekvoSleepingTickForTest(int callbacks, int* wakes) {
  uint64_t late0 = EngineLateActs();
  while (callbacks > 0) {
    if (wakes) ++*wakes;
    uint32_t quiet = EngineQuietTicks();
    uint32_t n = quiet < static_cast<uint32_t>(callbacks) ? quiet : static_cast<uint32_t>(callbacks);
    if (n > 0) {
      EngineIdleTicks(n);
      callbacks -= static_cast<int>(n);
    }
    if (callbacks > 0) {
      EngineTick();
      --callbacks;
    }
  }
  return EngineLateActs() - late0;
}

}  // namespace sekvo

using namespace sekvo;

extern "C" {

int svInit(int device) {
  if (g.outOpen || g.timerRunning) Shutdown();
  {
    std::lock_guard<std::mutex> lock(gLock);
    if (int error = ResetAndOpenLocked(device)) return error;
  }
  // The timer thread runs each tick with its own lock held and takes this
  // one inside it, so the timer is started only once this lock is let go.
  TimerCaps caps = TimerGetCaps();
  // The engine counts in 1 ms ticks, so a timer that cannot go down to that period is refused.
  if (caps.minPeriod > 1 || caps.maxPeriod == 0) return SV_ERR_NO_TIMER;
  if (!gSimulatedTimer) {
    if (!TimerStart(EngineTick, TimerIdle{EngineIdle, EngineIdleTicks, EngineQuietTicks})) return SV_ERR_NO_TIMER;
    g.timerRunning = true;
  }
  return SV_OK;
}

int svEnd(void) {
  Shutdown();
  svEndWave();
  // The synthesizer, its SoundFont and the songs are gone: their memory
  // goes back to the system instead of staying with the allocator.
  malloc_trim(0);
  return SV_OK;
}

// Reads the file without the lock, so other songs' ticks go on meanwhile. If the slot's song is
// playing, it is stopped and released first. Otherwise a failed open or read leaves the old image
// in place, while a failed allocation empties the slot.
int svLoadMID(const char* path, int slot) {
  TimerEntry timer;
  slot = Arg16(slot);
  if (!ValidSlot(slot)) return SV_ERR_SLOT;
  if (!path) return SV_ERR_FILE;
  FILE* f = std::fopen(path, "rb");
  if (!f) return SV_ERR_FILE;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || size > 0x7FFFFFFF || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return SV_ERR_FILE;
  }
  {
    std::lock_guard<std::mutex> lock(gLock);
    if (g.slots[slot].data && slot == g.currentSong && g.status == kPlaying) {
      g.enabled = 0;
      EngineStopTracks();
      g.enabled = 1;
      ReleaseSlotImage(slot);
    }
  }
  // An empty file still gets one byte, because a slot with null data counts as empty.
  uint8_t* data = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  if (!data) {
    std::fclose(f);
    std::lock_guard<std::mutex> lock(gLock);
    ReleaseSlotImage(slot);
    return SV_ERR_NO_MEMORY;
  }
  size_t got = size > 0 ? std::fread(data, 1, static_cast<size_t>(size), f) : 0;
  std::fclose(f);
  if (got != static_cast<size_t>(size)) {
    delete[] data;
    return SV_ERR_FILE;
  }
  std::lock_guard<std::mutex> lock(gLock);
  ReleaseSlotImage(slot);
  g.slots[slot].data = data;
  g.slots[slot].size = static_cast<uint32_t>(size);
  // Done for every track, whichever slot was loaded.
  for (Track& t : g.song.tracks) t.loop = nullptr;
  return SV_OK;
}

int svFreeMID(int slot) {
  TimerEntry timer;
  slot = Arg16(slot);
  std::lock_guard<std::mutex> lock(gLock);
  if (!ValidSlot(slot) || !g.slots[slot].data) return SV_ERR_SLOT;
  // Only a playing song is protected; a paused one can be freed, and ReleaseSlotImage then stops
  // it.
  if (slot == g.currentSong && g.status == kPlaying) return SV_ERR_PLAYING;
  ReleaseSlotImage(slot);
  return SV_OK;
}

// Returns SV_OK even when EngineStart refuses the song.
int svPlay(int song) {
  WaitOutputReady();
  TimerEntry timer;
  song = Arg16(song);
  std::lock_guard<std::mutex> lock(gLock);
  EngineStart(song);
  return SV_OK;
}

int svMute(void) {
  TimerEntry timer;
  std::lock_guard<std::mutex> lock(gLock);
  if (!g.outOpen) return SV_OK;
  g.enabled = 0;
  EnginePauseTracks();
  g.enabled = 1;
  return SV_OK;
}

int svResume(void) {
  TimerEntry timer;
  std::lock_guard<std::mutex> lock(gLock);
  if (!g.outOpen) return SV_OK;
  for (int i = 0; i < g.song.trackCount; ++i) {
    Track& t = g.song.tracks[i];
    // Paused tracks go on from where they stood. A track marked playing with no position, or one
    // at or past the end of the data, is ended so that no tick reads beyond the image.
    if (t.state == kPaused)
      t.state = kPlaying;
    else if (t.state == kPlaying && (!t.pos || t.pos >= g.song.end))
      t.state = kEnded;
  }
  if (g.status == kPaused) g.status = kPlaying;
  g.enabled = 1;
  return SV_OK;
}

int svStop(void) {
  TimerEntry timer;
  std::lock_guard<std::mutex> lock(gLock);
  if (!g.outOpen) return SV_OK;
  g.enabled = 0;
  EngineStopTracks();
  g.enabled = 1;
  return SV_OK;
}

int svSeekToPos(int ms) {
  WaitOutputReady();
  TimerEntry timer;
  return EngineSeek(ms);
}

int svSetEventText(const char* mark, const char* jump) {
  std::lock_guard<std::mutex> lock(gLock);
  // A mark of -1 is a flag, not a pointer: jump then carries a number instead of a text.
  if (mark == reinterpret_cast<const char*>(-1)) {
    g.markMode = 255;
    g.markNumber = static_cast<int>(reinterpret_cast<intptr_t>(jump));
    return SV_OK;
  }
  if (!mark || !jump) return SV_ERR_TEXT_LONG;
  // Both texts are checked before either is copied, so a refusal keeps the old pair. The limit
  // leaves room for the terminating zero.
  if (strnlen(mark, kMarkTextSize) >= kMarkTextSize || strnlen(jump, kMarkTextSize) >= kMarkTextSize)
    return SV_ERR_TEXT_LONG;
  g.markMode = 0;
  std::strcpy(g.markText, mark);
  std::strcpy(g.jumpText, jump);
  return SV_OK;
}

int svGetStatus(int track) {
  track = Arg16(track);
  // A running fade hides the status of the song and of every track, even for a track number out of
  // range.
  int fade = g.fadeType;
  if (fade == 1) return SV_STATUS_FADING_OUT;
  if (fade == 2) return SV_STATUS_FADING_IN;
  if (track == -1) return g.status;
  if (track < 0 || track >= kTracks) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  return g.song.tracks[track].state;
}

int svGetSpentTime(int kind) {
  if (Arg16(kind) == 1) return g.playTime;
  // A sleeping timer leaves ticks uncounted, so they are added before the count is read.
  TimerCatchUp();
  return static_cast<int>(g.callbackCount.load());
}

int svGetTotalTime(int song) {
  bool ended = false;
  // The result may also be 6 for an empty slot or 4 for an unsupported file instead of a time.
  return RunThrough(Arg16(song), -1, &ended);
}

int svGetCurSong(void) { return g.currentSong; }

int svGetVolumeLevel(void) { return static_cast<int>(g.level * 100); }

int svSetVolumeLevel(int percent) {
  TimerEntry timer;
  percent = Arg16(percent);
  if (percent < 0 || percent > 149) return SV_ERR_RANGE;
  std::lock_guard<std::mutex> lock(gLock);
  // The level before the change is the return value, in percent, so it is read before g.level is
  // overwritten.
  int old = static_cast<int>(g.level * 100);
  g.level = percent * 0.01;
  ApplyLevel();
  return old;
}

int svFadeControl(int type, int ms) {
  TimerEntry timer;
  std::lock_guard<std::mutex> lock(gLock);
  return FadeControl(type, ms);
}

int svEnableLoop(int flag) {
  std::lock_guard<std::mutex> lock(gLock);
  g.loopEnabled = Arg16(flag);
  return SV_OK;
}

int svSendMidiMessage(unsigned long message) {
  WaitOutputReady();
  TimerEntry timer;
  std::lock_guard<std::mutex> lock(gLock);
  if (!g.out) return SV_ERR_MIDI_OUT;
  return g.out->Short(static_cast<uint32_t>(message), g.callbackCount) ? SV_OK : SV_ERR_MIDI_OUT;
}

int svSendMidiExclusive(const void* data, int length) {
  WaitOutputReady();
  TimerEntry timer;
  std::lock_guard<std::mutex> lock(gLock);
  // A closed output and null or empty data count as success, unlike in svSendMidiMessage.
  if (!g.out || !data || length <= 0) return SV_OK;
  g.out->Long(static_cast<const uint8_t*>(data), length, g.callbackCount);
  return SV_OK;
}

}  // extern "C"
