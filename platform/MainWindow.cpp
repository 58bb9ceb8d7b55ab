#include "platform/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <thread>

#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "platform/Artwork.h"
#include "platform/KeyMap.h"

namespace {

const char* const WINDOW_TITLE = "KAVRO for Windows";

bool OnGuiThread() { return QThread::currentThread() == qApp->thread(); }

// The last real key release any of the windows saw (GUI thread). X repeats a
// held key as a release and a press with the same time stamp; Qt marks the
// pair as auto-repeat only when the press has already been read as it looks
// at the release, which a busy GUI thread (a window being rebuilt) misses.
struct LastRelease {
    int qtKey = 0;
    unsigned long timestamp = 0;
    bool valid = false;
};
LastRelease lastRelease;

}  // namespace

FrameView::FrameView(MainWindow* owner) : QWidget(owner), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

void FrameView::paintEvent(QPaintEvent* event) {
    if (owner_) owner_->Paint(event);
}

void FrameView::resizeEvent(QResizeEvent* event) {
    if (owner_) {
        owner_->viewWidth_ = width();
        owner_->viewHeight_ = height();
    }
    QWidget::resizeEvent(event);
}

void FrameView::focusInEvent(QFocusEvent* event) {
    if (owner_) owner_->Activation(true);
    QWidget::focusInEvent(event);
}

void FrameView::focusOutEvent(QFocusEvent* event) {
    // Focus moving into the menu bar of this window is no deactivation.
    if (owner_ && !owner_->isActiveWindow()) owner_->Activation(false);
    QWidget::focusOutEvent(event);
}

MainWindow::MainWindow(bool windowed) : windowed_(windowed), view_(new FrameView(this)) {
    setWindowTitle(WINDOW_TITLE);
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCentralWidget(view_);
    BuildActions();
    if (windowed_) {
        view_->setMinimumSize(SCREEN_WIDTH, SCREEN_HEIGHT);
        setCursor(WindowCursor());
        view_->setCursor(WindowCursor());
    } else {
        menuBar()->hide();
        setCursor(Qt::BlankCursor);
        view_->setCursor(Qt::BlankCursor);
    }
    SetDisplayChecks();
    ApplyKeyConfigChecks(0);
    if (QScreen* s = screen()) {
        double hz = s->refreshRate();
        if (hz >= 20 && hz <= 500) {
            refreshPeriod_ = std::chrono::nanoseconds(static_cast<long long>(1e9 / hz));
        }
    }
}

MainWindow::~MainWindow() { view_->Detach(); }

void MainWindow::BuildActions() {
    auto make = [this](int id, const char* text, bool checkable) {
        QAction* action = new QAction(QString::fromUtf8(text), this);
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, [this, id] {
            HandleCommand(id);
            // The marks follow the state, never the click.
            if (id == ID_FULL_SCREEN || id == ID_WINDOW_MODE) SetDisplayChecks();
        });
        actions_[id - ID_QUIT_GAME] = action;
        // Also on the window itself, so they stay reachable without the menu bar.
        addAction(action);
        return action;
    };
    QAction* quit = make(ID_QUIT_GAME, "&Quit Game", false);
    QAction* full = make(ID_FULL_SCREEN, "&Full Screen", true);
    QAction* window = make(ID_WINDOW_MODE, "&Window Mode", true);
    QAction* normal = make(ID_KEYS_NORMAL, "Normal", true);
    QAction* rev1 = make(ID_KEYS_REVERSE1, "Reverse1", true);
    QAction* rev2 = make(ID_KEYS_REVERSE2, "Reverse2", true);
    QAction* about = make(ID_ABOUT, "&About...", false);

    QMenu* game = menuBar()->addMenu("&Game");
    game->addAction(quit);
    QMenu* option = menuBar()->addMenu("&Option");
    option->addAction(full);
    option->addAction(window);
    option->addSeparator();
    QMenu* keys = option->addMenu("Key Config");
    keys->addAction(normal);
    keys->addAction(rev1);
    keys->addAction(rev2);
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(about);
}

QAction* MainWindow::Action(int commandId) const {
    if (commandId < ID_QUIT_GAME || commandId > ID_ABOUT) return nullptr;
    return actions_[commandId - ID_QUIT_GAME];
}

void MainWindow::SetDisplayChecks() {
    Action(ID_FULL_SCREEN)->setChecked(!windowed_);
    Action(ID_WINDOW_MODE)->setChecked(windowed_);
}

void MainWindow::ApplyKeyConfigChecks(int n) {
    for (int i = 0; i < 3; ++i) Action(ID_KEYS_NORMAL + i)->setChecked(i == n);
}

