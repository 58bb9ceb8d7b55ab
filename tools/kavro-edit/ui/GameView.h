// The game view inside the editor: shows the frames a test drive presents
// (the 640 x 480 picture at the largest whole factor that fits, centred on
// black) and hands the keyboard to the game window as the game's own window
// does. It is the display back-end and the window host of the test drive's
// game window.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "base/WindowHost.h"
#include "gfx/DisplayBackend.h"

class GameView : public QWidget, public WindowHost, public DisplayBackend {
public:
    explicit GameView(QWidget* parent = nullptr);

    // DisplayBackend (game thread).
    void ShowFrame(const uint32_t* pixels) override;
    void ShowBlack() override;
    void WaitForRefresh() override;

    // WindowHost: F12 and the game's own quit request end the test drive
    // (onQuit, on the GUI thread); F4 does nothing here.
    void PostQuitKey() override;
    void TeardownAndQuit() override;
    std::function<void()> onQuit;

    // The picture as shown last (640 x 480), and how many frames came.
    QImage Picture() const;
    size_t FramesShown() const { return framesShown_.load(); }
    void Clear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Quit();

    mutable std::mutex lock_;
    std::vector<uint32_t> pixels_;
    bool black_ = true;
    bool updatePending_ = false;
    std::atomic<size_t> framesShown_{0};
};
