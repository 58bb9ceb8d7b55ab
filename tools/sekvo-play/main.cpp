// sekvo-play: a command-line player on SEKVO's public interface.
//
//   sekvo-play [--device N] [--no-loop] [--marks NUMBER] FILE.mid
//   sekvo-play --list-devices
//   sekvo-play --render OUT.wav [--seconds S] [--marks NUMBER] FILE.mid
//   sekvo-play --capture [--ms T] [--marks NUMBER] [--no-loop] [--at T:ACTION]... FILE.mid
//   sekvo-play --live-wav OUT.wav [--marks NUMBER] [--no-loop] FILE.mid
//       plays live (real timer) into a WAV file through a sound-card stand-in
//       with an exact clock, for measuring the live timing
//   sekvo-play --wave [--render OUT.wav] FILE.wav
//       plays a WAVE file once through the wave player (live, or offline)
//   --wavkey DEF (with a song) plays the programs that DEF defines with its
//       wave samples: svInitWave and svEnableWavKey before svLoadMID
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Mixer.h"
#include "MidiOut.h"
#include "TestApi.h"
#include "WaveFile.h"
#include "sekvo.h"

namespace {

// Turns the command line into an Options record and runs one playback mode with it. Parse checks
// the arguments and how they combine, then main dispatches to the function for the mode. The song
// modes share Start, which opens the engine and starts the song; test hooks and the choice of
// timer have to be set before it. After that Capture and Render step simulated milliseconds,
// LiveWav paces the mixer against the monotonic clock, and Live just polls the status. Wave
// bypasses the song engine. The modes that write audio share WavHeader and WavFinish, and signal
// handlers reach the live loops through gInterrupted.
enum class Mode { Live, List, Render, Capture, LiveWav };

// One --at request: at is a millisecond of the simulated run, never negative after ParseAction,
// and value stays 0 for actions that take none.
struct Action {
  long at;
  std::string what;
  long value;
};

// The defaults double as "not given" markers: seconds and ms start at -1 and strings start empty,
// and the cross-checks at the end of Parse rely on that.
struct Options {
  Mode mode = Mode::Live;
  int device = -1;
  bool loop = true;
  bool marks = false;
  // Meaningful only while marks is true; a separate flag is needed because ParseLong accepts any
  // number here, 0 included.
  long markNumber = 0;
  std::string out;
  double seconds = -1;
  long ms = -1;
  std::vector<Action> actions;
  std::string file;
  std::string wavKey;  // WavKey definition file, or empty
  bool wave = false;   // FILE is a WAVE file for the wave player
  std::string effect;  // live: a WAVE file played every `every` ms beside the song
  long every = 100;
};

// The signal handlers do nothing but set this; the playback loops poll it and then close the
// engine and files in ordinary code rather than inside a handler.
std::atomic<bool> gInterrupted{false};

const char* const USAGE =
    "usage: sekvo-play [--device N] [--no-loop] [--marks NUMBER] [--wavkey DEF]\n"
    "                  [--effect WAV [--every MS]] FILE.mid\n"
    "       sekvo-play --list-devices\n"
    "       sekvo-play --render OUT.wav [--seconds S] [--marks NUMBER] [--wavkey DEF] FILE.mid\n"
    "       sekvo-play --capture [--ms T] [--marks NUMBER] [--no-loop] [--at T:ACTION]... FILE.mid\n"
    "       sekvo-play --live-wav OUT.wav [--marks NUMBER] [--no-loop] FILE.mid\n"
    "       sekvo-play --wave [--render OUT.wav] FILE.wav\n"
    "       sekvo-play --help | --version\n";
const char* const HELP_TEXT =
    "Plays a Standard MIDI File through libsekvo's sv* interface.\n"
    "  --device N        MIDI output: -1 the built-in synthesizer (default), 0.. ALSA ports\n"
    "  --no-loop         ignore the jump marks\n"
    "  --marks NUMBER    marks are sequencer-specific events NUMBER (mark) and NUMBER+1 (jump)\n"
    "  --wavkey DEF      play the programs that the WavKey definition DEF names with its samples\n"
    "  --effect WAV      live: play the WAVE file WAV through the wave player beside the song,\n"
    "                    every MS milliseconds (--every, default 100) at an uneven moment\n"
    "  --render OUT      render offline into a 16-bit stereo WAVE file\n"
    "  --seconds S       with --render: length of the output (default: the song, plus 2 s)\n"
    "  --capture         print every MIDI message with its millisecond (simulated timer)\n"
    "  --ms T            with --capture: run T milliseconds (default: to the end of the song)\n"
    "  --at T:ACTION     with --capture: at millisecond T run fade-out:MS, fade-in:MS, fade-cancel,\n"
    "                    volume:PERCENT, mute, resume, stop, play, seek:MS or loop:FLAG\n"
    "  --live-wav OUT    play on the real timer into a WAVE file\n"
    "  --wave            FILE is a WAVE file for the wave player\n";

// Ends the process through std::exit, which does not unwind the stack, so destructors of the
// callers' locals do not run.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "sekvo-play: %s\n", message.c_str());
  std::exit(1);
}

