#include "app/GameWindow.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "base/Tick.h"
#include "base/WindowHost.h"

GameWindow* theGameWindow = nullptr;

GameWindow::GameWindow(DisplayBackend* display, WindowHost* windowHost, bool windowed)
    : flags(), graphics(flags, display), input(flags), sound(flags) {
    flags.host = windowHost;
    flags.Windowed = windowed;
}

GameWindow::~GameWindow() {
    if (gameThread_.joinable()) {
        flags.EndRequested = true;
        if (OnGameThread()) {
            gameThread_.detach();
        } else {
            gameThread_.join();
        }
    }
}

void GameWindow::WaitMs(uint32_t ms) {
    if (GraphicsAlive.load() == 0) return;
    flags.WaitUntilTick(GetTickCount() + ms);
}

void GameWindow::CreateGameThread(GameThreadEntry entry) { threadEntry_ = entry; }

void GameWindow::ResumeGameThread() {
    if (!threadEntry_ || gameThread_.joinable()) return;
    GameThreadEntry entry = threadEntry_;
    gameThread_ = std::thread([this, entry] {
        gameThreadId_ = std::this_thread::get_id();
        // Below the window thread: one step nicer than the process.
        pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice + 1);
        entry(*this);
    });
}

bool GameWindow::OnGameThread() const { return gameThreadId_.load() == std::this_thread::get_id(); }

void GameWindow::Teardown() {
    if (OnGameThread()) {
        flags.EndRequested = true;
        return;
    }
    std::lock_guard<std::mutex> guard(teardownLock_);
    if (GraphicsAlive.load() == 0) return;
    flags.EndRequested = true;
    // Nothing is released before the game thread has ended: it stops at its
    // next Present or wait (within a frame), so an unbounded join is safe.
    if (gameThread_.joinable()) gameThread_.join();
    sound.CloseBgm();
    graphics.ReleaseSurfaces();
    input.ShutdownInput();
    if (flags.host) flags.host->DestroyWindow();
    GraphicsAlive = 0;
}

void GameWindow::SetActive(bool active) {
    if (active) {
        flags.Active = true;
        input.AcquireInput();
    } else {
        flags.Active = false;
        // The releases of the keys held now go to the window that has the
        // focus: nothing may stay held here.
        input.ReleaseAllKeys();
        if (GraphicsAlive.load() != 0) sound.StopBgm();
    }
}

void GameWindow::OnMinimised() {
    if (flags.Windowed) WasMinimised = true;
}

void GameWindow::OnRestored() {
    if (!WasMinimised) return;
    WasMinimised = false;
    graphics.RequestRestoreSurfaces();
}
