// cmake --install into a scratch prefix: the libraries as Debian expects
// them, exactly their interface exported, pkg-config files a C program
// builds with, and the manual pages, desktop entry and metainfo in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "PackagingFixture.h"

namespace fs = std::filesystem;

namespace {

// The 27 functions of the SEKVO interface and the six of XMIDI.
const std::set<std::string> SEKVO_EXPORTS = {
    "svInit", "svEnd", "svLoadMID", "svFreeMID", "svPlay", "svMute", "svResume", "svStop", "svSeekToPos",
    "svSetEventText", "svGetStatus", "svGetSpentTime", "svGetTotalTime", "svGetCurSong", "svGetVolumeLevel",
    "svSetVolumeLevel", "svFadeControl", "svEnableLoop", "svSendMidiMessage", "svSendMidiExclusive",
    "svInitWave", "svEndWave", "svLoadWaveFile", "svControlWave", "svPlayWave", "svStopWave", "svEnableWavKey"};
// Both name sets are compared whole, with the library's symbols and with the header's
// declarations, so adding or dropping a function means changing the set as well.
const std::set<std::string> XMIDI_EXPORTS = {"XMIDIOpen", "XMIDIClose", "XMIDIPlay",
                                             "XMIDIStop", "XMIDISetVolume", "XMIDIGetMillisecond"};

// The tree is installed once and shared by the tests, which also use the scratch folder as the
// place their commands run in.
class Installed : public ::testing::Test {
protected:
    // The outcome is only stored here; SetUp reports it, so a failed install shows up in each test
    // with its log.
    static void SetUpTestSuite() {
        scratch = new ScratchFolder;
        prefix = (*scratch) / "prefix";
        ToolRun r = RunCommand("cmake --install " + Quote(KAVRO_BINARY_DIR) + " --prefix " + Quote(prefix), *scratch);
        installStatus = r.status;
        installLog = r.out + r.err;
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    // A fatal failure here keeps the test body from running, so a broken install is not reported
    // as a row of missing files.
    void SetUp() override { ASSERT_EQ(installStatus, 0) << installLog; }
    // An empty name gives the library folder itself with a trailing slash, which the pkg-config
    // test uses for its libdir and rpath.
    static std::string Lib(const std::string& name) { return prefix + "/" + KAVRO_INSTALL_LIBDIR + "/" + name; }

    // Static because googletest makes a new fixture object for each test, while the install has to
    // outlive them.
    static ScratchFolder* scratch;
    static std::string prefix;
    static int installStatus;
    static std::string installLog;
};

ScratchFolder* Installed::scratch = nullptr;
std::string Installed::prefix;
// Starts as a failure, so SetUp cannot pass before an install has set it.
int Installed::installStatus = -1;
std::string Installed::installLog;

TEST_F(Installed, LibrariesCarryTheMajorVersionInTheirSoname) {
    for (const char* name : {"sekvo", "xmidi"}) {
        SCOPED_TRACE(name);
        const std::string base = Lib(std::string("lib") + name + ".so");
        // symlink_status does not follow links, so a link standing in for the real library fails
        // here.
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(base + ".1.0.0"))) << base << ".1.0.0";
        ASSERT_TRUE(fs::is_symlink(base + ".1"));
        // The targets must be bare file names: libsekvo.so leads to libsekvo.so.1, and that to
        // libsekvo.so.1.0.0. An absolute target would fail, as it would break once the tree is
        // moved.
        EXPECT_EQ(fs::read_symlink(base + ".1").string(), std::string("lib") + name + ".so.1.0.0");
        ASSERT_TRUE(fs::is_symlink(base));  // the development link
        EXPECT_EQ(fs::read_symlink(base).string(), std::string("lib") + name + ".so.1");
        // The linker records the soname in programs, so at run time they ask for libsekvo.so.1,
        // the middle link of the chain.
        EXPECT_EQ(Soname(base + ".1.0.0", *scratch), std::string("lib") + name + ".so.1");
    }
}

