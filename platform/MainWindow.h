// The Qt main window of a game window: the menu bar, the key and focus
// handlers, and the display back-end that shows the presented frames.
//
// Frames cross threads through three buffers: the game thread fills "back",
// then under the lock swaps it with "ready" and queues one update call when
// none is pending; the GUI thread swaps "ready" with "front" and paints
// front. Full-screen frames are scaled on the game thread by the largest
// whole factor that fits the screen (our own row duplication) and painted
// centred on black.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/WindowHost.h"
#include "gfx/DisplayBackend.h"

class MainWindow;

// The client area: paints the front frame.
class FrameView : public QWidget {
public:
    explicit FrameView(MainWindow* owner);
    // The owner is being destroyed: its events no longer reach it.
    void Detach() { owner_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    MainWindow* owner_;
};

class MainWindow : public QMainWindow, public WindowHost, public DisplayBackend {
public:
    explicit MainWindow(bool windowed);
    ~MainWindow() override;

    bool Windowed() const { return windowed_; }
    // Shows the window: normally in window mode, full screen otherwise.
    void ShowForMode();
    // A second copy asked for us: restore and raise.
    void BringToFront();

    // WindowHost (any thread).
    void PostCommand(int commandId) override;
    void PostQuitKey() override;
    void TeardownAndQuit() override;
    void EnableKeyConfigMenu(bool on) override;
    void CheckKeyConfigMenu(int n) override;
    void DestroyWindow() override;

    // DisplayBackend (game thread).
    void ShowFrame(const uint32_t* pixels) override;
    void ShowBlack() override;
    void WaitForRefresh() override;

    // Tests: the picture as the window shows it (front frame, its factor).
    QImage FrontImage() const;
    int FrontScale() const;
    QAction* Action(int commandId) const;
    size_t FramesPainted() const { return framesPainted_.load(); }

    // The largest whole factor that fits a 640x480 picture into size (>= 1).
    static int ScaleFactor(int width, int height);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class FrameView;

    struct Frame {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0, scale = 1;
    };

    void BuildActions();
    void SetDisplayChecks();
    void ApplyKeyConfigChecks(int n);
    // Game thread: hands the filled back frame over.
    void HandOver();
    // GUI thread: takes the ready frame and schedules its paint.
    void TakeFrame();
    QRect PictureRect(const Frame& frame) const;
    void Paint(QPaintEvent* event);
    void Activation(bool active);

    bool windowed_;
    FrameView* view_;
    QAction* actions_[ID_ABOUT - ID_QUIT_GAME + 1] = {};

    std::mutex frameLock_;
    Frame frames_[3];
    int back_ = 0, ready_ = 1, front_ = 2;  // back: game thread; front: GUI thread
    bool fresh_ = false;
    bool updatePending_ = false;
    std::atomic<int> viewWidth_{SCREEN_WIDTH}, viewHeight_{SCREEN_HEIGHT};
    std::atomic<size_t> framesPainted_{0};
    QRect lastPicture_;

    // Game thread: the last picture handed over, so that an unchanged frame
    // (a menu standing still) costs neither scaling nor a repaint.
    std::vector<uint32_t> lastPicture640_;
    int lastScale_ = 0;

    std::chrono::steady_clock::time_point nextRefresh_{};
    std::chrono::nanoseconds refreshPeriod_{16666667};
};
