// The whole program under the offscreen platform: start-up with a fresh
// settings file, the menu bar, keys, the display switch, the ways out, the
// size rule and message boxes asked for on another thread.
#include <gtest/gtest.h>

#include <csignal>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMenu>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "Fixture.h"
#include "app/GameWindow.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "platform/Dialogs.h"
#include "platform/GameApp.h"
#include "platform/MainWindow.h"

namespace {

int argc = 1;
char arg0[] = "kavro";
char* argv[] = {arg0, nullptr};

class TestGameApp : public GameApp {
public:
    explicit TestGameApp(std::string programDir) : GameApp(argc, argv), dir_(std::move(programDir)) {}
    void SetupFolders() override { SetupPaths(dir_); }
    bool OpenWindow(bool windowed, WindowHost** host, DisplayBackend** display) override {
        ++windowsOpened;
        return GameApp::OpenWindow(windowed, host, display);
    }
    int windowsOpened = 0;

private:
    std::string dir_;
};

void ClearStoredSettings() {
    QSettings settings("Pelvan", "KAVROW");
    settings.clear();
    settings.sync();
}

void SendKey(QWidget* to, int key, bool press = true, bool autoRepeat = false, unsigned long timestamp = 0) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, QString(),
                    autoRepeat);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(to, &event);
}

// Runs the message loop through steps, each acted on once its condition
// holds (polled every 10 ms), one after the other: the steps wait for the
// state they need, not for a time, so a loaded machine only makes them
// slower. A watchdog ends the loop with 99 when the program does not quit.
struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};
int RunSteps(std::vector<Step> steps, int watchdogMs = 60000) {
    size_t next = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        while (next < steps.size() && steps[next].ready()) steps[next++].act();
    });
    poll.start(10);
    QTimer::singleShot(watchdogMs, qApp, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

// The game thread has read every key event sent so far.
bool KeysRead() { return !theGameWindow || !theGameWindow->input.KeyEventsPending(); }

uint32_t FrontPixel(MainWindow* window, int x, int y) {
    QImage image = window->FrontImage();
    if (image.isNull()) return 0xDEADBEEF;
    return image.pixel(x * window->FrontScale(), y * window->FrontScale()) & 0xFFFFFF;
}

// The main menu's logo (the fixture's red picture) shows in the window.
bool LogoShown(MainWindow* window) { return window && FrontPixel(window, 200, 90) == 0xFF0000u; }

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        ASSERT_TRUE(WriteFixtureDataSet(dir, FixtureOptions{}));
        ClearStoredSettings();
        SettingsWord = MODE_DEFAULT;
        app = std::make_unique<TestGameApp>(dir);
    }
    void TearDown() override {
        if (!app) return;
        app->ExitInstance();
        app.reset();
    }
    std::string dir;
    std::unique_ptr<TestGameApp> app;
};

TEST_F(Program, FreshSettingsWindowMenuAndF12) {
    ASSERT_TRUE(app->InitInstance());
    MainWindow* window = app->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "KAVRO for Windows");
    EXPECT_TRUE(window->Action(ID_WINDOW_MODE)->isChecked());
    EXPECT_FALSE(window->Action(ID_FULL_SCREEN)->isChecked());
    EXPECT_TRUE(window->Action(ID_KEYS_NORMAL)->isChecked());
    EXPECT_FALSE(window->Action(ID_KEYS_REVERSE1)->isChecked());
    QStringList menus;
    for (QAction* a : window->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Game", "&Option", "&Help"}));
    EXPECT_EQ(window->Action(ID_ABOUT)->text(), "&About...");

    uint32_t logo = 0;
    int rc = RunSteps({{[&] { return LogoShown(window); },
                        [&] {
                            logo = FrontPixel(window, 200, 90);
                            SendKey(window, Qt::Key_F12);
                        }}});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(logo, 0xFF0000u);
    EXPECT_EQ(GraphicsAlive.load(), 0);
    app->ExitInstance();
    QSettings settings("Pelvan", "KAVROW");
    EXPECT_EQ(settings.value("Mode").toUInt(), 0x30040u);
}