void MainWindow::ShowForMode() {
    if (windowed_) {
        resize(SCREEN_WIDTH, SCREEN_HEIGHT + menuBar()->sizeHint().height());
        show();
    } else {
        showFullScreen();
    }
    view_->setFocus();
}

void MainWindow::BringToFront() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

// --- WindowHost -------------------------------------------------------------

void MainWindow::PostCommand(int commandId) {
    QMetaObject::invokeMethod(this, [this, commandId] {
        HandleCommand(commandId);
        if (commandId == ID_FULL_SCREEN || commandId == ID_WINDOW_MODE) SetDisplayChecks();
    }, Qt::QueuedConnection);
}

void MainWindow::PostQuitKey() {
    // An F12 key-down delivered to the window: its handler ends the program.
    QMetaObject::invokeMethod(this, [] {
        if (theGameWindow) theGameWindow->OnKeyDown(KEY_F12);
    }, Qt::QueuedConnection);
}

void MainWindow::TeardownAndQuit() {
    if (OnGuiThread()) {
        ::TeardownAndQuit();
    } else {
        QMetaObject::invokeMethod(this, [] { ::TeardownAndQuit(); }, Qt::QueuedConnection);
    }
}

void MainWindow::EnableKeyConfigMenu(bool on) {
    if (!OnGuiThread()) {
        QMetaObject::invokeMethod(this, [this, on] { EnableKeyConfigMenu(on); }, Qt::QueuedConnection);
        return;
    }
    for (int i = 0; i < 3; ++i) Action(ID_KEYS_NORMAL + i)->setEnabled(on);
}

void MainWindow::CheckKeyConfigMenu(int n) {
    if (!OnGuiThread()) {
        QMetaObject::invokeMethod(this, [this, n] { ApplyKeyConfigChecks(n); }, Qt::QueuedConnection);
        return;
    }
    ApplyKeyConfigChecks(n);
}

void MainWindow::DestroyWindow() {
    menuBar()->hide();
    hide();
}

// --- Display back-end -------------------------------------------------------

int MainWindow::ScaleFactor(int width, int height) {
    int k = std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
    return k < 1 ? 1 : k;
}

void MainWindow::ShowFrame(const uint32_t* pixels) {
    int k = windowed_ ? 1 : ScaleFactor(viewWidth_.load(), viewHeight_.load());
    const size_t count = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;
    if (k == lastScale_ && lastPicture640_.size() == count &&
        std::memcmp(pixels, lastPicture640_.data(), count * sizeof(uint32_t)) == 0) {
        return;  // the window already shows (or is about to show) this picture
    }
    lastPicture640_.resize(count);
    lastScale_ = k;
    Frame& frame = frames_[back_];
    const int width = SCREEN_WIDTH * k;
    const size_t stride = static_cast<size_t>(width);
    frame.width = width;
    frame.height = SCREEN_HEIGHT * k;
    frame.scale = k;
    frame.pixels.resize(stride * frame.height);
    // One pass over the picture: keep it for the next comparison and write
    // it k times across and k times down (nearest neighbour, whole factors).
    const uint32_t opaque = 0xFF000000u;
    uint32_t* last = lastPicture640_.data();
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const uint32_t* in = pixels + static_cast<size_t>(y) * SCREEN_WIDTH;
        uint32_t* keep = last + static_cast<size_t>(y) * SCREEN_WIDTH;
        uint32_t* row = frame.pixels.data() + static_cast<size_t>(y) * k * stride;
        if (k == 1) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                keep[x] = in[x];
                row[x] = in[x] | opaque;
            }
        } else if (k == 2) {
            uint32_t* below = row + stride;
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                uint32_t v = in[x];
                keep[x] = v;
                v |= opaque;
                row[2 * x] = v;
                row[2 * x + 1] = v;
                below[2 * x] = v;
                below[2 * x + 1] = v;
            }
        } else {
            uint32_t* d = row;
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                keep[x] = in[x];
                uint32_t v = in[x] | opaque;
                for (int j = 0; j < k; ++j) *d++ = v;
            }
            for (int j = 1; j < k; ++j) std::memcpy(row + j * stride, row, sizeof(uint32_t) * stride);
        }
    }
    HandOver();
}

void MainWindow::ShowBlack() {
    lastPicture640_.clear();
    Frame& frame = frames_[back_];
    if (frame.pixels.empty()) {
        frame.width = SCREEN_WIDTH;
        frame.height = SCREEN_HEIGHT;
        frame.scale = 1;
        frame.pixels.resize(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    }
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0xFF000000u);
    HandOver();
}

