#include "app/GameWindow.h"

#include "app/Tick.h"

GameWindow* theGameWindow = nullptr;

GameWindow::GameWindow(DisplayBackend* display, WindowHost* windowHost, bool windowed)
    : WindowFlags(),
      Graphics(static_cast<WindowFlags&>(*this), display),
      Input(static_cast<WindowFlags&>(*this)),
      SoundService(static_cast<WindowFlags&>(*this)) {
    host = windowHost;
    Windowed = windowed;
}

GameWindow::~GameWindow() = default;

void GameWindow::WaitMs(uint32_t ms) {
    if (GraphicsAlive.load() == 0) return;
    WaitUntilTick(GetTickCount() + ms);
}