TEST_F(Installed, LibrariesExportExactlyTheirInterface) {
    EXPECT_EQ(ExportedSymbols(Lib("libsekvo.so.1"), *scratch), SEKVO_EXPORTS);
    EXPECT_EQ(ExportedSymbols(Lib("libxmidi.so.1"), *scratch), XMIDI_EXPORTS);
    // The test hooks stay out of the installed tree altogether.
    EXPECT_TRUE(fs::exists(prefix + "/include/sekvo.h"));
    EXPECT_TRUE(fs::exists(prefix + "/include/xmidi.h"));
    EXPECT_FALSE(fs::exists(prefix + "/include/xmidi_test.h"));
}

// Every function of an installed header has a comment block right above it
// that says what it returns; the declared functions are exactly the
// exported ones.
TEST_F(Installed, HeadersDocumentEveryFunction) {
    struct Header {
        const char* file;
        const char* api;
        const std::set<std::string>* exports;
    };
    for (const Header& h : {Header{"sekvo.h", "SEKVO_API ", &SEKVO_EXPORTS}, Header{"xmidi.h", "XMIDI_API ", &XMIDI_EXPORTS}}) {
        SCOPED_TRACE(h.file);
        const std::string text = ReadWhole(prefix + "/include/" + h.file);
        ASSERT_FALSE(text.empty());
        std::set<std::string> declared;
        // The step sits in the loop header, so the search also moves on when a match is skipped
        // with continue.
        for (size_t at = text.find(h.api); at != std::string::npos; at = text.find(h.api, at + 1)) {
            // Only a macro in the first column counts as a declaration. An indented one would be
            // skipped too and then be absent from the final comparison.
            if (at > 0 && text[at - 1] != '\n') continue;  // the macro's own definition
            const size_t open = text.find('(', at);
            // The name runs from the last space or star before the parenthesis. In "SEKVO_API int
            // svInit(void)" open is 20 and nameStart 14, which gives the six letters "svInit"; the
            // star covers pointer results written against the name.
            const size_t nameStart = text.find_last_of(" *", open) + 1;
            const std::string name = text.substr(nameStart, open - nameStart);
            declared.insert(name);
            // The comment block that ends on the line above.
            const size_t commentEnd = text.rfind("*/", at);
            const size_t commentStart = text.rfind("/*", commentEnd);
            ASSERT_NE(commentEnd, std::string::npos) << name;
            // Only the comment's end and one newline may lie between, so a blank line fails, and
            // two functions cannot share one comment.
            EXPECT_EQ(text.substr(commentEnd, at - commentEnd), "*/\n") << name << " has no comment right above it";
            const std::string comment = text.substr(commentStart, commentEnd - commentStart);
            // The word is required of every function, also of one that returns nothing.
            EXPECT_TRUE(comment.find("Returns") != std::string::npos || comment.find("returns") != std::string::npos)
                << name << " does not say what it returns:\n" << comment;
        }
        EXPECT_EQ(declared, *h.exports);
    }
}

TEST_F(Installed, ACProgramBuildsAndRunsThroughPkgConfig) {
    if (!HaveTool("pkg-config") || !HaveTool("cc")) GTEST_SKIP() << "pkg-config or cc is not installed";
    // Exported rather than set for a single command, because the build below calls pkg-config
    // inside $(...), which the shell expands before cc gets its own environment.
    const std::string env = "export PKG_CONFIG_PATH=" + Quote(Lib("pkgconfig")) + "; ";
    ToolRun version = RunCommand(env + "pkg-config --modversion sekvo xmidi", *scratch);
    EXPECT_EQ(version.out, "1.0.0\n1.0.0\n") << version.err;
    ToolRun libdir = RunCommand(env + "pkg-config --variable=libdir sekvo", *scratch);
    ASSERT_EQ(libdir.status, 0);
    // The output's final newline is cut off, then the folders are compared as file system objects,
    // so a different spelling such as the trailing slash of Lib does not matter.
    EXPECT_TRUE(fs::equivalent(libdir.out.substr(0, libdir.out.size() - 1), Lib("")));
    // The flags name the folders plainly, as the prefix was given.
    ToolRun flags = RunCommand(env + "pkg-config --cflags --libs sekvo", *scratch);
    // Trims trailing blanks and newlines. For blank output find_last_not_of gives npos, and adding
    // 1 wraps to 0, so an empty string is compared.
    EXPECT_EQ(flags.out.substr(0, flags.out.find_last_not_of(" \n") + 1),
              "-I" + prefix + "/include -L" + prefix + "/" + KAVRO_INSTALL_LIBDIR + " -lsekvo");

    const std::string program = (*scratch) / "uses_libraries";
    // Strict C99 with warnings as errors holds the installed headers to plain C. The rpath lets
    // the program find the libraries in the scratch prefix when it runs.
    ToolRun build = RunCommand(env + "cc -std=c99 -Wall -Wextra -Werror " KAVRO_SANITIZER_FLAGS " -o " + Quote(program) + " " +
                                   Quote(std::string(KAVRO_SOURCE_DIR) + "/tests/packaging/uses_libraries.c") +
                                   " $(pkg-config --cflags --libs sekvo xmidi)" + " -Wl,-rpath," +
                                   Quote(Lib("")),
                               *scratch);
    ASSERT_EQ(build.status, 0) << build.err;
    ToolRun run = RunCommand(Quote(program), *scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "100 12 -1 -1 -1\n");
}