void MainWindow::HandOver() {
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        std::swap(back_, ready_);
        fresh_ = true;
        if (!updatePending_) {
            updatePending_ = true;
            post = true;
        }
    }
    if (post) QMetaObject::invokeMethod(this, [this] { TakeFrame(); }, Qt::QueuedConnection);
}

void MainWindow::TakeFrame() {
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        updatePending_ = false;
        if (!fresh_) return;
        std::swap(ready_, front_);
        fresh_ = false;
    }
    QRect picture = PictureRect(frames_[front_]);
    if (picture != lastPicture_) {
        view_->update();  // the black around it changes too
    } else {
        view_->update(picture);
    }
}

void MainWindow::WaitForRefresh() {
    using namespace std::chrono;
    auto now = steady_clock::now();
    if (nextRefresh_ < now - refreshPeriod_ * 2 || nextRefresh_ > now + refreshPeriod_ * 2) {
        nextRefresh_ = now;  // first frame, or after a stall: start from now
    }
    nextRefresh_ += refreshPeriod_;
    while (steady_clock::now() < nextRefresh_) {
        if (theGameWindow && theGameWindow->EndRequested.load()) return;
        auto left = nextRefresh_ - steady_clock::now();
        std::this_thread::sleep_for(std::min<steady_clock::duration>(left, milliseconds(5)));
    }
}

QRect MainWindow::PictureRect(const Frame& frame) const {
    if (frame.pixels.empty()) return QRect();
    if (windowed_) return QRect(0, 0, frame.width, frame.height);
    int x = (view_->width() - frame.width) / 2;
    int y = (view_->height() - frame.height) / 2;
    return QRect(x, y, frame.width, frame.height);
}

void MainWindow::Paint(QPaintEvent* event) {
    QPainter painter(view_);
    const Frame& frame = frames_[front_];
    QRect picture = PictureRect(frame);
    QRegion around = QRegion(event->rect()).subtracted(picture);
    for (const QRect& r : around) painter.fillRect(r, Qt::black);
    if (!picture.isEmpty()) {
        QImage image(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width, frame.height,
                     frame.width * 4, QImage::Format_RGB32);
        QRect part = event->rect().intersected(picture);
        painter.drawImage(part.topLeft(), image, part.translated(-picture.topLeft()));
    }
    lastPicture_ = picture;
    ++framesPainted_;
}

QImage MainWindow::FrontImage() const {
    const Frame& frame = frames_[front_];
    if (frame.pixels.empty()) return QImage();
    return QImage(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width, frame.height,
                  frame.width * 4, QImage::Format_RGB32)
        .copy();
}

int MainWindow::FrontScale() const { return frames_[front_].scale; }

// --- Events -----------------------------------------------------------------

void MainWindow::keyPressEvent(QKeyEvent* event) {
    GameWindow* game = theGameWindow;
    if (!game) return;
    int key = MapQtKey(event->key(), event->modifiers());
    bool repeat = event->isAutoRepeat() || (lastRelease.valid && lastRelease.qtKey == event->key() &&
                                            event->timestamp() != 0 && lastRelease.timestamp == event->timestamp());
    lastRelease.valid = false;
    if (key != KEY_NONE) game->OnKeyDown(key, repeat);
    // The game window may be gone now (F12, F4 are posted): look again.
    game = theGameWindow;
    if (!game) return;
    const QString text = event->text();
    for (char32_t ch : text.toUcs4()) {
        if (ch != U'\r' && ch != 0) game->OnChar(static_cast<uint32_t>(ch));
    }
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat comes as release + press pairs: only the real release counts.
    if (event->isAutoRepeat()) return;
    lastRelease = LastRelease{event->key(), static_cast<unsigned long>(event->timestamp()), true};
    if (GameWindow* game = theGameWindow) game->OnKeyUp(MapQtKey(event->key(), event->modifiers()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    OnCloseWindow();
    event->accept();
    // The main window's close ends the message loop.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void MainWindow::Activation(bool active) {
    if (GameWindow* game = theGameWindow) {
        if (game->host == this) game->SetActive(active);
    }
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        Activation(isActiveWindow());
    } else if (event->type() == QEvent::WindowStateChange) {
        if (GameWindow* game = theGameWindow; game && game->host == this) {
            if (isMinimized()) {
                game->OnMinimised();
            } else {
                game->OnRestored();
            }
        }
    }
    QMainWindow::changeEvent(event);
}
