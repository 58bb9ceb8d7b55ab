// The Debian package: built with CPack, its dependencies, unpacked into a
// scratch root with dpkg -x, and the game started from there under the
// offscreen platform until its main menu, then ended with SIGTERM the
// orderly way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PackagingFixture.h"

namespace fs = std::filesystem;

namespace {

// The packages the build makes, as Debian splits them.
const std::vector<std::string> PACKAGES = {"kavro", "libsekvo1", "libxmidi1", "kavro-dev", "kavro-tools"};
// The packages that hold programs or libraries, each with a -dbgsym package
// when the build has debug information.
#ifdef KAVRO_DEB_DBGSYM
const std::vector<std::string> WITH_DEBUG = {"kavro", "libsekvo1", "libxmidi1", "kavro-tools"};
#else
const std::vector<std::string> WITH_DEBUG = {};
#endif

std::string PackageFile(const std::string& package, const char* suffix = ".deb") {
    for (const auto& entry : fs::directory_iterator(KAVRO_BINARY_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(package + "_" + KAVRO_VERSION + "_", 0) == 0 && entry.path().extension() == suffix) {
            return entry.path().string();
        }
    }
    return "";
}

// Packages of an earlier test of this run are used again while every one is
// newer than everything they are made of.
bool NewerThanTheirContents() {
    std::vector<std::string> debs;
    for (const std::string& p : PACKAGES) debs.push_back(PackageFile(p));
    for (const std::string& p : WITH_DEBUG) debs.push_back(PackageFile(p + "-dbgsym", ".ddeb"));
    for (const std::string& deb : debs) {
        std::error_code ec;
        if (deb.empty()) return false;
        const auto made = fs::last_write_time(deb, ec);
        if (ec) return false;
        for (const char* part : {"kavro", "kavro-sim", "kavro-arc", "kavro-data", "kavro-edit", "sekvo-play",
                                 "libsekvo.so.1.0.0", "libxmidi.so.1.0.0", "data/.built", "man/kavro.6.gz",
                                 "CPackConfig.cmake", "org.kavro.kavro.metainfo.xml", "pkgconfig/sekvo.pc.in",
                                 "debian/changelog.gz"}) {
            const auto changed = fs::last_write_time(fs::path(KAVRO_BINARY_DIR) / part, ec);
            if (ec || changed >= made) return false;
        }
        // The files installed straight from the source tree.
        for (const char* folder : {"platform", "cmake/debian"}) {
            for (const auto& entry : fs::directory_iterator(fs::path(KAVRO_SOURCE_DIR) / folder)) {
                if (entry.last_write_time(ec) >= made || ec) return false;
            }
        }
    }
    return true;
}

// Watches two folders for files that were read and closed.
class ReadWatch {
public:
    ReadWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~ReadWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool Add(const std::string& folder) { return fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_NOWRITE) >= 0; }
    // Waits until every name in wanted has been closed after reading, or the
    // time is up; true when all were seen.
    bool WaitFor(std::vector<std::string> wanted, int timeoutMs, pid_t alive) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!wanted.empty() && std::chrono::steady_clock::now() < end) {
            if (waitpid(alive, nullptr, WNOHANG) == alive) return false;  // ended early
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            alignas(inotify_event) char buffer[8192];
            ssize_t n = read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                auto* event = reinterpret_cast<inotify_event*>(buffer + at);
                if (event->len > 0) {
                    std::string name = event->name;
                    for (size_t i = 0; i < wanted.size(); ++i) {
                        if (wanted[i] == name) {
                            wanted.erase(wanted.begin() + long(i));
                            break;
                        }
                    }
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return wanted.empty();
    }

private:
    int fd_;
};