TEST_F(Installed, ManualPagesFormatWithoutWarnings) {
    if (!HaveTool("groff")) GTEST_SKIP() << "groff is not installed";
    const std::string man = prefix + "/" + KAVRO_INSTALL_MANDIR;
    for (const char* page : {"man6/kavro.6.gz", "man1/kavro-sim.1.gz", "man1/kavro-arc.1.gz",
                             "man1/kavro-data.1.gz", "man1/kavro-edit.1.gz", "man1/sekvo-play.1.gz"}) {
        SCOPED_TRACE(page);
        const std::string path = man + "/" + page;
        ASSERT_TRUE(fs::exists(path));
        // With -z groff prints no page, only its messages. The status is that of groff, the last
        // command in the pipe.
        ToolRun r = RunCommand("zcat " + Quote(path) + " | groff -man -Tutf8 -ww -z", *scratch);
        EXPECT_EQ(r.status, 0);
        // groff can warn and still exit with 0, so its error output has to be empty as well.
        EXPECT_EQ(r.err, "");
        ToolRun text = RunCommand("zcat " + Quote(path) + " | groff -man -Tascii 2>/dev/null", *scratch);
        EXPECT_NE(text.out.find(std::string("kavro ") + KAVRO_VERSION), std::string::npos);
    }
}

// The game's entry (with its action that starts the editor) and the
// editor's own, each with its icon.
TEST_F(Installed, DesktopEntryAndMetainfoValidate) {
    const std::string applications = prefix + "/share/applications/";
    const std::string metainfo = prefix + "/share/metainfo/org.kavro.kavro.metainfo.xml";
    ASSERT_TRUE(fs::exists(metainfo));
    for (const char* icon : {"kavro.svg", "kavro-edit.svg"}) {
        EXPECT_TRUE(fs::exists(prefix + "/share/icons/hicolor/scalable/apps/" + icon)) << icon;
    }
    const std::string game = ReadWhole(applications + "org.kavro.kavro.desktop");
    const std::string editor = ReadWhole(applications + "org.kavro.kavro-edit.desktop");
    EXPECT_NE(game.find("Actions=edit;"), std::string::npos);
    // Matched as one block, so the order of the keys in the entry matters too.
    EXPECT_NE(game.find("[Desktop Action edit]\nName=Course editor\nExec=kavro-edit\nIcon=kavro-edit\n"), std::string::npos);
    // The leading newline ties the match to a whole line, so a key such as TryExec cannot satisfy
    // it.
    EXPECT_NE(editor.find("\nExec=kavro-edit %f\n"), std::string::npos);
    EXPECT_NE(editor.find("\nIcon=kavro-edit\n"), std::string::npos);
    // Skipping returns from the test, so the checks that need no tool come first.
    if (!HaveTool("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
    for (const char* entry : {"org.kavro.kavro.desktop", "org.kavro.kavro-edit.desktop"}) {
        ToolRun d = RunCommand("desktop-file-validate " + Quote(applications + entry), *scratch);
        EXPECT_EQ(d.status, 0) << entry << ": " << d.out << d.err;
        // The validator can print hints and still succeed, so any output counts as a failure.
        EXPECT_EQ(d.out + d.err, "") << entry;
    }
    if (!HaveTool("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
    // --no-net keeps the check from depending on a network connection.
    ToolRun a = RunCommand("appstreamcli validate --no-net " + Quote(metainfo), *scratch);
    EXPECT_EQ(a.status, 0) << a.out << a.err;
}

}  // namespace
