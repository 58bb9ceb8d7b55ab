// The game and the course editor on Wayland: a headless weston with the
// pixman renderer, its screenshooter allowed by --debug, and the programs
// on Qt's wayland platform.
// The main menu shows in a window, full screen and in a window again, and
// F12 ends the game; the screenshots show the fixture's red logo where the
// X11 test (tests/platform/XvfbSmokeTest.cpp) finds it on a screen of the
// same size. Weston 10 offers no protocol to inject keys, so the keys go to
// the window through Qt, as the other program tests send them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QSettings>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorWindow.h"
#include "Fixture.h"
#include "GameView.h"
#include "TestDrive.h"
#include "app/GameWindow.h"
#include "course/CourseLoader.h"
#include "base/Settings.h"
#include "base/WindowFlags.h"
#include "platform/GameApp.h"
#include "platform/MainWindow.h"

namespace fs = std::filesystem;

namespace {

int argc = 1;
char arg0[] = "kavro";
char* argv[] = {arg0, nullptr};

constexpr int SCREEN_W = 1920, SCREEN_H = 1080;

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

std::string ReadLog(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

class TestGameApp : public GameApp {
public:
    explicit TestGameApp(std::string programDir) : GameApp(argc, argv), dir_(std::move(programDir)) {}
    void SetupFolders() override { SetupPaths(dir_); }

private:
    std::string dir_;
};

// A headless weston on a socket of its own, ended with the test.
class Weston {
public:
    explicit Weston(const std::string& logDir) {
        socket_ = "kavro-test-" + std::to_string(getpid());
        pid_ = fork();
        if (pid_ == 0) {
            const std::string log = logDir + "/weston.log";
            execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman", "--width=1920",
                   "--height=1080", ("--socket=" + socket_).c_str(), "--debug", "--no-config", "--idle-time=0",
                   ("--log=" + log).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Weston() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Waits for the compositor's socket; false when weston ended or the
    // time is up.
    bool Ready() {
        const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + socket_;
        struct stat info;
        for (int i = 0; i < 3000; ++i) {
            if (stat(path.c_str(), &info) == 0) return true;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            usleep(10000);
        }
        return false;
    }
    const std::string& Socket() const { return socket_; }

private:
    pid_t pid_ = -1;
    std::string socket_;
};

struct RedArea {
    long count = 0;
    int left = -1, top = -1, right = -1, bottom = -1;
};

// The whole output as weston's screenshooter writes it (a PNG in the
// current folder), kept as keep; null when none came.
QImage Screenshot(const std::string& folder, const std::string& keep) {
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    const std::string command = "cd '" + folder + "' && timeout 30 weston-screenshooter >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() == ".png") {
            QImage image(QString::fromStdString(e.path().string()));
            std::error_code ec;
            fs::copy_file(e.path(), keep, fs::copy_options::overwrite_existing, ec);
            return image.convertToFormat(QImage::Format_RGB32);
        }
    }
    return {};
}

RedArea FindRed(const QImage& image) {
    RedArea area;
    if (image.width() != SCREEN_W || image.height() != SCREEN_H) return area;
    for (int y = 0; y < SCREEN_H; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < SCREEN_W; ++x) {
            if ((line[x] & 0xFFFFFF) != 0xFF0000u) continue;
            if (area.count == 0 || x < area.left) area.left = x;
            if (area.count == 0) area.top = y;
            if (x > area.right) area.right = x;
            area.bottom = y;
            ++area.count;
        }
    }
    return area;
}

void SendKey(QWidget* to, int key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &event);
    }
}

// Runs the message loop through steps, each acted on once its condition
// holds (polled every 50 ms); a watchdog ends the loop with 99.
struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};
int RunSteps(std::vector<Step> steps, int watchdogMs) {
    size_t next = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (next < steps.size() && steps[next].ready()) steps[next++].act();
    });
    poll.start(50);
    QTimer::singleShot(watchdogMs, qApp, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

// "" when weston, its screenshooter and Qt's wayland platform are there,
// else what is missing.
std::string Missing() {
    for (const char* tool : {"weston", "weston-screenshooter"}) {
        if (!HaveTool(tool)) return std::string(tool) + " is not installed";
    }
    const std::string plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms/libqwayland-generic.so";
    if (!fs::exists(plugin)) return "Qt's wayland platform is not installed (" + plugin + ")";
    return "";
}

// Points the programs of this process at the compositor.
void UseWayland(const Weston& weston) {
    setenv("WAYLAND_DISPLAY", weston.Socket().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    unsetenv("DISPLAY");
}

// The pixels in which two screenshots of the whole output differ.
long Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return -1;
    long n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) n += (p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF);
    }
    return n;
}

