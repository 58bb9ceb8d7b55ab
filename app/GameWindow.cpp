#include "app/GameWindow.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "base/Tick.h"
#include "base/WindowHost.h"

GameWindow* theGameWindow = nullptr;

GameWindow::GameWindow(DisplayBackend* display, WindowHost* windowHost, bool windowed)
    : WindowFlags(),
      Graphics(static_cast<WindowFlags&>(*this), display),
      Input(static_cast<WindowFlags&>(*this)),
      SoundService(static_cast<WindowFlags&>(*this)) {
    host = windowHost;
    Windowed = windowed;
}

GameWindow::~GameWindow() {
    if (gameThread_.joinable()) {
        EndRequested = true;
        if (OnGameThread()) {
            gameThread_.detach();
        } else {
            gameThread_.join();
        }
    }
}

void GameWindow::WaitMs(uint32_t ms) {
    if (GraphicsAlive.load() == 0) return;
    WaitUntilTick(GetTickCount() + ms);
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
        EndRequested = true;
        return;
    }
    std::lock_guard<std::mutex> guard(teardownLock_);
    if (GraphicsAlive.load() == 0) return;
    EndRequested = true;
    // Nothing is released before the game thread has ended: it stops at its
    // next Present or wait (within a frame), so an unbounded join is safe.
    if (gameThread_.joinable()) gameThread_.join();
    CloseBgm();
    ReleaseSurfaces();
    ShutdownInput();
    if (host) host->DestroyWindow();
    GraphicsAlive = 0;
}

void GameWindow::SetActive(bool active) {
    if (active) {
        Active = true;
        AcquireInput();
    } else {
        Active = false;
        // The releases of the keys held now go to the window that has the
        // focus: nothing may stay held here.
        ReleaseAllKeys();
        if (GraphicsAlive.load() != 0) StopBgm();
    }
}

void GameWindow::OnMinimised() {
    if (Windowed) WasMinimised = true;
}

void GameWindow::OnRestored() {
    if (!WasMinimised) return;
    WasMinimised = false;
    RequestRestoreSurfaces();
}
