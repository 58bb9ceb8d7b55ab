#include "platform/GameApp.h"

#include <QMetaObject>

#include "app/Messages.h"
#include "platform/Dialogs.h"
#include "platform/MainWindow.h"
#include "platform/SdlJoystick.h"

GameApp::GameApp(int& argc, char** argv)
    : QApplication(argc, argv), store_(std::make_unique<QtSettingsStore>()), instance_([this] {
          if (window_) window_->BringToFront();
      }) {
    setApplicationName("KAVRO");
    setOrganizationName("Pelvan");
    // A display switch hides one window before the next exists.
    setQuitOnLastWindowClosed(false);
    InstallMessageBoxes();
    if (joystick_.Open()) SetJoystickSource(&joystick_);
}

GameApp::~GameApp() {
    SetJoystickSource(nullptr);
    joystick_.Close();
    SetMessageSink(nullptr);
}

bool GameApp::InitInstance() { return ::InitInstance(*this); }

int GameApp::ExitInstance() {
    int result = ::ExitInstance();
    // Windows of a display switch were deleted later; do it now.
    sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

bool GameApp::RecordFolderDialog(std::string& path) {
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
    window_ = nullptr;
}

void GameApp::PostQuit() {
    QMetaObject::invokeMethod(this, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void GameApp::PostClose() {
    if (MainWindow* window = window_) {
        QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
    }
}

void GameApp::ShowAbout() {
    AboutDialog dialog(window_);
    dialog.exec();
}