// A bad argument: the complaint and the usage on stderr, status 1.
[[noreturn]] void BadArgument(const std::string& message) {
  std::exit(tool::UsageError("sekvo-play", message, USAGE));
}

// Accepts the text only if strtol consumes all of it, so "12x" and an empty string fail and leave
// *value untouched. Base 0 picks the radix from the prefix: "0x10" gives 16 and "010" gives 8.
bool ParseLong(const char* text, long* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  long v = std::strtol(text, &end, 0);
  if (*end) return false;
  *value = v;
  return true;
}

// Splits at the first two colons: "1500:fade-out:300" gives at 1500, what "fade-out" and value
// 300, while "1500:mute" has no second colon and keeps value 0. Names outside the two lists, a
// missing value and a superfluous one all end the program through BadArgument, so RunAction sees
// known names only.
Action ParseAction(const std::string& arg) {
  size_t colon = arg.find(':');
  Action a{};
  if (colon == std::string::npos || !ParseLong(arg.substr(0, colon).c_str(), &a.at) || a.at < 0)
    BadArgument("bad --at " + arg);
  std::string rest = arg.substr(colon + 1);
  size_t c2 = rest.find(':');
  a.what = rest.substr(0, c2);
  bool needsValue = a.what == "fade-out" || a.what == "fade-in" || a.what == "volume" ||
                    a.what == "seek" || a.what == "loop";
  bool plain = a.what == "fade-cancel" || a.what == "mute" || a.what == "resume" ||
               a.what == "stop" || a.what == "play";
  if (needsValue) {
    if (c2 == std::string::npos || !ParseLong(rest.substr(c2 + 1).c_str(), &a.value))
      BadArgument("bad --at " + arg);
  } else if (!plain || c2 != std::string::npos) {
    BadArgument("bad --at " + arg);
  }
  return a;
}

