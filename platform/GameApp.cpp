#include "platform/GameApp.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <QDialog>
#include <QMetaObject>
#include <QThread>
#include <QSocketNotifier>

#include "app/PlayerSettings.h"
#include "course/CourseLoader.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "platform/Dialogs.h"
#include "platform/MainWindow.h"
#include "platform/SdlJoystick.h"

namespace {

int signalPipe[2] = {-1, -1};

// The application between its construction and its orderly stop: an exit()
// in that time is an early one.
std::atomic<GameApp*> runningApp{nullptr};
std::atomic<bool> displayLost{false};
QtMessageHandler qtMessages = nullptr;

// Qt's xcb back-end reports a broken X connection and calls exit(1): the
// report is ours to give (one line, after the orderly stop).
void FilterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("The X11 connection broke"))) {
        displayLost = true;
        return;
    }
    if (qtMessages) qtMessages(type, context, text);
}

void NoteStopSignal(int) {
    char byte = 1;
    ssize_t ignored = write(signalPipe[1], &byte, 1);
    (void)ignored;
}

}  // namespace

void GameApp::WatchStopSignals() {
    // SIGTERM (session end) and SIGINT (Ctrl+C) end the program the orderly
    // way, so that SettingsWord is still stored.
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        OnStopSignal();
    });
    struct sigaction action = {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void GameApp::OnStopSignal() {
    stopRequested_ = true;
    StopShowingMessageBoxes();
    // A modal dialog or box runs its own loop, which the quit request does
    // not end (before the main loop, quit does nothing at all): close each,
    // innermost first. A box asked for by the game thread then lets it go.
    for (int i = 0; i < 16; ++i) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        } else if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
        } else {
            break;
        }
    }
    PostQuit();
}

void GameApp::OnEarlyExit() {
    if (GameApp* app = runningApp.exchange(nullptr)) app->EndAfterEarlyExit();
}

void GameApp::EndAfterEarlyExit() {
    // Runs inside exit(), before the destructors of the libraries' own
    // objects (their threads still run): the game thread ends, SettingsWord and
    // the rest are written, and the process ends here, so none of those
    // destructors runs.
    if (QThread::currentThread() == thread()) {
        // The window stays as it is: hiding it while the pointer is over it
        // makes Qt send synthetic leave events, whose set-up uses objects
        // exit() has already destroyed.
        if (window_) window_->KeepShownAtExit();
        ::ExitInstance();
    } else {
        // Not the window thread: the windows are not ours to touch here.
        store_->WriteDword("Mode", SettingsWord.load());
        store_->WriteDword(GHOST_CAR_VALUE, GhostCarOn.load() ? 1 : 0);
        StorePlayerSettings(*store_);
    }
    instance_.Release();
    std::fputs(displayLost ? "kavro: the connection to the display was lost; the game has ended\n"
                           : "kavro: a library ended the program early; the game has ended\n",
               stderr);
    std::fflush(stderr);
    _exit(1);
}

GameApp::GameApp(int& argc, char** argv)
    : QApplication(argc, argv), store_(std::make_unique<QtSettingsStore>()), instance_([this] {
          if (window_) window_->BringToFront();
      }) {
    setApplicationName("KAVRO");
    setOrganizationName("Pelvan");
    // A display switch hides one window before the next exists.
    setQuitOnLastWindowClosed(false);
    InstallMessageBoxes();
    WatchStopSignals();
    if (joystick_.Open()) SetJoystickSource(&joystick_);
    // Registered after Qt and the libraries have made their objects, so it
    // runs before their destructors.
    static const bool registered = std::atexit(OnEarlyExit) == 0;
    (void)registered;
    displayLost = false;
    qtMessages = qInstallMessageHandler(FilterQtMessage);
    runningApp = this;
}

GameApp::~GameApp() {
    runningApp = nullptr;
    qInstallMessageHandler(qtMessages);
    SetJoystickSource(nullptr);
    joystick_.Close();
    SetMessageSink(nullptr);
}

bool GameApp::InitInstance() { return ::InitInstance(*this); }

void GameApp::SetupFolders() {
    if (courseFolder_.empty()) {
        AppPlatform::SetupFolders();
    } else {
        SetupPaths(courseFolder_);  // data, records and replays all in the set's folder
    }
}

int GameApp::ExitInstance() {
    // From here on an exit() is no longer early.
    runningApp = nullptr;
    int result = ::ExitInstance();
    // Windows of a display switch were deleted later; do it now.
    sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

bool GameApp::RecordFolderDialog(std::string& path) {
    if (stopRequested_) return false;
    ::RecordFolderDialog dialog(nullptr, path);
    if (dialog.exec() != QDialog::Accepted) return false;
    path = dialog.Path();
    return true;
}

bool GameApp::RaiseOtherInstance() { return instance_.OtherCopyRaised(); }

bool GameApp::OpenWindow(bool windowed, WindowHost** host, DisplayBackend** display) {
    MainWindow* window = new MainWindow(windowed);
    window_ = window;
    window->ShowForMode();
    *host = window;
    *display = window;
    return true;
}

void GameApp::CloseWindow() {
    // Called from the window's own handlers too (the display switch).
    if (window_) window_->deleteLater();
    // Cleared at once, so Window() and the raise callback no longer reach the old window while its
    // deletion is pending.
    window_ = nullptr;
}

void GameApp::PostQuit() {
    QMetaObject::invokeMethod(this, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void GameApp::PostClose() {
    if (MainWindow* window = window_) {
        // With the window as context, Qt drops the queued call if the window is destroyed first,
        // so the captured pointer is not used after that.
        QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
    }
}

void GameApp::ShowAbout() {
    AboutDialog dialog(window_);
    dialog.exec();
}
