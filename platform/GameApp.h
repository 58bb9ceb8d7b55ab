// The application object: QApplication plus the platform part of start-up
// (settings store, dialogs, single instance, the main window).
#pragma once

#include <QApplication>
#include <QPointer>
#include <memory>

#include "app/AppLifecycle.h"
#include "platform/QtSettingsStore.h"
#include "platform/SdlJoystick.h"
#include "platform/SingleInstance.h"

#include "platform/MainWindow.h"

class GameApp : public QApplication, public AppPlatform {
public:
    GameApp(int& argc, char** argv);
    ~GameApp() override;

    // Start-up; false ends the program before the message loop.
    bool InitInstance();
    // The orderly stop; runs after the loop and after a failed start-up.
    int ExitInstance();

    MainWindow* Window() const { return window_; }
    // The course set the game starts on (a folder laid out as the program
    // folder); unset, the program's own.
    void SetCourseFolder(const std::string& dir) { courseFolder_ = dir; }

    // AppPlatform
    SettingsStore& Store() override { return *store_; }
    void SetupFolders() override;
    bool RecordFolderDialog(std::string& path) override;
    bool RaiseOtherInstance() override;
    bool OpenWindow(bool windowed, WindowHost** host, DisplayBackend** display) override;
    void CloseWindow() override;
    void PostQuit() override;
    void PostClose() override;
    void ShowAbout() override;
    bool StopRequested() override { return stopRequested_; }

private:
    void WatchStopSignals();
    // A library ended the process with exit() before the orderly stop (the
    // X connection broke): the same stop as at a normal end, the lock and
    // socket let go, one line on stderr, status 1.
    static void OnEarlyExit();
    [[noreturn]] void EndAfterEarlyExit();
    // SIGTERM or SIGINT: every dialog, message box and menu closes, start-up
    // goes no further, and the quit request is posted.
    void OnStopSignal();

    bool stopRequested_ = false;
    std::string courseFolder_;

    std::unique_ptr<QtSettingsStore> store_;
    SingleInstance instance_;
    SdlJoystick joystick_;
    QPointer<MainWindow> window_;
};