TEST(Wayland, MainMenuInAWindowFullScreenAndBackThenF12Ends) {
    const std::string missing = Missing();
    if (!missing.empty()) GTEST_SKIP() << missing;

    const std::string dir = MakeTempDir(), shots = dir + "/shots";
    fs::create_directories(shots);
    ASSERT_TRUE(WriteFixtureDataSet(dir, FixtureOptions{}));
    // The pictures stay in the build tree for a look.
    const std::string keep = std::string(KAVRO_BINARY_DIR) + "/wayland";
    fs::create_directories(keep);

    Weston weston(dir);
    ASSERT_TRUE(weston.Ready()) << "weston did not start: " << ReadLog(dir + "/weston.log");
    UseWayland(weston);
    QSettings("Pelvan", "KAVROW").clear();
    SettingsWord = MODE_DEFAULT;

    auto app = std::make_unique<TestGameApp>(dir);
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    ASSERT_TRUE(app->InitInstance());

    // Window mode: the window opens at the largest size that fits the
    // 1920x1080 output, 2x, the 256x48 logo at twice its size; full screen:
    // twice the size too, the 1280x960 picture centred.
    const auto windowed = [](const RedArea& a) { return a.count == 512 * 96 && a.right - a.left + 1 == 512; };
    const auto full = [](const RedArea& a) {
        return a.count == 512 * 96 && a.left == (SCREEN_W - 1280) / 2 + 2 * 192 && a.top == (SCREEN_H - 960) / 2 + 2 * 80;
    };
    RedArea seen[3];
    auto shows = [&](int at, const char* name, const std::function<bool(const RedArea&)>& want) {
        return [&, at, name, want] {
            seen[at] = FindRed(Screenshot(shots, keep + "/" + name));
            return want(seen[at]);
        };
    };
    bool fullChecked = false;
    int rc = RunSteps({{shows(0, "window.png", windowed), [&] { SendKey(app->Window(), Qt::Key_F4); }},
                       {shows(1, "full.png", full),
                        [&] {
                            fullChecked = app->Window()->Action(ID_FULL_SCREEN)->isChecked();
                            SendKey(app->Window(), Qt::Key_F4);
                        }},
                       {shows(2, "back.png", windowed), [&] { SendKey(app->Window(), Qt::Key_F12); }}},
                      240000);
    EXPECT_EQ(rc, 0) << "the steps did not all happen; the red areas seen: " << seen[0].count << " " << seen[1].count
                     << " " << seen[2].count;
    EXPECT_TRUE(windowed(seen[0]));
    EXPECT_TRUE(full(seen[1])) << seen[1].count << " red at " << seen[1].left << "," << seen[1].top;
    EXPECT_TRUE(fullChecked);
    EXPECT_TRUE(windowed(seen[2]));
    app->ExitInstance();
    EXPECT_EQ(GraphicsAlive.load(), 0);
    app.reset();
    fs::remove_all(dir);
}

// The editor's window on Wayland: the shipped set opened, a test drive
// whose frames reach the compositor (the game view differs from the window
// before the drive), the car moved with the throttle, Escape back to the map.
TEST(Wayland, TheEditorOpensTheShippedSetAndTestDrivesACourse) {
    const std::string missing = Missing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    const std::string dir = MakeTempDir(), shots = dir + "/shots";
    fs::create_directories(shots);
    fs::copy(std::string(KAVRO_BINARY_DIR) + "/data", dir + "/data", fs::copy_options::recursive);
    fs::remove(dir + "/data/.built");
    const std::string keep = std::string(KAVRO_BINARY_DIR) + "/wayland";
    fs::create_directories(keep);

    Weston weston(dir);
    ASSERT_TRUE(weston.Ready()) << "weston did not start: " << ReadLog(dir + "/weston.log");
    UseWayland(weston);
    int count = 1;
    QApplication app(count, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    const auto waitFor = [](const std::function<bool()>& done) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3); !done();) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            usleep(2000);
        }
        return true;
    };
    {
        const QImage desktop = Screenshot(shots, keep + "/desktop.png");
        ASSERT_FALSE(desktop.isNull());
        EditorWindow window(KAVRO_BINARY_DIR);
        window.tell = [](const QString&) {};
        window.ask = [](const QString&) { return false; };
        window.show();
        ASSERT_TRUE(window.OpenFolder(dir));
        // The window with its map on the output.
        QImage map;
        long changed = 0;
        ASSERT_TRUE(waitFor([&] {
            map = Screenshot(shots, keep + "/editor.png");
            changed = Differing(desktop, map);
            return changed > window.width() * window.height() / 2;
        })) << changed << " pixels changed; the window is " << window.width() << "x" << window.height();

        ASSERT_TRUE(window.StartTestDrive());
        GameView& game = window.Game();
        ASSERT_TRUE(waitFor([&] { return window.Drive().Now().racingFrames > 0; }));
        const TestDrive::Progress start = window.Drive().Now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(&game, &press);
        ASSERT_TRUE(waitFor([&] {
            const TestDrive::Progress p = window.Drive().Now();
            return std::abs(p.x - start.x) + std::abs(p.y - start.y) > 24;
        }));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(&game, &release);
        // The race in the game view, on the compositor's output.
        EXPECT_TRUE(waitFor([&] {
            changed = Differing(map, Screenshot(shots, keep + "/editor-drive.png"));
            return changed > game.width() * game.height() / 4;
        })) << changed << " pixels changed; the game view is " << game.width() << "x" << game.height();
        EXPECT_GT(game.FramesShown(), 0u);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent escape(type, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&game, &escape);
        }
        EXPECT_TRUE(waitFor([&] { return !window.TestDriveRunning(); }));
    }
    fs::remove_all(dir);
}

}  // namespace
