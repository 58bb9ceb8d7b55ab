// The one game window object: it holds the shared flags, the graphics
// layer, the input layer and the sound service as its parts and runs the
// game thread; reached through theGameWindow. Code that only draws takes
// the Graphics& it draws on.
//
// This is the portable half of the window; the Qt main window is its
// WindowHost (platform/) and shows the frames it presents. Tests build one
// with the headless display back-end and no host.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "base/WindowFlags.h"
#include "gfx/Graphics.h"
#include "input/Input.h"
#include "sound/SoundService.h"

class GameWindow;
using GameThreadEntry = void (*)(GameWindow& window);

class GameWindow {
public:
    GameWindow(DisplayBackend* display, WindowHost* windowHost, bool windowed);
    // Ends a game thread that Teardown did not stop.
    ~GameWindow();

    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Busy-waits ms milliseconds of the tick, ending the game thread when
    // EndRequested is set; returns at once while GraphicsAlive is 0.
    void WaitMs(uint32_t ms);

    // The game thread is created suspended: entry runs once it is resumed.
    void CreateGameThread(GameThreadEntry entry);
    void ResumeGameThread();
    bool OnGameThread() const;

    // Ends the game thread (EndRequested, then a join), closes the music,
    // releases the surfaces, shuts the input down and removes the window.
    // Takes effect once, when GraphicsAlive is 1; concurrent callers wait
    // for each other. On the game thread itself it only sets EndRequested:
    // the window thread's Teardown releases, after the thread has ended.
    void Teardown();

    // Window thread: activation and focus. Deactivation lets go of every
    // held key (the releases go to another window).
    void SetActive(bool active);
    // Window thread: the size rule's minimise and restore. A restore after a
    // minimise has the game thread restore the surfaces at its next frame,
    // so the two threads never draw at once.
    void OnMinimised();
    void OnRestored();

    bool WasMinimised = false;

    // The parts, in the order they are made: the others share the flags.
    WindowFlags flags;
    Graphics graphics;
    Input input;
    SoundService sound;

private:
    GameThreadEntry threadEntry_ = nullptr;
    std::thread gameThread_;
    std::atomic<std::thread::id> gameThreadId_{};
    std::mutex teardownLock_;
};

extern GameWindow* theGameWindow;

// The game window the game thread's screens draw on; only while one lives.
inline GameWindow& TheGameWindow() { return *theGameWindow; }