// The packages are built and unpacked once for the suite, all into one root.
class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new ScratchFolder;
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
            if (!HaveTool(tool)) {
                problem = std::string(tool) + " is not installed";
                skip = true;
                return;
            }
        }
        if (!NewerThanTheirContents()) {
            ToolRun r = RunCommand("cmake --build " + Quote(KAVRO_BINARY_DIR) + " --target package", *scratch);
            if (r.status != 0) {
                problem = "the packages were not built: " + r.out + r.err;
                return;
            }
        }
        root = (*scratch) / "root";
        for (const std::string& p : PACKAGES) {
            debs[p] = PackageFile(p);
            if (debs[p].empty()) {
                problem = "no package " + p + " in the build folder";
                return;
            }
            ToolRun x = RunCommand("dpkg -x " + Quote(debs[p]) + " " + Quote(root), *scratch);
            if (x.status != 0) problem = "dpkg -x failed: " + x.err;
        }
        for (const std::string& p : WITH_DEBUG) {
            debs[p + "-dbgsym"] = PackageFile(p + "-dbgsym", ".ddeb");
            if (debs[p + "-dbgsym"].empty()) problem = "no package " + p + "-dbgsym in the build folder";
        }
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override {
        if (skip) GTEST_SKIP() << problem;
        ASSERT_EQ(problem, "");
    }
    std::string Field(const std::string& package, const std::string& name) {
        std::string value = RunCommand("dpkg-deb -f " + Quote(debs[package]) + " " + name, dir).out;
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    // The names of the files in a package, without the leading "./".
    std::set<std::string> Contents(const std::string& package) {
        std::set<std::string> names;
        std::istringstream lines(RunCommand("dpkg-deb --fsys-tarfile " + Quote(debs[package]) + " | tar -t", dir).out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("./", 0) == 0) line = line.substr(2);
            if (!line.empty() && line.back() != '/') names.insert(line);
        }
        return names;
    }
    // A control file of a package ("shlibs", "triggers", ...), "" when it has none.
    std::string ControlFile(const std::string& package, const std::string& name) {
        ToolRun r = RunCommand("dpkg-deb --ctrl-tarfile " + Quote(debs[package]) + " | tar -xO ./" + name + " 2>/dev/null", dir);
        return r.status == 0 ? r.out : "";
    }
    std::string AllPackages() {
        std::string all;
        for (const auto& [name, path] : debs) {
            all += ' ';
            all += Quote(path);
        }
        return all;
    }

    static ScratchFolder* scratch;
    static std::map<std::string, std::string> debs;
    static std::string root, problem;
    static bool skip;
    ScratchFolder dir;
};

ScratchFolder* DebianPackage::scratch = nullptr;
std::map<std::string, std::string> DebianPackage::debs;
std::string DebianPackage::root, DebianPackage::problem;
bool DebianPackage::skip = false;

const std::string LIBDIR = std::string("usr/") + KAVRO_INSTALL_LIBDIR;

