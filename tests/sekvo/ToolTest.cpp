// sekvo-play --capture: the call order, the output lines and the actions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SmfBuilder.h"

#ifdef SEKVO_PLAY_PATH

namespace sekvo_test {
namespace {

struct ToolRun {
  int status;
  std::vector<std::string> lines;
};

// The command goes through a shell, so args is split at spaces. Standard error is dropped, so
// lines holds standard output alone. Status stays -1 if the pipe can't be opened or the tool
// doesn't exit normally, for example when a signal kills it.
ToolRun Play(const std::string& args) {
  ToolRun r{-1, {}};
  std::string cmd = std::string(SEKVO_PLAY_PATH) + " " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char line[4096];
  // A line longer than the buffer would arrive in pieces and count as several entries.
  while (std::fgets(line, sizeof line, p)) {
    std::string s = line;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    r.lines.push_back(s);
  }
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Looping from the first mark to the second takes 96 steps, about 500 ms; the end of track lies
// another 96 steps on.
std::string Song() {
  TrackBuilder t;
  t.Meta(0, 0x7F, {0x58, 0x00}).Ev(0, {0x90, 60, 100}).Ev(96, {0x80, 60, 0});
  t.Meta(0, 0x7F, {0x58, 0x01}).End(96);
  return WriteTemp(Smf(96, {t}), "tool.mid");
}

TEST(Tool, CapturePrintsEveryMessageWithItsCallbackCount) {
  ToolRun r = Play("--capture --no-loop " + Song());
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 48u + 1 + 2 + 1);
  EXPECT_EQ(r.lines[0], "0 S B0 07 3F");
  EXPECT_EQ(r.lines[48].substr(0, 26), "0 L B0 07 3F B1 07 3F B2 0");
  // A step takes 500000 / 96 = 5208 microseconds, so step 1 falls on callback 6, the first to
  // reach it. Step 97 is due at 505176, hence callback 506, and the end at step 193 at 1005144,
  // hence 1006.
  EXPECT_EQ(r.lines[49], "6 S 90 3C 64");
  EXPECT_EQ(r.lines[50], "506 S 80 3C 00");
  EXPECT_EQ(r.lines.back(), "status 8 spent 1006 volume 100 total 1005");
}

TEST(Tool, MarksAndActionsRunAfterTheirCallback) {
  // Mark mode 255 with 0x5800: the song loops; a fade-out from ms 2000.
  ToolRun r = Play("--capture --marks 0x5800 --ms 4000 --at 2000:fade-out:500 --at 3000:volume:40 " + Song());
  ASSERT_EQ(r.status, 0);
  int notes = 0, levels = 0;
  for (const std::string& l : r.lines) {
    if (l.find(" S 90 3C 64") != std::string::npos) ++notes;
    // Lines of callback 0 are left out because the starting levels are sent there, before any
    // fade.
    if (l.find(" L B0 07") != std::string::npos && l.rfind("0 ", 0) != 0) ++levels;
  }
  EXPECT_GE(notes, 3);
  EXPECT_EQ(levels, 33 + 1);  // the fade's steps, then svSetVolumeLevel(40)
  EXPECT_EQ(r.lines.back(), "status 4 spent 2501 volume 40 total 1005");
}

TEST(Tool, BadArgumentsFailWithOneLine) {
  for (const char* args : {"", "--capture", "--bogus x.mid", "--capture --at nonsense x.mid",
                           "--capture /nonexistent.mid", "--ms 5 x.mid"}) {
    SCOPED_TRACE(args);
    ToolRun r = Play(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.lines.empty());
  }
}

// A file that is no song gets one verdict whatever the command: status 1 and
// nothing on standard output.
TEST(Tool, EveryModeRefusesAFileThatIsNoSong) {
  TrackBuilder t;
  t.Ev(0, {0x90, 60, 100}).Ev(96, {0x80, 60, 0}).End();
  Bytes cut = Smf(96, {t});
  // The header chunk is 14 bytes long, so this ends halfway through the two-byte track count.
  cut.resize(11);  // inside the header's fields
  const struct {
    const char* name;
    Bytes bytes;
  } files[] = {
      {"empty", {}},
      {"not MIDI", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"format 2", Smf(96, {t}, 2)},
      {"cut header", cut},
      {"division 0", Smf(0, {t})},
  };
  // The process id keeps test processes running side by side from sharing one output file.
  const std::string out = testing::TempDir() + "sekvo_" + std::to_string(::getpid()) + "_nosong.wav";
  for (const auto& f : files) {
    const std::string path = WriteTemp(f.bytes, "nosong.mid");
    for (const std::string& mode : std::vector<std::string>{"--capture", "--capture --ms 50", "--render " + out}) {
      SCOPED_TRACE(std::string(f.name) + ", " + mode);
      ToolRun r = Play(mode + " " + path);
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.lines.empty());
    }
  }
  // The result is ignored, since a refused song need not leave a file behind.
  std::remove(out.c_str());
  // The same song with a division of 96 plays.
  EXPECT_EQ(Play("--capture " + WriteTemp(Smf(96, {t}), "nosong.mid")).status, 0);
}

}  // namespace
}  // namespace sekvo_test

#endif