// Reads the arguments from left to right and checks combinations only after the loop, so the order
// of the options does not matter. It returns only for a valid command line, since every complaint
// exits.
Options Parse(int argc, char** argv) {
  Options o;
  bool modeSet = false;
  // Refuses a second mode option even if it repeats the first. Live has no option of its own; it
  // is what remains when none is given.
  auto setMode = [&](Mode m) {
    if (modeSet) BadArgument("only one of --list-devices, --render and --capture");
    o.mode = m;
    modeSet = true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances the loop's own index, captured by reference, so the value is not read again as an
    // option. The value is taken as it stands even with a leading dash, which is what lets
    // "--device -1" work.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) BadArgument("missing value after " + a);
      return argv[++i];
    };
    long v = 0;
    if (a == "--device") {
      if (!ParseLong(next(), &v) || v < -1 || v > 0x7FFF) BadArgument("bad device number");
      o.device = static_cast<int>(v);
    } else if (a == "--no-loop") {
      o.loop = false;
    } else if (a == "--marks") {
      if (!ParseLong(next(), &o.markNumber)) BadArgument("bad mark number");
      o.marks = true;
    } else if (a == "--list-devices") {
      setMode(Mode::List);
    } else if (a == "--render") {
      setMode(Mode::Render);
      o.out = next();
    } else if (a == "--live-wav") {
      setMode(Mode::LiveWav);
      o.out = next();
    } else if (a == "--seconds") {
      char* end = nullptr;
      const char* t = next();
      o.seconds = std::strtod(t, &end);
      // Written as !(x > 0) so that "nan" is refused too, since every comparison with NaN is
      // false. Later code can therefore read seconds > 0 as "--seconds was given".
      if (*end || !(o.seconds > 0) || o.seconds > 3600) BadArgument("bad --seconds value");
    } else if (a == "--capture") {
      setMode(Mode::Capture);
    } else if (a == "--ms") {
      if (!ParseLong(next(), &o.ms) || o.ms < 0) BadArgument("bad --ms value");
    } else if (a == "--at") {
      o.actions.push_back(ParseAction(next()));
    } else if (a == "--wavkey") {
      o.wavKey = next();
    } else if (a == "--wave") {
      o.wave = true;
    } else if (a == "--effect") {
      o.effect = next();
    } else if (a == "--every") {
      if (!ParseLong(next(), &o.every) || o.every < 1 || o.every > 60000) BadArgument("bad --every value");
    } else if (!a.empty() && a[0] == '-') {
      BadArgument("unknown option " + a);
    } else if (o.file.empty()) {
      o.file = a;
    } else {
      BadArgument("more than one file given");
    }
  }
  if (o.mode != Mode::List && o.file.empty()) BadArgument(o.wave ? "no WAVE file given" : "no MIDI file given");
  if (o.wave && o.mode != Mode::Live && o.mode != Mode::Render) BadArgument("--wave plays live or with --render");
  if (o.wave && (!o.wavKey.empty() || o.marks || o.seconds > 0)) BadArgument("--wave takes only --render");
  if (o.mode == Mode::List && !o.file.empty()) BadArgument("--list-devices takes no file");
  // Compares with >= 0 because "--ms 0" is a valid request and must count as given.
  if (o.mode != Mode::Capture && (o.ms >= 0 || !o.actions.empty())) BadArgument("--ms and --at need --capture");
  if (o.mode != Mode::Render && o.seconds > 0) BadArgument("--seconds needs --render");
  if (!o.effect.empty() && (o.mode != Mode::Live || o.wave)) BadArgument("--effect plays live beside a song");
  if ((o.mode == Mode::Render || o.mode == Mode::LiveWav) && o.device != -1)
    BadArgument("--render and --live-wav use the built-in synthesizer");
  return o;
}

// svInit, svEnableLoop, svSetEventText, svLoadMID and svPlay, in that order.
// Every mode starts here, so every mode gives a file the same verdict: svPlay
// refuses a file that is no song without a word (the status stays stopped),
// and that ends the program with status 1.
void Start(const Options& o) {
  int r = svInit(o.device);
  if (r != SV_OK) Fail("cannot open MIDI output " + std::to_string(o.device) + " (" + std::to_string(r) + ")");
  svEnableLoop(o.loop ? 1 : 0);
  // The pointer parameters carry integers here, not addresses: -1 in the first and the mark number
  // in the second.
  if (o.marks)
    svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(static_cast<intptr_t>(o.markNumber)));
  if (!o.wavKey.empty()) {
    if (svInitWave(nullptr, 3) != SV_OK) Fail("cannot open the wave player");
    // Opened only to prove that the definition can be read, and closed at once; svEnableWavKey
    // gets the path, and its result is not looked at.
    std::FILE* def = std::fopen(o.wavKey.c_str(), "rb");
    if (!def) Fail("cannot read " + o.wavKey);
    std::fclose(def);
    svEnableWavKey(1, o.wavKey.c_str());
  }
  r = svLoadMID(o.file.c_str(), 0);
  if (r != SV_OK) {
    svEnd();
    Fail("cannot read " + o.file + " (" + std::to_string(r) + ")");
  }
  svPlay(0);
  if (svGetStatus(-1) == SV_STATUS_STOPPED) {
    svEnd();
    Fail(o.file + " is not a Standard MIDI File of format 0 or 1");
  }
}