TEST_F(DebianPackage, EachPackageDependsOnWhatItUses) {
    struct Case {
        std::string package, section;
        std::vector<std::string> depends;
    };
    std::vector<Case> cases = {
        {"kavro", "games", {"libsekvo1 (>= ", "libxmidi1 (>= ", "libqt6widgets6", "libqt6network6", "libsdl2-2.0-0",
                            "libc6", "timgm6mb-soundfont", "fonts-ipafont-gothic"}},
        {"libsekvo1", "libs", {"libfluidsynth3", "libsdl2-2.0-0", "libasound2", "libc6"}},
        {"libxmidi1", "libs", {"libfluidsynth3", "libsdl2-2.0-0", "libc6"}},
        {"kavro-dev", "libdevel", {std::string("libsekvo1 (= ") + KAVRO_VERSION + ")",
                                   std::string("libxmidi1 (= ") + KAVRO_VERSION + ")"}},
        {"kavro-tools", "utils", {"libsekvo1 (>= ", std::string("kavro (= ") + KAVRO_VERSION + ")", "libqt6widgets6"}},
    };
    if (!WITH_DEBUG.empty()) cases.push_back({"kavro-dbgsym", "debug", {std::string("kavro (= ") + KAVRO_VERSION + ")"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        EXPECT_EQ(Field(c.package, "Package"), c.package);
        EXPECT_EQ(Field(c.package, "Version"), KAVRO_VERSION);
        EXPECT_EQ(Field(c.package, "Source"), "kavro");
        EXPECT_EQ(Field(c.package, "Section"), c.section);
        const std::string depends = Field(c.package, "Depends");
        for (const std::string& d : c.depends) EXPECT_NE(depends.find(d), std::string::npos) << d << " in " << depends;
    }
    // The editor the game's desktop entry offers comes with the tools; Qt's
    // wayland platform lets both run natively on Wayland.
    EXPECT_EQ(Field("kavro", "Recommends"), "kavro-tools, qt6-wayland");
    EXPECT_EQ(Field("kavro-tools", "Recommends"), "qt6-wayland");
    // Qt's own texts in the player's language, where the system has them.
    EXPECT_EQ(Field("kavro", "Suggests"), "qt6-translations-l10n");
    EXPECT_EQ(Field("kavro-tools", "Suggests"), "qt6-translations-l10n");
}

// Every file in the package it belongs to, and in no other.
TEST_F(DebianPackage, FilesAreSplitAsDebianHasThem) {
    const std::map<std::string, std::vector<std::string>> files = {
        {"kavro",
         {"usr/games/kavro", "usr/share/games/kavro/data/BSCRS.KVR", "usr/share/games/kavro/data/kavro.bmp",
          "usr/share/games/kavro/data/gm/bgm00.mid", "usr/share/games/kavro/kvrw_cd.def",
          "usr/share/games/kavro/translations/kavro_en.qm", "usr/share/games/kavro/translations/kavro_ja.qm",
          "usr/share/applications/org.kavro.kavro.desktop", "usr/share/icons/hicolor/scalable/apps/kavro.svg",
          "usr/share/metainfo/org.kavro.kavro.metainfo.xml", "usr/share/man/man6/kavro.6.gz",
          "usr/share/doc/kavro/copyright", "usr/share/doc/kavro/changelog.gz"}},
        {"libsekvo1", {LIBDIR + "/libsekvo.so.1", LIBDIR + "/libsekvo.so.1.0.0", "usr/share/doc/libsekvo1/copyright"}},
        {"libxmidi1", {LIBDIR + "/libxmidi.so.1", LIBDIR + "/libxmidi.so.1.0.0", "usr/share/doc/libxmidi1/changelog.gz"}},
        {"kavro-dev",
         {"usr/include/sekvo.h", "usr/include/xmidi.h", LIBDIR + "/pkgconfig/sekvo.pc", LIBDIR + "/pkgconfig/xmidi.pc",
          LIBDIR + "/libsekvo.so", LIBDIR + "/libxmidi.so", "usr/share/doc/kavro-dev/copyright"}},
        {"kavro-tools",
         {"usr/bin/kavro-edit", "usr/bin/kavro-sim", "usr/bin/kavro-arc", "usr/bin/kavro-data", "usr/bin/sekvo-play",
          "usr/share/man/man1/kavro-edit.1.gz", "usr/share/man/man1/sekvo-play.1.gz",
          "usr/share/applications/org.kavro.kavro-edit.desktop",
          "usr/share/icons/hicolor/scalable/apps/kavro-edit.svg", "usr/share/doc/kavro-tools/copyright"}},
    };
    std::map<std::string, std::set<std::string>> contents;
    for (const std::string& p : PACKAGES) contents[p] = Contents(p);
    for (const auto& [package, names] : files) {
        for (const std::string& f : names) {
            for (const std::string& other : PACKAGES) {
                EXPECT_EQ(contents[other].count(f), other == package ? 1u : 0u) << f << " in " << other;
            }
        }
    }
    EXPECT_FALSE(fs::exists(root + "/usr/bin/kavro"));  // the game is in /usr/games only
    EXPECT_FALSE(fs::exists(root + "/usr/share/games/kavro/data/.built"));
    for (const char* entry : {"org.kavro.kavro.desktop", "org.kavro.kavro-edit.desktop"}) {
        if (!HaveTool("desktop-file-validate")) break;
        ToolRun d = RunCommand("desktop-file-validate " + Quote(root + "/usr/share/applications/" + entry), dir);
        EXPECT_EQ(d.status, 0) << entry << ": " << d.out << d.err;
    }
}

// The runtime libraries: shlibs and symbols files, the ldconfig trigger and
// no maintainer scripts; the symbols files name exactly what the libraries
// export.
TEST_F(DebianPackage, LibrariesCarryShlibsSymbolsAndTheLdconfigTrigger) {
    for (const char* library : {"sekvo", "xmidi"}) {
        const std::string package = std::string("lib") + library + "1";
        SCOPED_TRACE(package);
        EXPECT_EQ(ControlFile(package, "shlibs"),
                  std::string("lib") + library + " 1 " + package + " (>= " + KAVRO_VERSION + ")\n");
        EXPECT_EQ(ControlFile(package, "triggers"), "activate-noawait ldconfig\n");
        const std::string symbols = ControlFile(package, "symbols");
        ASSERT_NE(symbols, "");
        WriteText(dir / "symbols", symbols);
        // dpkg-gensymbols compares the file with the library: -c4 fails on
        // any symbol added or lost.
        if (HaveTool("dpkg-gensymbols")) {
            const std::string so = root + "/" + LIBDIR + "/lib" + library + ".so.1.0.0";
            ToolRun g = RunCommand("cd " + Quote(dir.Path().string()) + " && dpkg-gensymbols -q -c4 -v" KAVRO_VERSION " -p" +
                                       package + " -P" + Quote(root) + " -e" + Quote(so) + " -I" +
                                       Quote(dir / "symbols") + " -O" + Quote(dir / "out"),
                                   dir);
            EXPECT_EQ(g.status, 0) << g.out << g.err;
        }
    }
    for (const std::string& p : PACKAGES) {
        for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) {
            EXPECT_EQ(ControlFile(p, script), "") << p << " has a " << script;
        }
    }
}

// Every program and library is stripped and hardened; its debug symbols are
// in the -dbgsym package, found by its build id (in a build that has them).
TEST_F(DebianPackage, ProgramsAreStrippedWithTheirDebugSymbolsApart) {
#ifndef KAVRO_HARDENED
    const bool hardened = false;
#else
    const bool hardened = true;
#endif
    std::set<std::string> debugFiles;
    for (const std::string& p : WITH_DEBUG) {
        ToolRun x = RunCommand("dpkg -x " + Quote(debs[p + "-dbgsym"]) + " " + Quote(dir / "debug"), dir);
        ASSERT_EQ(x.status, 0) << x.err;
    }
    const std::vector<std::string> binaries = {
        "usr/games/kavro", "usr/bin/kavro-edit", "usr/bin/kavro-sim", "usr/bin/kavro-arc", "usr/bin/kavro-data",
        "usr/bin/sekvo-play", LIBDIR + "/libsekvo.so.1.0.0", LIBDIR + "/libxmidi.so.1.0.0"};
    for (const std::string& b : binaries) {
        SCOPED_TRACE(b);
        const std::string path = root + "/" + b;
        const std::string sections = RunCommand("readelf -S -W " + Quote(path), dir).out;
        EXPECT_EQ(sections.find(".debug_info"), std::string::npos);
        EXPECT_EQ(sections.find(".symtab"), std::string::npos);
        EXPECT_EQ(sections.find(".comment"), std::string::npos);
        if (hardened) {
            const std::string dynamic = RunCommand("readelf -d -W " + Quote(path), dir).out;
            EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos);
            if (b.find(".so") == std::string::npos) {
                EXPECT_NE(dynamic.find("PIE"), std::string::npos);
            }
            EXPECT_NE(RunCommand("readelf -l -W " + Quote(path), dir).out.find("GNU_RELRO"), std::string::npos);
            const std::string symbols = RunCommand("readelf --dyn-syms -W " + Quote(path), dir).out;
            EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos);
        }
        if (WITH_DEBUG.empty()) continue;
        const std::string notes = RunCommand("readelf -n " + Quote(path), dir).out;
        const size_t at = notes.find("Build ID: ");
        ASSERT_NE(at, std::string::npos);
        const std::string id = notes.substr(at + 10, notes.find('\n', at) - at - 10);
        const std::string debug = dir / ("debug/usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug");
        ASSERT_TRUE(fs::exists(debug)) << debug;
        EXPECT_NE(RunCommand("readelf -S -W " + Quote(debug), dir).out.find(".debug_info"), std::string::npos);
    }
}

