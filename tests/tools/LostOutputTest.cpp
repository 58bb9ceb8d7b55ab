// A tool whose output cannot be written, or whose input is not what it asked
// for, says so on stderr and exits 1; the same command with a good output or
// input exits 0, so the failure is the one the case is about.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "course/Archive.h"

namespace {

// Format 0, division 96: one note of a quarter (500 ms at the default tempo).
const std::vector<unsigned char> SONG = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
    'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0,
};

// Prepares sound inputs next to damaged ones, so a failing command can be paired with one that
// works. GoogleTest builds a new fixture for each test, and with it a new ScratchFolder.
class LostOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running on half-made inputs.
        ASSERT_FALSE(dir.Path().empty());
        WriteBytes(dir / "song.mid", SONG);
        WriteText(dir / "text.mid", "this is no song\n");
        WriteText(dir / "script.txt", "# full throttle\n0x02\n0x02\n0x02\n");
        std::filesystem::create_directory(dir / "folder");

        ArchiveHandle a = CreateArchive((dir / "good.kvr").c_str());
        ASSERT_NE(a, INVALID_ARCHIVE);
        // The first member is 16 bytes long, the size the listing test looks for.
        const std::string first = "the first member", second(300, 'x');
        // The two calls report in opposite ways: 0 means failure from WriteArchiveMember but
        // success from CloseArchive.
        ASSERT_NE(WriteArchiveMember(a, reinterpret_cast<const uint8_t*>(first.data()), uint32_t(first.size())), 0u);
        ASSERT_NE(WriteArchiveMember(a, reinterpret_cast<const uint8_t*>(second.data()), uint32_t(second.size())),
                  0u);
        ASSERT_EQ(CloseArchive(a), 0);
        const std::string good = ReadWhole(dir / "good.kvr");
        // The archive is read back only after it is closed. Cutting its last 2 bytes damages
        // member 2, which was written last, and leaves member 1 whole.
        WriteText(dir / "cut.kvr", good.substr(0, good.size() - 2));
        WriteText(dir / "stray.kvr", good + "abc");
    }

    // The run shared by the simulator cases; extra supplies the input script and any output option
    // or redirection.
    std::string Sim(const std::string& extra) const {
        return BuiltProgram("kavro-sim") + " --data " + KAVRO_BINARY_DIR + " --course 0 --frame-ms 20 " + extra;
    }

    ScratchFolder dir;
};

struct Case {
    const char* what;
    std::string bad;   // exits 1 with a message on stderr naming `names`
    std::string good;  // the same with a good output or input: exits 0
    std::string names;
};

// /dev/full opens normally, but every write to it fails for lack of space. With buffered output
// that error may appear only at the flush or close, so a tool that ignores those results would
// exit 0 and fail here.
TEST_F(LostOutput, EveryToolSaysSoAndExitsOne) {
    const std::string sim = BuiltProgram("kavro-sim"), arc = BuiltProgram("kavro-arc"),
                      play = BuiltProgram("sekvo-play");
    const std::string script = " --input " + (dir / "script.txt");
    // Where a case names a path, the message must contain that path as it was given on the command
    // line.
    const std::vector<Case> cases = {
        {"kavro-sim trace on a full device", Sim(script + " --trace /dev/full"),
         Sim(script + " --trace " + (dir / "trace.csv")), "/dev/full"},
        {"kavro-sim results on a full standard output", Sim(script) + " >/dev/full", Sim(script),
         "standard output"},
        {"kavro-sim input script that is a folder", Sim("--input " + (dir / "folder")), Sim(script),
         dir / "folder"},
        {"sekvo-play render on a full device", play + " --render /dev/full " + (dir / "song.mid"),
         play + " --render " + (dir / "out.wav") + " " + (dir / "song.mid"), "/dev/full"},
        {"sekvo-play render of a file that is no song",
         play + " --render " + (dir / "out2.wav") + " " + (dir / "text.mid"),
         play + " --render " + (dir / "out2.wav") + " " + (dir / "song.mid"), dir / "text.mid"},
        {"sekvo-play capture on a full standard output", play + " --capture " + (dir / "song.mid") + " >/dev/full",
         play + " --capture " + (dir / "song.mid"), "standard output"},
        {"kavro-arc list of a cut archive", arc + " list " + (dir / "cut.kvr"), arc + " list " + (dir / "good.kvr"),
         "member 2 is cut short"},
        {"kavro-arc list of an archive with stray bytes", arc + " list " + (dir / "stray.kvr"),
         arc + " list " + (dir / "good.kvr"), "3 stray bytes"},
        {"kavro-arc list on a full standard output", arc + " list " + (dir / "good.kvr") + " >/dev/full",
         arc + " list " + (dir / "good.kvr"), "standard output"},
        {"kavro-arc extract to a full device", arc + " extract " + (dir / "good.kvr") + " 2 /dev/full",
         arc + " extract " + (dir / "good.kvr") + " 2 " + (dir / "member"), "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These are EXPECTs, so one failing case does not hide the later ones; the trace tells
        // which case it was.
        ToolRun good = RunCommand(c.good, dir);
        EXPECT_EQ(good.status, 0) << c.good << "\n" << good.err;
        ToolRun bad = RunCommand(c.bad, dir);
        EXPECT_EQ(bad.status, 1) << c.bad;
        // The message is looked for on stderr, which stays readable when standard output is the
        // full device.
        EXPECT_NE(bad.err.find(c.names), std::string::npos) << c.bad << "\n" << bad.err;
    }
}

// The list command must print what it can read and still fail: the status is 1 although stdout
// holds a valid line.
TEST_F(LostOutput, ACutArchiveStillListsTheMembersBeforeTheCut) {
    ToolRun r = RunCommand(BuiltProgram("kavro-arc") + " list " + (dir / "cut.kvr"), dir);
    EXPECT_EQ(r.status, 1);
    // Member 1: 16 decoded bytes; only its line is printed.
    EXPECT_EQ(r.out.find("1 "), 0u) << r.out;
    EXPECT_NE(r.out.find(" 16\n"), std::string::npos) << r.out;
    // A line for member 2 would start right after a newline, so this pattern finds it without
    // matching a 2 elsewhere in the output.
    EXPECT_EQ(r.out.find("\n2 "), std::string::npos) << r.out;
    // One newline on stderr means exactly one line of message for the cut.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
