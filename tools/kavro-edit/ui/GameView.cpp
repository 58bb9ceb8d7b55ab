/*
 * Shows the game's frames in a Qt widget and passes keys and focus changes back to the game.
 * ShowFrame copies the pixels into pixels_ under lock_ and queues a repaint for the widget's own
 * thread; paintEvent and Picture read that copy under the same lock. Quit requests are queued the
 * same way before they reach onQuit. Input goes to theGameWindow only while this widget is its
 * host.
 */
#include "GameView.h"

#include <QKeyEvent>
#include <QPainter>
#include <chrono>
#include <thread>

#include "app/GameWindow.h"
#include "gfx/FrameScale.h"
#include "platform/KeyMap.h"

GameView::GameView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(SCREEN_WIDTH, SCREEN_HEIGHT);
}

void GameView::ShowFrame(const uint32_t* pixels) {
    if (!pixels) return;
    bool request = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        pixels_.assign(pixels, pixels + static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
        black_ = false;
        // At most one repaint asked for here waits at a time: frames that arrive meanwhile just
        // replace pixels_, so a busy GUI thread gets no pile of queued calls.
        request = !updatePending_;
        updatePending_ = true;
    }
    ++framesShown_;
    if (request) {
        QMetaObject::invokeMethod(this, [this] {
            {
                std::lock_guard<std::mutex> guard(lock_);
                // Cleared before update(), so a frame that arrives from now on queues a repaint of
                // its own.
                updatePending_ = false;
            }
            update();
        }, Qt::QueuedConnection);
    }
}

void GameView::ShowBlack() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        black_ = true;
    }
    QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

void GameView::WaitForRefresh() {
    // Only full screen waits for a refresh; the editor runs the game windowed.
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

void GameView::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    pixels_.clear();
    black_ = true;
    framesShown_ = 0;
}

void GameView::Quit() {
    QMetaObject::invokeMethod(this, [this] {
        if (onQuit) onQuit();
    }, Qt::QueuedConnection);
}

void GameView::PostQuitKey() { Quit(); }
void GameView::TeardownAndQuit() { Quit(); }

QImage GameView::Picture() const {
    std::lock_guard<std::mutex> guard(lock_);
    QImage image(SCREEN_WIDTH, SCREEN_HEIGHT, QImage::Format_RGB32);
    if (black_ || pixels_.empty()) {
        image.fill(Qt::black);
        return image;
    }
    // Factor 1 and no offset give a plain copy; the last argument is the row length in pixels, not
    // bytes.
    ScaleFrame(pixels_.data(), nullptr, 1, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT,
               reinterpret_cast<uint32_t*>(image.bits()), image.bytesPerLine() / 4);
    return image;
}

void GameView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int k = FrameScaleFactor(width(), height());
    // What the whole factor leaves over is split evenly: with k = 2 in a 1300 x 1000 widget the
    // picture is 1280 x 960 and starts at (10, 20).
    const QRect picture((width() - SCREEN_WIDTH * k) / 2, (height() - SCREEN_HEIGHT * k) / 2, SCREEN_WIDTH * k,
                        SCREEN_HEIGHT * k);
    p.fillRect(rect(), Qt::black);
    QImage image(picture.size(), QImage::Format_RGB32);
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The widget is already filled with black here, so leaving early shows a black view.
        if (black_ || pixels_.empty()) return;
        ScaleFrame(pixels_.data(), nullptr, k, 0, 0, picture.width(), picture.height(),
                   reinterpret_cast<uint32_t*>(image.bits()), image.bytesPerLine() / 4);
    }
    p.drawImage(picture.topLeft(), image);
}

void GameView::keyPressEvent(QKeyEvent* event) {
    GameWindow* game = theGameWindow;
    if (!game || game->flags.host != this) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = MapQtKey(event->key(), event->modifiers());
    // Key codes and typed characters are separate inputs: one press can give both.
    if (key != KEY_NONE) game->input.OnKeyDown(key, event->isAutoRepeat());
    for (char32_t ch : event->text().toUcs4())
        if (ch != U'\r' && ch != 0) game->input.OnChar(static_cast<uint32_t>(ch));
}

void GameView::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat comes as release + press pairs: only the real release counts.
    if (event->isAutoRepeat()) return;
    GameWindow* game = theGameWindow;
    if (game && game->flags.host == this) game->input.OnKeyUp(MapQtKey(event->key(), event->modifiers()));
}

void GameView::focusInEvent(QFocusEvent* event) {
    GameWindow* game = theGameWindow;
    if (game && game->flags.host == this) game->SetActive(true);
    QWidget::focusInEvent(event);
}

void GameView::focusOutEvent(QFocusEvent* event) {
    // Another window took the keyboard: the game lets go of every key and,
    // as the game does, the race stops.
    GameWindow* game = theGameWindow;
    if (game && game->flags.host == this && !isActiveWindow()) game->SetActive(false);
    QWidget::focusOutEvent(event);
}