// Lintian, pedantic, with the informational and experimental tags: nothing
// to say about any of the packages.
TEST_F(DebianPackage, LintianHasNothingToSay) {
#ifndef KAVRO_HARDENED
    GTEST_SKIP() << "the packages of a sanitizer build are not release packages";
#endif
    if (!HaveTool("lintian")) GTEST_SKIP() << "lintian is not installed";
    ToolRun l = RunCommand("lintian --pedantic -I -E" + AllPackages() + " 2>" + Quote(dir / "lintian.err"), dir);
    EXPECT_EQ(l.out, "");
    EXPECT_EQ(l.status, 0) << ReadWhole(dir / "lintian.err");
}

// dpkg installs the packages into a folder of its own (its own database,
// no maintainer scripts to run) and purges them without a trace.
TEST_F(DebianPackage, InstallsIntoAFolderAndPurgesWithoutATrace) {
    const std::string target = dir / "target", admin = target + "/var/lib/dpkg";
    fs::create_directories(admin + "/updates");
    fs::create_directories(admin + "/info");
    WriteText(admin + "/status", "");
    const std::string dpkg = "dpkg --root=" + Quote(target) + " --admindir=" + Quote(admin) +
                             " --force-not-root --force-depends --force-script-chrootless --log=/dev/null ";
    std::string files;
    for (const std::string& p : PACKAGES) {
        files += ' ';
        files += Quote(debs[p]);
    }
    ToolRun in = RunCommand(dpkg + "-i" + files, dir);
    ASSERT_EQ(in.status, 0) << in.out << in.err;
    EXPECT_TRUE(fs::exists(target + "/usr/games/kavro"));
    EXPECT_TRUE(fs::is_symlink(target + "/" + LIBDIR + "/libsekvo.so"));
    EXPECT_NE(RunCommand(dpkg + "-s kavro-dev", dir).out.find("Status: install ok installed"), std::string::npos);
    ToolRun out = RunCommand(dpkg + "-P kavro-tools kavro kavro-dev libsekvo1 libxmidi1", dir);
    ASSERT_EQ(out.status, 0) << out.out << out.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        const std::string name = entry.path().string().substr(target.size());
        if (name.rfind("/var", 0) != 0 && !entry.is_directory()) left.push_back(name);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << (left.empty() ? "" : left[0]);
    EXPECT_FALSE(fs::exists(target + "/usr"));
}