TEST_F(Program, F4TwiceBackToWindowModeAtTheMainMenu) {
    ASSERT_TRUE(app->InitInstance());
    bool fullScreenSeen = false, menuBarHidden = false;
    uint32_t fullLogo = 0, windowLogo = 0;
    int modeAfter = -1;
    int rc = RunSteps({
        {[&] { return LogoShown(app->Window()); }, [&] { SendKey(app->Window(), Qt::Key_F4); }},
        {[&] { return !app->Window()->Windowed() && LogoShown(app->Window()); },
         [&] {
             fullScreenSeen = WindowMode() == 0;
             menuBarHidden = !app->Window()->menuBar()->isVisible();
             fullLogo = FrontPixel(app->Window(), 200, 90);
             SendKey(app->Window(), Qt::Key_F4);
         }},
        {[&] { return app->Window()->Windowed() && LogoShown(app->Window()); },
         [&] {
             modeAfter = WindowMode();
             windowLogo = FrontPixel(app->Window(), 200, 90);
             app->Window()->close();  // the close box
         }},
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(fullScreenSeen);
    EXPECT_TRUE(menuBarHidden);
    EXPECT_EQ(fullLogo, 0xFF0000u);
    EXPECT_EQ(modeAfter, 1);
    EXPECT_EQ(windowLogo, 0xFF0000u);
}

TEST_F(Program, QuitGameEndsTheProgram) {
    ASSERT_TRUE(app->InitInstance());
    int rc = RunSteps({{[&] { return LogoShown(app->Window()); },
                        [&] { app->Window()->Action(ID_QUIT_GAME)->trigger(); }}});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(GraphicsAlive.load(), 0);
}

TEST_F(Program, QuitInTheMainMenuEndsTheProgram) {
    ASSERT_TRUE(app->InitInstance());
    // Each key event is read by the game thread before the next is sent.
    int rc = RunSteps({
        {[&] { return LogoShown(app->Window()); }, [&] { SendKey(app->Window(), Qt::Key_Up); }},
        {KeysRead, [&] { SendKey(app->Window(), Qt::Key_Up, false); }},
        {KeysRead, [&] { SendKey(app->Window(), Qt::Key_Return); }},
        {KeysRead, [&] { SendKey(app->Window(), Qt::Key_Return, false); }},
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(GraphicsAlive.load(), 0);
}

TEST_F(Program, SigtermEndsTheOrderlyWayAndStoresMode) {
    ASSERT_TRUE(app->InitInstance());
    int rc = RunSteps({{[&] { return LogoShown(app->Window()); }, [] { raise(SIGTERM); }}});
    EXPECT_EQ(rc, 0);
    app->ExitInstance();
    EXPECT_EQ(QSettings("Pelvan", "KAVROW").value("Mode").toUInt(), 0x30040u);
}

// Sets an environment variable for one test (unset with nullptr).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST_F(Program, FirstStartOfAnInstalledGameOnAFreshAccountTakesTheDefaultFolder) {
    // The installed program folder carries the marker of a folder that is
    // not written; the account's home is empty: no ~/.local at all.
    ASSERT_TRUE(WriteFile(dir + "/kvrw_cd.def", ""));
    const std::string home = MakeTempDir();
    ScopedEnv homeVar("HOME", home.c_str());
    ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
    const std::string expected = home + "/.local/share/KavroW";

    // The player accepts the question's default with OK. A refusal's message
    // is noted and closed, and the question then cancelled, so that a
    // refusal fails the test instead of holding it.
    QString offered, refusal;
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            refusal = box->text();
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = dynamic_cast<RecordFolderDialog*>(modal)) {
            if (!answered) {
                answered = true;
                offered = dialog->Edit()->text();
                // Later, so that a refusal's box is not shown inside this
                // timer's own call (the timer would not come again there).
                QMetaObject::invokeMethod(dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
            } else {
                dialog->reject();
            }
        }
    });
    answer.start(20);
    ASSERT_TRUE(app->InitInstance());
    answer.stop();
    EXPECT_EQ(offered.toStdString(), expected);
    EXPECT_EQ(refusal, QString());
    int rc = RunSteps({{[&] { return LogoShown(app->Window()); }, [&] { SendKey(app->Window(), Qt::Key_F12); }}});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(recordDir, expected);
    EXPECT_TRUE(FileExists(expected + "/RECORD.DAT"));
    EXPECT_EQ(QSettings("Pelvan", "KAVROW").value("RECORD").toString().toStdString(), expected);
}

// SIGTERM while start-up (or the game thread) shows a dialog or a message
// box: the box goes, start-up goes no further, the program ends the
// orderly way and stores SettingsWord.
struct StopCase {
    const char* name;
    const char* removeFile;  // below the program folder, "" none
    bool marker;             // the record-folder question comes first
    bool initResult;         // InitInstance's result after the stop
    int exitStatus;          // ExitInstance's, -1 either
};

class StopSignal : public Program, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignal, EndsTheProgramFromAnyDialogOrBox) {
    const StopCase& c = GetParam();
    if (c.removeFile[0]) {
        ASSERT_EQ(std::remove((dir + "/" + c.removeFile).c_str()), 0);
    }
    if (c.marker) {
        ASSERT_TRUE(WriteFile(dir + "/kvrw_cd.def", ""));
    }
    // The signal once the first modal window shows; should it still stand
    // after 20 s, it is closed by force and the test fails.
    QString shown;
    bool signalled = false, forced = false;
    QElapsedTimer since;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (!signalled) {
            signalled = true;
            shown = modal->metaObject()->className();
            since.start();
            raise(SIGTERM);
        } else if (since.elapsed() > 20000) {
            forced = true;
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        }
    });
    watch.start(20);
    const bool init = app->InitInstance();
    int rc = init ? RunSteps({}, 30000) : 0;
    watch.stop();
    EXPECT_TRUE(signalled) << "no dialog or box was shown";
    EXPECT_FALSE(forced) << shown.toStdString() << " stayed after SIGTERM";
    EXPECT_EQ(init, c.initResult);
    EXPECT_EQ(rc, 0) << "the message loop did not end";
    EXPECT_EQ(app->windowsOpened, c.removeFile == std::string("data/kavro.bmp") ? 1 : 0);
    const int status = app->ExitInstance();
    if (c.exitStatus >= 0) {
        EXPECT_EQ(status, c.exitStatus);
    }
    EXPECT_EQ(QSettings("Pelvan", "KAVROW").value("Mode").toUInt() & 0xFFFF, 0x40u);
    EXPECT_FALSE(QSettings("Pelvan", "KAVROW").contains("RECORD"));
}