// Maps an action name to its sv* call. For svFadeControl the first argument selects the kind: 1
// fades out, 2 fades in and 0 cancels.
void RunAction(const Action& a) {
  if (a.what == "fade-out") svFadeControl(1, static_cast<int>(a.value));
  else if (a.what == "fade-in") svFadeControl(2, static_cast<int>(a.value));
  else if (a.what == "fade-cancel") svFadeControl(0, 1000);
  else if (a.what == "volume") svSetVolumeLevel(static_cast<int>(a.value));
  else if (a.what == "mute") svMute();
  else if (a.what == "resume") svResume();
  else if (a.what == "stop") svStop();
  else if (a.what == "play") svPlay(0);
  else if (a.what == "seek") svSeekToPos(static_cast<int>(a.value));
  else if (a.what == "loop") svEnableLoop(static_cast<int>(a.value));
}

// Runs the song on simulated time and prints the MIDI messages as they are captured. Both hooks
// are switched on before Start, so svInit already runs under them.
int Capture(const Options& o) {
  sekvo::TestUseCapture(true);
  sekvo::TestUseSimulatedTimer(true);
  Start(o);
  size_t printed = 0;
  // Prints only what was captured since the last call; printed is the index of the first message
  // not yet shown. A line holds the tick, S or L for a short or long message, and the bytes in
  // hex, such as "480 S 90 3C 64".
  auto flush = [&]() {
    const auto& all = sekvo::TestCaptured();
    for (; printed < all.size(); ++printed) {
      const auto& m = all[printed];
      std::printf("%u %c", m.tick, m.isLong ? 'L' : 'S');
      for (uint8_t b : m.bytes) std::printf(" %02X", b);
      std::printf("\n");
    }
  };
  // Scans the whole list each time, so --at options need not be sorted, and those for the same
  // millisecond run in command-line order.
  auto actionsAt = [&](long t) {
    for (const Action& a : o.actions)
      if (a.at == t) RunAction(a);
  };
  // Millisecond 0 falls after Start has begun playing but before the first tick, so the flush also
  // prints what starting the song sent.
  actionsAt(0);
  flush();
  // Without --ms the run is capped at 600000 ms, ten minutes, so a song that loops forever still
  // terminates.
  long last = o.ms >= 0 ? o.ms : 600000;
  for (long t = 1; t <= last; ++t) {
    sekvo::SekvoTickForTest(1);
    actionsAt(t);
    flush();
    // Only the ended status stops the run early. Any other status lets it continue, so a later
    // play or resume action still gets its turn.
    if (o.ms < 0 && svGetStatus(-1) == SV_STATUS_ENDED) break;
  }
  std::printf("status %d spent %d volume %d total %d\n", svGetStatus(-1), svGetSpentTime(1),
              svGetVolumeLevel(), svGetTotalTime(0));
  svEnd();
  return tool::FinishStdout("sekvo-play") ? 0 : 1;
}