TEST_F(DebianPackage, TheUnpackedGameRunsToItsMainMenuAndEndsCleanly) {
    const std::string game = root + "/usr/games/kavro";
    ToolRun version = RunCommand(Quote(game) + " --version", dir);
    ASSERT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), std::string("kavro ") + KAVRO_VERSION + "\n");
    EXPECT_NE(version.out.find("\nFluidSynth "), std::string::npos) << version.out;

    // A player of its own: home, settings and record folder in the scratch
    // folder. The installed data folder is read-only (its marker file), so
    // the records go to the folder stored as "RECORD"; it is set here so
    // the first start asks nothing.
    const std::string home = dir / "home", config = home + "/.config", records = home + "/records";
    fs::create_directories(config + "/Pelvan");
    fs::create_directories(records);
    fs::create_directories(home + "/run");
    WriteText(config + "/Pelvan/KAVROW.conf", "[General]\nRECORD=" + records + "\n");
    WriteText(home + "/lsan.supp", "leak:libdbus-1.so\n");

    // The game thread reads the last start-up picture and then registers
    // the songs; the last song read means the main menu is next.
    const std::string data = root + "/usr/share/games/kavro/data";
    ReadWatch watch;
    ASSERT_TRUE(watch.Add(data));
    ASSERT_TRUE(watch.Add(data + "/gm"));

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("LD_LIBRARY_PATH");  // the libraries come from the unpacked tree
        // Under the sanitizers: the session bus library keeps a little
        // memory to the end, which is not the program's (suppressions given
        // to the whole run are kept).
        setenv("LSAN_OPTIONS", ("suppressions=" + home + "/lsan.supp").c_str(), 0);
        FILE* log = std::fopen((home + "/kavro.log").c_str(), "w");
        if (log) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool atMenu = watch.WaitFor({"medal_d.bmp", "bgm18.mid"}, 120000, pid);
    kill(pid, SIGTERM);
    int status = -1;
    bool ended = false;
    for (int i = 0; i < 1200 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) usleep(50000);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string log = ReadWhole(home + "/kavro.log");
    EXPECT_TRUE(atMenu) << "the game did not read its pictures and songs; it said: " << log;
    EXPECT_TRUE(ended) << "the game did not end after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "; it said: " << log;
    // The records file was made from the installed template in the record
    // folder, and the settings word was stored at the orderly stop.
    EXPECT_TRUE(fs::exists(records + "/RECORD.DAT"));
    EXPECT_FALSE(fs::exists(root + "/usr/share/games/kavro/RECORD.DAT"));
    EXPECT_NE(ReadWhole(config + "/Pelvan/KAVROW.conf").find("Mode="), std::string::npos);
}

}  // namespace
