// The Qt main window of a game window: the menu bar, the key and focus
// handlers, and the display back-end that shows the presented frames.
//
// The presented frame is not copied: the window reads the graphics layer's
// front surface, which stays unchanged until the next present, under a lock
// that the game thread takes to hand over the next one. The window repaints
// only what the present says has changed, and its paint writes the picture
// straight into the image Qt shows (the window's backing store) in one pass:
// palette look-up in full screen, the largest whole factor that fits the
// screen (our own nearest-neighbour duplication), centred on black.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/WindowHost.h"
#include "gfx/ChangedCells.h"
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
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    MainWindow* owner_;
};

class MainWindow : public QMainWindow, public WindowHost, public DisplayBackend {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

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
    void PresentFrame(const PresentedFrame& frame) override;
    void ReleaseFrame() override;
    // A copy of pixels, all of it new.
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

    // Window mode: the client area set to the picture at factor k (1-4),
    // the choice kept for the next windows (WindowSizeChoice). Other k: nothing.
    void ChooseWindowScale(int k);
    // The "Window Size" item of factor k (1-4), or nullptr.
    QAction* WindowSizeAction(int k) const;
    // "Controls..." and "Hints" of the Option menu.
    QAction* ControlsAction() const { return controlsAction_; }
    QAction* HintsAction() const { return hintsAction_; }
    // Inside exit(): DestroyWindow leaves the window shown (the process
    // ends at once after it).
    void KeepShownAtExit() { keepShown_ = true; }
    // The controls dialog, modal; OK puts its controls in force at once.
    void ShowControlsDialog();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class FrameView;

    void BuildActions();
    // The player's items (platform/PlayerMenu.cpp).
    QMenu* AddWindowSizeMenu(QMenu* option);
    void AddPlayerItems(QMenu* option);
    int WindowScaleToShow() const;
    void SetWindowScale(int k);
    void CheckWindowSize(int k);
    void SetDisplayChecks();
    void ApplyKeyConfigChecks(int n);
    // Game thread: asks the GUI thread to repaint, once until it has.
    void RequestRepaint();
    // GUI thread: schedules the repaint of what changed.
    void TakeFrame();
    int Scale() const;
    QRect PictureRect(int k) const;
    void Paint(QPaintEvent* event);
    void Activation(bool active);

    bool windowed_;
    FrameView* view_;
    QAction* actions_[ID_GHOST_CAR - ID_QUIT_GAME + 1] = {};
    QAction* sizeActions_[4] = {};
    QAction* controlsAction_ = nullptr;
    QAction* hintsAction_ = nullptr;
    bool keepShown_ = false;

    // Guards what follows, and the pixels source_ points at while they are read.
    mutable std::mutex frameLock_;
    const uint32_t* source_ = nullptr;  // the presented frame, or own_
    std::vector<uint32_t> own_;  // a frame of our own (released or copied)
    uint32_t palette_[256] = {};
    bool indexed_ = false;
    bool black_ = false;
    ChangedCells changed_;  // since the last repaint request was taken
    bool updatePending_ = false;

    std::atomic<size_t> framesPainted_{0};
    QRect lastPicture_;  // GUI thread
    bool reportFirstFrame_ = false;
    // Measurements of the input's quickness and the frames' evenness ask for
    // the moments of every key press, hand-over and paint (KAVRO_REPORT_TIMES).
    bool reportTimes_ = false;

    std::chrono::steady_clock::time_point nextRefresh_{};
    std::chrono::nanoseconds refreshPeriod_{16666667};
    bool refreshSlackSet_ = false;  // game thread
};
