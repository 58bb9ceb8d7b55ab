// Every program answers --help (the usage on stdout, status 0) and
// --version; a bad argument gives the usage on stderr and status 1. The game
// answers --help and --version without a display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ToolRun.h"

namespace {

const std::vector<std::string> PROGRAMS = {"kavro", "kavro-sim", "kavro-arc", "kavro-data", "kavro-edit",
                                           "sekvo-play"};

// No display at all: a Qt program that needed one would abort.
const std::string NO_DISPLAY = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ";

TEST(CommandLine, HelpPrintsTheUsageOnStdout) {
    ScratchFolder dir;
    for (const std::string& name : PROGRAMS) {
        SCOPED_TRACE(name);
        ToolRun r = RunCommand(NO_DISPLAY + BuiltProgram(name) + " --help", dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("usage: " + name + " ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, VersionPrintsNameAndVersion) {
    ScratchFolder dir;
    for (const std::string& name : PROGRAMS) {
        SCOPED_TRACE(name);
        ToolRun r = RunCommand(NO_DISPLAY + BuiltProgram(name) + " --version", dir);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string first = name + " " + KAVRO_VERSION + "\n";
        if (name == "kavro") {
            // The game names the libraries it runs with on the lines after.
            EXPECT_EQ(r.out.substr(0, first.size()), first);
            size_t at = first.size();
            for (const char* library : {"Qt ", "SDL ", "FluidSynth ", "SoundFont "}) {
                EXPECT_EQ(r.out.compare(at, std::strlen(library), library), 0) << library << " in " << r.out;
                at = r.out.find('\n', at) + 1;
            }
            EXPECT_EQ(at, r.out.size()) << r.out;
        } else {
            EXPECT_EQ(r.out, first);
        }
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, HelpOnAFullStandardOutputFails) {
    ScratchFolder dir;
    for (const std::string& name : PROGRAMS) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RunCommand(NO_DISPLAY + BuiltProgram(name) + " --help >/dev/full", dir).status, 1);
    }
}

TEST(CommandLine, ABadArgumentGivesTheUsageOnStderr) {
    ScratchFolder dir;
    struct Case {
        std::string name, args;
    };
    const std::vector<Case> cases = {
        {"kavro", "--bogus"},           {"kavro", "somefile"},
        {"kavro-sim", "--bogus"},       {"kavro-sim", ""},
        {"kavro-arc", "--bogus"},       {"kavro-arc", ""},
        {"kavro-arc", "list"},          {"kavro-data", "--bogus"},
        {"kavro-data", ""},             {"sekvo-play", "--bogus x.mid"},
        {"sekvo-play", ""},             {"sekvo-play", "--seconds 0 --render o.wav x.mid"},
        {"kavro-edit", "--bogus"},      {"kavro-edit", "--round 0 ."},
        {"kavro-edit", "one two"},      {"kavro-edit", "--screenshot"},
        // Qt's own options and their values are set aside, the rest is read.
        {"kavro", "-platform xcb --bogus"}, {"kavro", "--style=fusion -reverse extra"},
        {"kavro-edit", "-platform xcb . --bogus"}, {"kavro-edit", "-display :0 --round 17 ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.args);
        // No display at all: the arguments are read before the platform
        // starts, so the Qt programs answer the same as the others.
        // A program that takes the argument and starts (the game would run on)
        // is ended after two minutes and fails here with status 124.
        ToolRun r = RunCommand(NO_DISPLAY + "timeout -k 10 120 " + BuiltProgram(c.name) + " " + c.args, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: " + c.name + " "), std::string::npos) << r.err;
    }
}

}  // namespace
