// Start-up, window creation, the display switch and the orderly stop: the
// portable part of the application object. The Qt GameApp (platform/) is the
// AppPlatform and calls these from its GUI thread; tests use a platform
// double with the headless display.
#pragma once

#include <string>

#include "app/GameWindow.h"
#include "base/SettingsStore.h"

class DisplayBackend;
class WindowHost;

// What start-up and the window's life need from the platform.
class AppPlatform {
public:
    virtual ~AppPlatform() = default;
    virtual SettingsStore& Store() = 0;
    // installDir and recordDir; the program takes them from its own place.
    virtual void SetupFolders();
    // The record-folder dialog pre-filled with path: true for OK, with path
    // the chosen folder; false for Cancel (path unchanged).
    virtual bool RecordFolderDialog(std::string& path) = 0;
    // True when another copy of the program runs; it has been restored and
    // brought to the front.
    virtual bool RaiseOtherInstance() = 0;
    // Creates and shows the real window in the given mode, which shows the
    // frames and hosts the menu. false after its message.
    virtual bool OpenWindow(bool windowed, WindowHost** host, DisplayBackend** display) = 0;
    // Deletes the window of the last OpenWindow, after its game window.
    virtual void CloseWindow() = 0;
    // The quit request: the message loop ends.
    virtual void PostQuit() = 0;
    // "Quit Game": a close message to the window.
    virtual void PostClose() = 0;
    // The about dialog, modal.
    virtual void ShowAbout() = 0;
    // True once the program has been asked to stop from outside (SIGTERM,
    // SIGINT), also while start-up still runs: start-up then goes no
    // further, and the quit request is posted.
    virtual bool StopRequested() { return false; }
};

// Start-up on the window thread: SettingsWord and its normalisation, the folders,
// the record-folder rule, road mask, courses, the window, the sound start
// and the game thread. false ends the program (ExitInstance still runs).
bool InitInstance(AppPlatform& platform);
// The orderly stop: Teardown, the game window deleted, "Mode" written, the
// replay buffer and the courses released. Runs after every start-up too.
// Returns the program's exit status: 1 when a start-up step ended the
// program after its message (courses, window, surfaces, bitmaps), else 0.
int ExitInstance();

// Window creation: the real window, theGameWindow, surfaces, input and the
// suspended game thread; GraphicsAlive 1. false after a failure (its
// message shown, the quit request posted).
bool CreateGameWindow(bool windowed);
// The "Full Screen" (toWindowed false) and "Window Mode" switch: the whole
// game window rebuilt, the sound started again, the new game thread resumed.
void SwitchDisplay(bool toWindowed);

// Menu commands 32771-32779 (menu bar, F4). true when the command was used
// up (a switch made, the about dialog shown).
bool HandleCommand(int commandId);
// The window's close message: Teardown (the platform then ends the loop).
void OnCloseWindow();
// F12 on the window thread: Teardown, then the quit request.
void TeardownAndQuit();

// The game thread: bitmaps, songs, the main menu, then Teardown.
void GameThreadMain(GameWindow& window);

// The start-up bitmap set below installDir.
BitmapSet StartupBitmapSet();
