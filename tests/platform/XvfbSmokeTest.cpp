// The real program in a real X server: Xvfb with openbox, keys sent with
// xdotool, screenshots with ImageMagick's import. Skipped when those tools
// are not installed.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.h"

namespace {

bool HaveTool(const char* name) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& logPath) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    FILE* log = std::fopen(logPath.c_str(), "w");
    if (log) {
        dup2(fileno(log), 1);
        dup2(fileno(log), 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Starts Xvfb on a display number the server picks itself (-displayfd), so
// tests and suites running side by side never meet on one server. Returns its
// pid with display set to ":N" once it takes connections, or 0.
pid_t StartXvfb(const std::string& logPath, std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (FILE* log = std::fopen(logPath.c_str(), "w")) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    // The number and a newline come once the server is up; EOF if it died.
    while (poll(&ready, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (pid < 0) return 0;
    if (number.empty() || c != '\n') {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    display = ":" + number;
    return pid;
}

std::string Output(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// A shell command whose failure shows in the checks that follow.
void Shell(const std::string& command) { [[maybe_unused]] int status = std::system(command.c_str()); }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct RedArea {
    long count = 0;
    int left = -1, top = -1, right = -1, bottom = -1;
};

constexpr int SCREEN_W = 1920, SCREEN_H = 1080;

// Pure red pixels of a screenshot of the whole screen.
RedArea Screenshot(const std::string& display, const std::string& path) {
    RedArea area;
    std::string cmd = "DISPLAY=" + display + " import -window root -depth 8 rgb:" + path + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return area;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> px((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (px.size() < static_cast<size_t>(SCREEN_W) * SCREEN_H * 3) return area;
    for (int y = 0; y < SCREEN_H; ++y) {
        for (int x = 0; x < SCREEN_W; ++x) {
            const unsigned char* p = &px[(static_cast<size_t>(y) * SCREEN_W + x) * 3];
            if (p[0] == 255 && p[1] == 0 && p[2] == 0) {
                if (area.count == 0 || x < area.left) area.left = x;
                if (area.count == 0) area.top = y;
                if (x > area.right) area.right = x;
                area.bottom = y;
                ++area.count;
            }
        }
    }
    return area;
}

// Long enough for a machine under heavy load; the waits below end as soon
// as what they wait for shows.
constexpr auto PATIENCE = std::chrono::seconds(90);

// Screenshots until want() holds (the window manager and the program may
// take their time).
RedArea ScreenshotUntil(const std::string& display, const std::string& path,
                        const std::function<bool(const RedArea&)>& want) {
    RedArea area;
    auto end = std::chrono::steady_clock::now() + PATIENCE;
    for (;;) {
        area = Screenshot(display, path);
        if (want(area) || std::chrono::steady_clock::now() > end) break;
        Sleep(200);
    }
    return area;
}

// Polls until done() holds or the patience runs out; done()'s last result.
bool WaitFor(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + PATIENCE;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(20);
    }
}

TEST(XvfbSmoke, MainMenuOnScreenInBothModesAndF12Ends) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "openbox", "xprop"}) {
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    std::string dir = MakeTempDir();
    ASSERT_TRUE(WriteFixtureDataSet(dir, FixtureOptions{}));
    std::string program = dir + "/kavro";
    ASSERT_EQ(std::system(("cp '" KAVRO_PROGRAM "' '" + program + "'").c_str()), 0);

    std::string display;
    pid_t xvfb = StartXvfb(dir + "/xvfb.log", display);
    ASSERT_NE(xvfb, 0) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
    pid_t wm = Spawn({"openbox"}, dir + "/openbox.log");
    // Full screen needs the window manager running: it announces itself on
    // the root window.
    EXPECT_TRUE(WaitFor([&] {
        return Output("DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
               std::string::npos;
    })) << "openbox did not start";

    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Under the sanitizers: the session bus library keeps a little memory
    // to the end, which is not the program's.
    ASSERT_TRUE(WriteFile(dir + "/lsan.supp", "leak:libdbus-1.so\n"));
    setenv("LSAN_OPTIONS", ("suppressions=" + dir + "/lsan.supp").c_str(), 1);
    pid_t game = Spawn({program}, dir + "/kavro.log");
    unsetenv("LSAN_OPTIONS");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string id = Output("DISPLAY=" + display +
                            " timeout 90 xdotool search --sync --name 'KAVRO for Windows' | head -1");
    if (id.empty()) {
        Stop(game);
        Stop(wm);
        Stop(xvfb);
        FAIL() << "no window; the program said: " << Output("cat '" + dir + "/kavro.log'");
    }
    // Window mode: the window opens at the largest size that fits the
    // 1920x1080 screen, 2x, so the 256x48 logo shows at twice its size.
    auto windowed = [](const RedArea& a) { return a.count == 512 * 96; };
    RedArea window = ScreenshotUntil(display, dir + "/window.rgb", windowed);
    EXPECT_EQ(window.count, 512 * 96);
    EXPECT_EQ(window.right - window.left + 1, 512);

    // F4 held for two seconds: the X server repeats it, and every window the
    // game shows meanwhile is noted. It switches once, on the first press.
    // On a loaded machine the first switch itself may take a while: the two
    // seconds of holding count from the moment the second window is there.
    std::string xdotool = "DISPLAY=" + display + " timeout 30 xdotool ";
    Shell(xdotool + "windowactivate --sync " + id + " keydown F4");
    std::set<std::string> windows{id};
    auto noteWindows = [&] {
        std::string ids = Output(xdotool + "search --name 'KAVRO for Windows' 2>/dev/null") + "\n";
        for (size_t at = 0, nl; (nl = ids.find('\n', at)) != std::string::npos; at = nl + 1)
            if (nl > at) windows.insert(ids.substr(at, nl - at));
        return windows.size() > 1;
    };
    WaitFor(noteWindows);
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2); std::chrono::steady_clock::now() < end;) {
        noteWindows();
        Sleep(50);
    }
    Shell(xdotool + "keyup F4");
    EXPECT_EQ(windows.size(), 2u) << "windows shown while F4 was held";
    // Full screen at 1920x1080: twice the size, centred on black.
    RedArea full = ScreenshotUntil(display, dir + "/full.rgb", [](const RedArea& a) {
        return a.count == 512 * 96 && a.left == (SCREEN_W - 1280) / 2 + 2 * 192;
    });
    EXPECT_EQ(full.count, 512 * 96);
    EXPECT_EQ(full.left, (SCREEN_W - 1280) / 2 + 2 * 192);
    EXPECT_EQ(full.top, (SCREEN_H - 960) / 2 + 2 * 80);

    id = Output("DISPLAY=" + display + " xdotool search --name 'KAVRO for Windows' | tail -1");
    std::string key = "DISPLAY=" + display + " timeout 30 xdotool windowactivate --sync " + id + " key ";
    Shell(key + "F4");
    RedArea back = ScreenshotUntil(display, dir + "/back.rgb", windowed);
    EXPECT_EQ(back.count, 512 * 96);

    id = Output("DISPLAY=" + display + " xdotool search --name 'KAVRO for Windows' | tail -1");
    key = "DISPLAY=" + display + " timeout 30 xdotool windowactivate --sync " + id + " key ";
    Shell(key + "F12");
    int status = -1;
    bool ended = WaitFor([&] { return waitpid(game, &status, WNOHANG) == game; });
    EXPECT_TRUE(ended) << "the program did not end after F12";
    if (ended) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the program said: " << Output("cat '" + dir + "/kavro.log'");
    } else {
        Stop(game);
    }
    Stop(wm);
    Stop(xvfb);
}

}  // namespace

namespace {

TEST(XvfbSmoke, TheXServerGoneMidGameEndsTheGameTheOrderlyWay) {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    std::string dir = MakeTempDir();
    ASSERT_TRUE(WriteFixtureDataSet(dir, FixtureOptions{}));
    std::string program = dir + "/kavro";
    ASSERT_EQ(std::system(("cp '" KAVRO_PROGRAM "' '" + program + "'").c_str()), 0);
    // The game's own settings, lock and socket folders, to look into after.
    std::string config = dir + "/config", runtime = dir + "/run";
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);

    std::string display;
    pid_t xvfb = StartXvfb(dir + "/xvfb.log", display);
    ASSERT_NE(xvfb, 0) << "Xvfb did not start";

    const std::string savedConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    const std::string savedRuntime = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    pid_t game = Spawn({program}, dir + "/kavro.log");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);

    // In the main menu: its logo is on the screen (the window at 2x, the
    // largest size that fits 1920x1080).
    RedArea logo = ScreenshotUntil(display, dir + "/menu.rgb", [](const RedArea& a) { return a.count == 512 * 96; });
    EXPECT_EQ(logo.count, 512 * 96) << "no main menu; the program said: " << Output("cat '" + dir + "/kavro.log'");
    const std::string lock = runtime + "/kavro-" + std::to_string(getuid()) + ".lock";
    const std::string sock = runtime + "/kavro-" + std::to_string(getuid()) + ".socket";
    struct stat info;
    EXPECT_EQ(stat(lock.c_str(), &info), 0);

    kill(xvfb, SIGKILL);
    waitpid(xvfb, nullptr, 0);
    int status = -1;
    bool ended = WaitFor([&] { return waitpid(game, &status, WNOHANG) == game; });
    if (!ended) Stop(game);
    ASSERT_TRUE(ended) << "the game ran on without its display";
    const std::string said = Output("cat '" + dir + "/kavro.log'");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0)
        << "status " << status << (WIFSIGNALED(status) ? " (a signal)" : "");
    EXPECT_EQ(said.find('\n'), std::string::npos) << "more than one line: " << said;
    EXPECT_FALSE(said.empty()) << "nothing said on stderr";
    EXPECT_EQ(said.find("terminate"), std::string::npos) << said;
    // What a normal exit writes, and nothing left behind.
    EXPECT_NE(Output("cat '" + config + "/Pelvan/KAVROW.conf'").find("Mode="), std::string::npos);
    EXPECT_NE(stat(lock.c_str(), &info), 0) << "the lock file stayed";
    EXPECT_NE(stat(sock.c_str(), &info), 0) << "the socket stayed";
}

}  // namespace