// Writes the lowest byte first whatever the host's byte order: 44100 (0xAC44) in 4 bytes becomes
// 44 AC 00 00. bytes must not exceed 4, because a shift by 32 is undefined for a 32-bit value.
void PutLe(FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// Writes the 44-byte header of 16-bit stereo PCM, 4 bytes per frame. The sizes at offsets 4 and 40
// stay zero until WavFinish knows the frame count. The fwrite lengths are explicit because the
// literals contain NUL bytes.
void WavHeader(FILE* f, int rate) {
  std::fwrite("RIFF\0\0\0\0WAVEfmt ", 1, 16, f);
  PutLe(f, 16, 4);
  PutLe(f, 1, 2);
  PutLe(f, 2, 2);
  PutLe(f, static_cast<uint32_t>(rate), 4);
  PutLe(f, static_cast<uint32_t>(rate) * 4, 4);
  PutLe(f, 4, 2);
  PutLe(f, 16, 2);
  std::fwrite("data\0\0\0\0", 1, 8, f);
}

// Completes the sizes of the header and closes the file; false (after a
// line on stderr) when any of it could not be written.
bool WavFinish(FILE* f, uint64_t frames, const std::string& path) {
  // 44100 frames give 176400 data bytes; the RIFF size adds the 36 header bytes that follow its
  // own field, giving 176436.
  uint32_t dataBytes = static_cast<uint32_t>(frames * 4);
  bool placed = std::fseek(f, 4, SEEK_SET) == 0;
  PutLe(f, 36 + dataBytes, 4);
  // The seek stands before && placed so that it is attempted even when the first one failed.
  placed = std::fseek(f, 40, SEEK_SET) == 0 && placed;
  PutLe(f, dataBytes, 4);
  if (!tool::CloseOutput(f, "sekvo-play", path)) return false;
  if (!placed) std::fprintf(stderr, "sekvo-play: cannot complete the header of %s\n", path.c_str());
  return placed;
}

// Renders faster than real time by alternating simulated milliseconds with offline mixer blocks.
// The output is opened before Start, so an unwritable path is reported before the engine opens.
int Render(const Options& o) {
  FILE* f = std::fopen(o.out.c_str(), "wb");
  if (!f) Fail("cannot write " + o.out);
  sekvo::TestUseSimulatedTimer(true);
  sekvo::TestUseOfflineAudio(true);
  Start(o);
  const int rate = sekvo::MixerSampleRate();
  WavHeader(f, rate);

  static int16_t buffer[2 * 4096];
  uint64_t written = 0;
  // Takes an absolute frame position, not an amount. A position already reached writes nothing,
  // and larger gaps go out in blocks of at most 4096 frames, the buffer's size.
  auto renderTo = [&](uint64_t frame) {
    while (written < frame) {
      int n = static_cast<int>(frame - written < 4096 ? frame - written : 4096);
      sekvo::MixerRenderOffline(buffer, n);
      std::fwrite(buffer, 4, static_cast<size_t>(n), f);
      written += static_cast<uint64_t>(n);
    }
  };
  // Without --seconds: until the song ends, plus two seconds for the last
  // notes to fade; a song that loops is rendered for its length once through.
  long totalMs = 600000;
  if (o.seconds > 0) {
    totalMs = static_cast<long>(o.seconds * 1000);
  } else if (svGetStatus(-1) == SV_STATUS_PLAYING) {
    long length = svGetTotalTime(0);
    // A 180000 ms song gets 182000 ticks; one longer than 598000 ms keeps the ten-minute cap.
    if (length + 2000 < totalMs) totalMs = length + 2000;
  }
  long endAt = -1;
  for (long t = 1; t <= totalMs; ++t) {
    sekvo::SekvoTickForTest(1);
    // Stay a little behind the ticks, so every message is queued before its frame is rendered.
    if (t % 10 == 0) {
      // At 44100 Hz, t = 10 gives 441 - 256 = 185 frames and t = 20 gives 626. At low rates the
      // first results can be negative, hence the test before the cast to unsigned.
      int64_t frame = static_cast<int64_t>(t) * rate / 1000 - 256;
      if (frame > 0) renderTo(static_cast<uint64_t>(frame));
    }
    // Remembers the first millisecond at which the song no longer plays; the loop then runs 2000
    // more ticks for the tail.
    if (o.seconds <= 0 && endAt < 0 && svGetStatus(-1) != SV_STATUS_PLAYING) endAt = t;
    if (endAt >= 0 && t >= endAt + 2000) break;
    if (std::ferror(f)) break;  // the output is lost: no use rendering the rest
  }
  // With --seconds the length is exact, so 1.5 s at 44100 Hz is 66150 frames. Otherwise this adds
  // back the 256 frames that rendering was held behind the ticks.
  uint64_t endFrame = o.seconds > 0 ? static_cast<uint64_t>(o.seconds * rate)
                                    : static_cast<uint64_t>(sekvo::MixerFramesRendered() + 256);
  renderTo(endFrame);
  svEnd();
  return WavFinish(f, written, o.out) ? 0 : 1;
}

// Live playback on the real timer, with the mixer asked for 512 frames at
// exact real-time deadlines, as a sound card with a perfect clock would.
int LiveWav(const Options& o) {
  // Ctrl-C only ends the loop, so the file still goes through WavFinish and gets its sizes.
  std::signal(SIGINT, [](int) { gInterrupted = true; });
  FILE* f = std::fopen(o.out.c_str(), "wb");
  if (!f) Fail("cannot write " + o.out);
  sekvo::TestUseOfflineAudio(true);
  sekvo::TestFollowMixerClock(true);
  Start(o);
  const int rate = sekvo::MixerSampleRate();
  WavHeader(f, rate);
  static int16_t buffer[2 * 512];
  uint64_t written = 0;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int64_t base = int64_t{start.tv_sec} * 1000000000 + start.tv_nsec;
  int64_t endFrame = -1;
  while (!gInterrupted && (endFrame < 0 || static_cast<int64_t>(written) < endFrame)) {
    // Each deadline comes from the total frames written, not from the last wake-up, so lateness
    // does not add up. At 44100 Hz the second block is due 11609977 ns after base; after a late
    // wake-up, overdue deadlines return at once until the output has caught up.
    int64_t due = base + static_cast<int64_t>(written * 1000000000ull / static_cast<uint64_t>(rate));
    timespec ts{static_cast<time_t>(due / 1000000000), static_cast<long>(due % 1000000000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    sekvo::MixerRenderOffline(buffer, 512);
    std::fwrite(buffer, 4, 512, f);
    written += 512;
    // Set once, when the song stops playing, to leave a two-second tail. Whole blocks are written,
    // so the file may run up to 511 frames past it.
    if (endFrame < 0 && svGetStatus(-1) != SV_STATUS_PLAYING) endFrame = static_cast<int64_t>(written) + 2 * rate;
  }
  svEnd();
  return WavFinish(f, written, o.out) ? 0 : 1;
}

int Live(const Options& o) {
  std::signal(SIGINT, [](int) { gInterrupted = true; });
  std::signal(SIGTERM, [](int) { gInterrupted = true; });
  Start(o);
  if (!o.effect.empty()) {
    // With --wavkey, Start has already opened the wave player, so it is opened here only without
    // one.
    if (o.wavKey.empty() && svInitWave(nullptr, 3) != SV_OK) Fail("cannot open the wave player");
    int r = svLoadWaveFile(0, o.effect.c_str());
    if (r != SV_OK) Fail("cannot load " + o.effect + " (" + std::to_string(r) + ")");
  }
  int total = svGetTotalTime(0);
  // Splits milliseconds into minutes, seconds and rest: 185250 prints as 3:05.250.
  std::printf("playing %s (%d:%02d.%03d)\n", o.file.c_str(), total / 60000, total / 1000 % 60, total % 1000);
  std::fflush(stdout);
  // The effect's calls fall on every part of the audio callback's period:
  // each waits between half and one and a half times --every.
  unsigned seed = 12345;
  while (!gInterrupted && svGetStatus(-1) != SV_STATUS_ENDED) {
    if (o.effect.empty()) {
      usleep(20000);
      continue;
    }
    // The seed is fixed, so each run goes through the same sequence of waits; unsigned overflow
    // wraps by definition.
    seed = seed * 1103515245u + 12345u;
    // With --every 100 this is 50 plus 0 to 100, so 50 to 150 ms. The shift drops the generator's
    // low bits, which repeat with short periods.
    long wait = o.every / 2 + static_cast<long>((seed >> 8) % static_cast<unsigned>(o.every + 1));
    // The second term adds 0 to 999 microseconds, so the calls do not fall on whole milliseconds.
    usleep(static_cast<useconds_t>(wait * 1000 + static_cast<long>(seed >> 20) % 1000));
    svPlayWave(0);
  }
  if (!gInterrupted) usleep(1500000);  // let the last notes ring out
  svEnd();
  return 0;
}

// The wave player alone: svInitWave, svLoadWaveFile and svPlayWave of slot 0.
int Wave(const Options& o) {
  // Read here only to learn the playing time; svLoadWaveFile is given the path and loads the sound
  // for itself.
  sekvo::WaveData data;
  if (!sekvo::ReadWaveFile(o.file.c_str(), data)) Fail("cannot read " + o.file + " as a PCM WAVE file");
  // Converting to double first keeps the fraction: 176400 bytes at 4 per block and 44100 blocks
  // per second make 1.0 s.
  const double seconds = double(data.bytes.size()) / data.format.blockAlign / data.format.samplesPerSec;
  FILE* f = nullptr;
  if (o.mode == Mode::Render) {
    f = std::fopen(o.out.c_str(), "wb");
    if (!f) Fail("cannot write " + o.out);
    // Comes before svInitWave so that the wave player opens on an offline mixer. From here on, a
    // non-null f means rendering to a file.
    sekvo::MixerSetOffline(true);
  }
  if (svInitWave(nullptr, 3) != SV_OK) Fail("cannot open the wave player");
  int r = svLoadWaveFile(0, o.file.c_str());
  if (r != SV_OK) Fail("cannot load " + o.file + " (" + std::to_string(r) + ")");
  svPlayWave(0);
  if (f) {
    const int rate = sekvo::MixerSampleRate();
    WavHeader(f, rate);
    static int16_t buffer[2 * 4096];
    // Adds a tenth of a second after the sound: 1 s at 44100 Hz becomes 48510 frames.
    uint64_t total = static_cast<uint64_t>((seconds + 0.1) * rate), written = 0;
    while (written < total) {
      int n = static_cast<int>(total - written < 4096 ? total - written : 4096);
      sekvo::MixerRenderOffline(buffer, n);
      std::fwrite(buffer, 4, static_cast<size_t>(n), f);
      written += static_cast<uint64_t>(n);
    }
    svEndWave();
    return WavFinish(f, written, o.out) ? 0 : 1;
  }
  std::signal(SIGINT, [](int) { gInterrupted = true; });
  std::printf("playing %s (%.3f s)\n", o.file.c_str(), seconds);
  std::fflush(stdout);
  // Counts nominal 20 ms sleeps instead of asking the player, with 300 ms to spare: a 1 s file
  // takes 65 of them.
  for (int waited = 0; !gInterrupted && waited < static_cast<int>(seconds * 1000) + 300; waited += 20) usleep(20000);
  svEndWave();
  return 0;
}

int List() {
  std::printf("-1  built-in synthesizer (or $SEKVO_MIDI_PORT)\n");
  static char names[256][128];
  int n = sekvo::AlsaOutList(names, 256);
  // The bound of 256 keeps the loop inside names even if the reported count is larger. The index
  // printed is the number to give to --device.
  for (int i = 0; i < n && i < 256; ++i) std::printf("%d  %s\n", i, names[i]);
  return tool::FinishStdout("sekvo-play") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before Parse, which would otherwise complain about a missing file; a result of 0 or more
  // is the exit status.
  int info = tool::InfoOption(argc, argv, "sekvo-play", (std::string(USAGE) + HELP_TEXT).c_str());
  if (info >= 0) return info;
  Options o = Parse(argc, argv);
  switch (o.mode) {
    case Mode::List: return List();
    case Mode::Capture: return Capture(o);
    // Only Render and Live look at wave, because Parse refuses --wave with the other modes.
    case Mode::Render: return o.wave ? Wave(o) : Render(o);
    case Mode::Live: return o.wave ? Wave(o) : Live(o);
    case Mode::LiveWav: return LiveWav(o);
  }
  return 1;
}