INSTANTIATE_TEST_SUITE_P(
    States, StopSignal,
    ::testing::Values(
        // The road mask's message: start-up would go on after it.
        StopCase{"RoadMaskMessage", "data/road_kvr.msk", false, true, 0},
        // The course data's message: start-up ends after it anyway.
        StopCase{"CourseDataMessage", "data/BSCRS.KVR", false, false, 1},
        // The record-folder question of a read-only program folder.
        StopCase{"RecordFolderQuestion", "", true, true, 0},
        // A bitmap's message, asked for by the game thread in the main loop
        // (whether the thread still notes the failure is a race with the stop).
        StopCase{"BitmapMessage", "data/kavro.bmp", false, true, -1}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// Where a key goes: the widget with the keyboard focus, as Qt sends it.
QWidget* KeyTarget(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window;
}

void Click(QWidget* widget, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

TEST_F(Program, ClosingAMenuGivesTheKeysBackToTheGame) {
    // Option opened with the mouse and closed with Escape (once, or twice),
    // or Ghost Car toggled with the mouse: Down then goes to the game, and
    // no menu opens again.
    enum Close { ESCAPE_ONCE, ESCAPE_TWICE, PICK_GHOST_CAR };
    for (Close how : {ESCAPE_ONCE, ESCAPE_TWICE, PICK_GHOST_CAR}) {
        SCOPED_TRACE(how);
        if (!app) app = std::make_unique<TestGameApp>(dir);
        ASSERT_TRUE(app->InitInstance());
        MainWindow* window = app->Window();
        QMenuBar* bar = window->menuBar();
        bool opened = false, reopened = false, menuBarHasKeys = false;
        uint8_t bitsAfterDown = 0;
        auto pressed = [](QWidget* to, int key, bool press) {
            QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(to, &event);
        };
        std::vector<Step> steps = {
            // The window holds the keyboard focus, as a player's window does.
            {[&] { return LogoShown(window); }, [&] { window->activateWindow(); }},
            {[&] { return window->isActiveWindow() && QApplication::focusWidget() != nullptr; },
             [&] { Click(bar, bar->actionGeometry(bar->actions().at(1)).center()); }},
            {[] { return QApplication::activePopupWidget() != nullptr; },
             [&] {
                 opened = true;
                 QWidget* menu = QApplication::activePopupWidget();
                 if (how == PICK_GHOST_CAR) {
                     auto* option = static_cast<QMenu*>(menu);
                     Click(option, option->actionGeometry(window->Action(ID_GHOST_CAR)).center());
                 } else {
                     pressed(menu, Qt::Key_Escape, true);
                 }
             }},
        };
        if (how == ESCAPE_TWICE) {
            steps.push_back({[] { return QApplication::activePopupWidget() == nullptr; },
                             [&] { pressed(KeyTarget(window), Qt::Key_Escape, true); }});
        }
        // The offscreen platform may leave no window active when a popup
        // closes; under X the main window keeps the focus: so it does here.
        steps.push_back({[] { return QApplication::activePopupWidget() == nullptr; },
                         [&] { window->activateWindow(); }});
        // Down comes as a new event, after what the closing has queued.
        bool downSent = false;
        steps.push_back({[&] { return window->isActiveWindow(); },
                         [&] {
                             QMetaObject::invokeMethod(qApp, [&] {
                                 menuBarHasKeys = KeyTarget(window) == bar;
                                 pressed(KeyTarget(window), Qt::Key_Down, true);
                                 bitsAfterDown = KeyboardBits.load();  // the game's key handler has run
                                 downSent = true;
                             }, Qt::QueuedConnection);
                         }});
        steps.push_back({[&] { return downSent; },
                         [&] {
                             reopened = QApplication::activePopupWidget() != nullptr;
                             if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
                             pressed(KeyTarget(window), Qt::Key_Down, false);
                             SendKey(window, Qt::Key_F12);
                         }});
        EXPECT_EQ(RunSteps(steps), 0);
        EXPECT_TRUE(opened);
        EXPECT_FALSE(menuBarHasKeys) << "the menu bar kept the keyboard";
        EXPECT_FALSE(reopened) << "Down opened a menu again";
        EXPECT_EQ(bitsAfterDown, INPUT_DOWN) << "Down did not reach the game";
        app->ExitInstance();
        app.reset();
    }
}

TEST_F(Program, SizeRuleKeepsAtLeast640x480) {
    ASSERT_TRUE(app->InitInstance());
    MainWindow* window = app->Window();
    QWidget* view = window->centralWidget();
    window->resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(view->width(), 640);
    EXPECT_GE(view->height(), 480);
    window->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_GT(view->width(), 640);
    EXPECT_GT(view->height(), 480);
}

TEST_F(Program, KeyConfigMenuChecksAndGreying) {
    ASSERT_TRUE(app->InitInstance());
    MainWindow* window = app->Window();
    window->Action(ID_KEYS_REVERSE1)->trigger();
    EXPECT_EQ(KeyConfig(), KEYS_REV1);
    EXPECT_FALSE(window->Action(ID_KEYS_NORMAL)->isChecked());
    EXPECT_TRUE(window->Action(ID_KEYS_REVERSE1)->isChecked());
    window->Action(ID_KEYS_REVERSE1)->trigger();  // a second click keeps the mark
    EXPECT_TRUE(window->Action(ID_KEYS_REVERSE1)->isChecked());
    std::thread game([window] { window->EnableKeyConfigMenu(false); });
    game.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->Action(ID_KEYS_REVERSE2)->isEnabled());
}

// "Ghost Car" in the Option menu: on with fresh settings, each click turns
// the switch and its mark over, and the choice is what the next start reads.
TEST_F(Program, GhostCarMenuTogglesAndTheNextStartReadsIt) {
    GhostCarOn = false;  // the fresh default must come from the start-up, not from before it
    ASSERT_TRUE(app->InitInstance());
    QAction* ghost = app->Window()->Action(ID_GHOST_CAR);
    EXPECT_EQ(ghost->text(), "Ghost Car");
    EXPECT_TRUE(GhostCarOn.load());
    EXPECT_TRUE(ghost->isChecked());

    // Off, kept for the next start; then on again the same way.
    for (bool want : {false, true}) {
        SCOPED_TRACE(want ? "turned on" : "turned off");
        app->Window()->Action(ID_GHOST_CAR)->trigger();
        EXPECT_EQ(GhostCarOn.load(), want);
        EXPECT_EQ(app->Window()->Action(ID_GHOST_CAR)->isChecked(), want);
        app->ExitInstance();
        app.reset();
        EXPECT_EQ(QSettings("Pelvan", "KAVROW").value("GhostCar").toUInt(), want ? 1u : 0u);

        GhostCarOn = !want;  // what the next start shows is what it reads
        app = std::make_unique<TestGameApp>(dir);
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(GhostCarOn.load(), want);
        EXPECT_EQ(app->Window()->Action(ID_GHOST_CAR)->isChecked(), want);
    }
}

// Every F12 the window gets ends the program: also one that the window
// system marks as a repeat, or that the repeat rule for unmarked X repeat
// pairs takes for one (the first press went to another window or a menu,
// or the marks are misread).
struct F12Case {
    const char* name;
    bool markedRepeat;       // Qt's auto-repeat mark
    bool releaseJustBefore;  // a release of F12 with the press's time stamp
};

class EveryF12 : public Program, public ::testing::WithParamInterface<F12Case> {};

TEST_P(EveryF12, EndsTheProgram) {
    const F12Case& c = GetParam();
    ASSERT_TRUE(app->InitInstance());
    MainWindow* window = app->Window();
    int rc = RunSteps({{[&] { return LogoShown(window); },
                        [&] {
                            if (c.releaseJustBefore) SendKey(window, Qt::Key_F12, false, false, 777);
                            SendKey(window, Qt::Key_F12, true, c.markedRepeat, 777);
                        }}},
                      10000);
    EXPECT_EQ(rc, 0) << "the program did not end";
    EXPECT_EQ(GraphicsAlive.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Presses, EveryF12,
                         ::testing::Values(F12Case{"Plain", false, false},
                                           F12Case{"MarkedARepeat", true, false},
                                           F12Case{"SameTimeAsARelease", false, true}),
                         [](const ::testing::TestParamInfo<F12Case>& info) { return info.param.name; });

TEST_F(Program, AutoRepeatReleasesAreIgnored) {
    ASSERT_TRUE(app->InitInstance());
    MainWindow* window = app->Window();
    SendKey(window, Qt::Key_Left);
    EXPECT_EQ(KeyboardBits.load() & INPUT_LEFT, INPUT_LEFT);
    SendKey(window, Qt::Key_Left, false, true);
    SendKey(window, Qt::Key_Left, true, true);
    EXPECT_EQ(KeyboardBits.load() & INPUT_LEFT, INPUT_LEFT);
    SendKey(window, Qt::Key_Left, false);
    EXPECT_EQ(KeyboardBits.load() & INPUT_LEFT, 0);
}

TEST_F(Program, HeldF4SwitchesTheDisplayOnce) {
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(app->windowsOpened, 1);
    // Pressed once the main menu shows, then repeated 30 times to whichever
    // window has the focus by then, on every third poll of the steps (about
    // every 30 ms), while the first switch is under way. X repeats a key as
    // a release and a press with one time stamp, which Qt marks as
    // auto-repeat only some of the time: here every other pair.
    int ticks = 0, repeats = 0;
    auto every3 = [&] { return ++ticks % 3 == 0; };
    auto repeat = [&] {
        if (!app->Window()) return;
        bool marked = ++repeats % 2 == 0;
        unsigned long t = 10000 + 33 * repeats;
        SendKey(app->Window(), Qt::Key_F4, false, marked, t);
        SendKey(app->Window(), Qt::Key_F4, true, marked, t);
    };
    std::vector<Step> steps;
    steps.push_back({[&] { return LogoShown(app->Window()); }, [&] { SendKey(app->Window(), Qt::Key_F4, true, false, 9000); }});
    for (int i = 0; i < 30; ++i) steps.push_back({every3, repeat});
    bool fullScreen = false;
    int opened = 0;
    steps.push_back({[&] { return app->Window() && !app->Window()->Windowed() && LogoShown(app->Window()); },
                     [&] { SendKey(app->Window(), Qt::Key_F4, false); }});
    // A while later nothing else has switched.
    for (int i = 0; i < 10; ++i) steps.push_back({every3, [] {}});
    steps.push_back({[] { return true; }, [&] {
                         opened = app->windowsOpened;
                         fullScreen = app->Window() && !app->Window()->Windowed() && WindowMode() == 0;
                         app->Window()->close();
                     }});
    EXPECT_EQ(RunSteps(steps), 0);
    EXPECT_EQ(opened, 2) << "one switch, to full screen";
    EXPECT_TRUE(fullScreen);
}

TEST_F(Program, KeysHeldWhenAnotherWindowTakesTheFocusAreLetGo) {
    ASSERT_TRUE(app->InitInstance());
    MainWindow* window = app->Window();
    QCoreApplication::processEvents();
    SendKey(window, Qt::Key_Left);
    SendKey(window, Qt::Key_X);
    ASSERT_EQ(KeyboardBits.load(), INPUT_LEFT | INPUT_BUTTON2);
    // Another window comes to the front; the releases go there.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    for (int i = 0; i < 200 && window->isActiveWindow(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_FALSE(window->isActiveWindow());
    EXPECT_FALSE(theGameWindow->flags.Active.load());
    EXPECT_EQ(KeyboardBits.load(), 0);
    SendKey(&other, Qt::Key_Left, false);
    SendKey(&other, Qt::Key_X, false);
    // Back in front, keys work as before.
    window->activateWindow();
    for (int i = 0; i < 200 && !window->isActiveWindow(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_TRUE(theGameWindow->flags.Active.load());
    SendKey(window, Qt::Key_Z);
    EXPECT_EQ(KeyboardBits.load(), INPUT_BUTTON1);
    SendKey(window, Qt::Key_Z, false);
    EXPECT_EQ(KeyboardBits.load(), 0);
}

TEST_F(Program, MessageFromAnotherThreadIsShownByTheGuiThread) {
    std::atomic<bool> returned{false};
    QString shownText;
    bool shownOnGui = false;
    std::thread asker([&] {
        ShowMessage("記録ファイルが作成できませんでした。");
        returned = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownText = box->text();
            shownOnGui = QThread::currentThread() == qApp->thread();
            box->button(QMessageBox::Ok)->click();
        }
        if (returned) QCoreApplication::quit();
    });
    poll.start(50);
    int rc = RunSteps({});
    asker.join();
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(shownOnGui);
    EXPECT_EQ(shownText, QString::fromUtf8("記録ファイルが作成できませんでした。"));
}

}  // namespace

namespace {

TEST_F(Program, FullScreenFromTheMenuAndWindowModeBack) {
    ASSERT_TRUE(app->InitInstance());
    bool fullChecked = false, windowUnchecked = false, menuHidden = false, isFull = false;
    bool windowChecked = false, fullUnchecked = false, menuShown = false;
    int modeFull = -1, modeWindow = -1;
    int rc = RunSteps({
        {[&] { return LogoShown(app->Window()); }, [&] { app->Window()->Action(ID_FULL_SCREEN)->trigger(); }},
        {[&] { return !app->Window()->Windowed() && LogoShown(app->Window()); },
         [&] {
             MainWindow* w = app->Window();
             modeFull = WindowMode();
             isFull = w->isFullScreen();
             menuHidden = !w->menuBar()->isVisible();
             fullChecked = w->Action(ID_FULL_SCREEN)->isChecked();
             windowUnchecked = !w->Action(ID_WINDOW_MODE)->isChecked();
             w->Action(ID_WINDOW_MODE)->trigger();  // the menu bar is hidden: the window's own action
         }},
        {[&] { return app->Window()->Windowed() && LogoShown(app->Window()); },
         [&] {
             MainWindow* w = app->Window();
             modeWindow = WindowMode();
             menuShown = w->menuBar()->isVisible();
             windowChecked = w->Action(ID_WINDOW_MODE)->isChecked();
             fullUnchecked = !w->Action(ID_FULL_SCREEN)->isChecked();
             w->close();
         }},
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(modeFull, 0);
    EXPECT_TRUE(isFull);
    EXPECT_TRUE(menuHidden);
    EXPECT_TRUE(fullChecked);
    EXPECT_TRUE(windowUnchecked);
    EXPECT_EQ(modeWindow, 1);
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(windowChecked);
    EXPECT_TRUE(fullUnchecked);
}

TEST_F(Program, MinimiseAndRestoreReachTheGameWindow) {
    ASSERT_TRUE(app->InitInstance());
    bool noted = false, cleared = false, fullNoted = true;
    int rc = RunSteps({
        {[&] { return LogoShown(app->Window()); }, [&] { app->Window()->showMinimized(); }},
        {[&] { return app->Window()->isMinimized(); },
         [&] {
             noted = theGameWindow->WasMinimised;
             app->Window()->showNormal();
         }},
        {[&] { return !app->Window()->isMinimized() && LogoShown(app->Window()); },
         [&] {
             cleared = !theGameWindow->WasMinimised;
             SendKey(app->Window(), Qt::Key_F4);
         }},
        // In full screen a minimise is not noted: there is nothing to restore.
        {[&] { return !app->Window()->Windowed() && LogoShown(app->Window()); },
         [&] { app->Window()->showMinimized(); }},
        {[&] { return app->Window()->isMinimized(); },
         [&] {
             fullNoted = theGameWindow->WasMinimised;
             app->Window()->close();
         }},
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(noted) << "a minimise in window mode is noted";
    EXPECT_TRUE(cleared) << "the restore takes the note back";
    EXPECT_FALSE(fullNoted);
}

}  // namespace

// Started with --courses on a set of its own, the game reads the set from
// that folder and makes its records file there, not in the program folder.
TEST_F(Program, ASetOfOnesOwnIsReadFromItsFolderAndKeepsItsRecordsThere) {
    app.reset();
    const std::string own = MakeTempDir();
    FixtureOptions options;
    options.courses = 5;
    ASSERT_TRUE(WriteFixtureDataSet(own, options));
    ASSERT_FALSE(FileExists(own + "/RECORD.DAT"));
    class OwnSetApp : public GameApp {
    public:
        OwnSetApp() : GameApp(argc, argv) {}
    };
    auto game = std::make_unique<OwnSetApp>();
    game->SetCourseFolder(own);
    ASSERT_TRUE(game->InitInstance());
    EXPECT_EQ(installDir, own);
    EXPECT_EQ(recordDir, own);
    EXPECT_EQ(CourseTable.courseCount, 5);
    EXPECT_TRUE(FileExists(own + "/RECORD.DAT"));
    EXPECT_FALSE(FileExists(dir + "/RECORD.DAT"));
    game->ExitInstance();
}
