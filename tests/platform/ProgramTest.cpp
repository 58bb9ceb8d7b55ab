// The whole program under the offscreen platform: start-up with a fresh
// settings file, the menu bar, keys, the display switch, the ways out, the
// size rule and message boxes asked for on another thread.
#include <gtest/gtest.h>

#include <csignal>

#include <QAbstractButton>
#include <QDir>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "Fixture.h"
#include "app/GameWindow.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "course/CourseLoader.h"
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

private:
    std::string dir_;
};

void ClearStoredSettings() {
    QSettings settings("Pelvan", "KAVROW");
    settings.clear();
    settings.sync();
}

void SendKey(QWidget* to, int key, bool press = true, bool autoRepeat = false) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, QString(),
                    autoRepeat);
    QCoreApplication::sendEvent(to, &event);
}

// Runs the message loop with steps at the given times; a watchdog ends it
// with 99 when the program does not quit by itself.
int RunWithSteps(std::vector<std::pair<int, std::function<void()>>> steps, int watchdogMs = 8000) {
    for (auto& step : steps) QTimer::singleShot(step.first, qApp, step.second);
    QTimer::singleShot(watchdogMs, qApp, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

uint32_t FrontPixel(MainWindow* window, int x, int y) {
    QImage image = window->FrontImage();
    if (image.isNull()) return 0xDEADBEEF;
    return image.pixel(x * window->FrontScale(), y * window->FrontScale()) & 0xFFFFFF;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        ASSERT_TRUE(WriteFixtureDataSet(dir, FixtureOptions{}));
        ClearStoredSettings();
        Mode = MODE_DEFAULT;
        app = std::make_unique<TestGameApp>(dir);
    }
    void TearDown() override {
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
    int rc = RunWithSteps({{600, [&] {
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
    int rc = RunWithSteps({
        {500, [&] { SendKey(app->Window(), Qt::Key_F4); }},
        {1300, [&] {
             fullScreenSeen = !app->Window()->Windowed() && WindowMode() == 0;
             menuBarHidden = !app->Window()->menuBar()->isVisible();
             fullLogo = FrontPixel(app->Window(), 200, 90);
             SendKey(app->Window(), Qt::Key_F4);
         }},
        {2100, [&] {
             modeAfter = app->Window()->Windowed() ? WindowMode() : -1;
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
    int rc = RunWithSteps({{400, [&] { app->Window()->Action(ID_QUIT_GAME)->trigger(); }}});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(GraphicsAlive.load(), 0);
}

TEST_F(Program, QuitInTheMainMenuEndsTheProgram) {
    ASSERT_TRUE(app->InitInstance());
    int rc = RunWithSteps({
        {400, [&] { SendKey(app->Window(), Qt::Key_Up); }},
        {500, [&] { SendKey(app->Window(), Qt::Key_Up, false); }},
        {700, [&] { SendKey(app->Window(), Qt::Key_Return); }},
        {800, [&] { SendKey(app->Window(), Qt::Key_Return, false); }},
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(GraphicsAlive.load(), 0);
}

TEST_F(Program, SigtermEndsTheOrderlyWayAndStoresMode) {
    ASSERT_TRUE(app->InitInstance());
    int rc = RunWithSteps({{400, [] { raise(SIGTERM); }}});
    EXPECT_EQ(rc, 0);
    app->ExitInstance();
    EXPECT_EQ(QSettings("Pelvan", "KAVROW").value("Mode").toUInt(), 0x30040u);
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
    int rc = RunWithSteps({}, 5000);
    asker.join();
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(shownOnGui);
    EXPECT_EQ(shownText, QString::fromUtf8("記録ファイルが作成できませんでした。"));
}

}  // namespace
