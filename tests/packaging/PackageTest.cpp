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
#include <string>
#include <vector>

#include "PackagingFixture.h"

namespace fs = std::filesystem;

namespace {

// The package the build makes, "" when there is none.
std::string FindPackage() {
    for (const auto& entry : fs::directory_iterator(KAVRO_BINARY_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::string("kavro_") + KAVRO_VERSION + "_", 0) == 0 && entry.path().extension() == ".deb") {
            return entry.path().string();
        }
    }
    return "";
}

// A package of an earlier test of this run is used again while it is newer
// than everything it is made of.
bool NewerThanItsContents(const std::string& deb) {
    std::error_code ec;
    const auto made = fs::last_write_time(deb, ec);
    if (ec) return false;
    for (const char* part : {"kavro", "kavro-sim", "kavro-arc", "kavro-data", "kavro-edit", "sekvo-play", "libsekvo.so.1.0.0",
                             "libxmidi.so.1.0.0", "data/.built", "man/kavro.6.gz", "CPackConfig.cmake",
                             "org.kavro.kavro.metainfo.xml", "pkgconfig/sekvo.pc"}) {
        const auto changed = fs::last_write_time(fs::path(KAVRO_BINARY_DIR) / part, ec);
        if (ec || changed >= made) return false;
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

// The package is built and unpacked once for the suite.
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
        deb = FindPackage();
        if (deb.empty() || !NewerThanItsContents(deb)) {
            ToolRun r = RunCommand("cmake --build " + Quote(KAVRO_BINARY_DIR) + " --target package", *scratch);
            if (r.status != 0) {
                problem = "the package was not built: " + r.out + r.err;
                return;
            }
            deb = FindPackage();
        }
        if (deb.empty()) {
            problem = "no package in the build folder";
            return;
        }
        root = (*scratch) / "root";
        ToolRun x = RunCommand("dpkg -x " + Quote(deb) + " " + Quote(root), *scratch);
        if (x.status != 0) problem = "dpkg -x failed: " + x.err;
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override {
        if (skip) GTEST_SKIP() << problem;
        ASSERT_EQ(problem, "");
    }
    std::string Field(const std::string& name) {
        std::string value = RunCommand("dpkg-deb -f " + Quote(deb) + " " + name, dir).out;
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    static ScratchFolder* scratch;
    static std::string deb, root, problem;
    static bool skip;
    ScratchFolder dir;
};

ScratchFolder* DebianPackage::scratch = nullptr;
std::string DebianPackage::deb, DebianPackage::root, DebianPackage::problem;
bool DebianPackage::skip = false;

TEST_F(DebianPackage, DependsOnTheLibrariesAndDataItUses) {
    EXPECT_EQ(Field("Package"), "kavro");
    EXPECT_EQ(Field("Version"), KAVRO_VERSION);
    EXPECT_EQ(Field("Section"), "games");
    const std::string depends = Field("Depends");
    for (const char* package : {"libqt6widgets6", "libqt6network6", "libsdl2-2.0-0", "libfluidsynth3", "libasound2",
                                "libc6", "timgm6mb-soundfont", "fonts-ipafont-gothic"}) {
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    }
}

TEST_F(DebianPackage, InstallsAsDebiansGamesPolicyHasIt) {
    const std::vector<std::string> files = {
        "usr/games/kavro",
        "usr/share/games/kavro/data/BSCRS.KVR",
        "usr/share/games/kavro/data/kavro.bmp",
        "usr/share/games/kavro/data/gm/bgm00.mid",
        "usr/share/games/kavro/kvrw_cd.def",
        "usr/share/applications/org.kavro.kavro.desktop",
        "usr/share/icons/hicolor/scalable/apps/kavro.svg",
        "usr/share/metainfo/org.kavro.kavro.metainfo.xml",
        "usr/share/man/man6/kavro.6.gz",
        "usr/share/man/man1/sekvo-play.1.gz",
        "usr/share/man/man1/kavro-edit.1.gz",
        "usr/bin/kavro-sim",
        "usr/bin/kavro-edit",
        "usr/bin/kavro-arc",
        "usr/bin/kavro-data",
        "usr/bin/sekvo-play",
        "usr/include/sekvo.h",
        "usr/include/xmidi.h",
        std::string("usr/") + KAVRO_INSTALL_LIBDIR + "/pkgconfig/sekvo.pc",
        std::string("usr/") + KAVRO_INSTALL_LIBDIR + "/pkgconfig/xmidi.pc",
        std::string("usr/") + KAVRO_INSTALL_LIBDIR + "/libsekvo.so.1",
        std::string("usr/") + KAVRO_INSTALL_LIBDIR + "/libxmidi.so.1",
    };
    for (const std::string& f : files) EXPECT_TRUE(fs::exists(root + "/" + f)) << f;
    EXPECT_FALSE(fs::exists(root + "/usr/bin/kavro"));  // the game is in /usr/games only
    EXPECT_FALSE(fs::exists(root + "/usr/share/games/kavro/data/.built"));
    if (HaveTool("desktop-file-validate")) {
        ToolRun d = RunCommand("desktop-file-validate " + Quote(root + "/usr/share/applications/org.kavro.kavro.desktop"),
                               dir);
        EXPECT_EQ(d.status, 0) << d.out << d.err;
    }
}

TEST_F(DebianPackage, TheUnpackedGameRunsToItsMainMenuAndEndsCleanly) {
    const std::string game = root + "/usr/games/kavro";
    ToolRun version = RunCommand(Quote(game) + " --version", dir);
    ASSERT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string("kavro ") + KAVRO_VERSION + "\n");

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
