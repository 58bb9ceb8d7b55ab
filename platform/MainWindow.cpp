#include "platform/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QPaintEngine>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/prctl.h>
#include <thread>

#include "app/AppLifecycle.h"
#include "app/GameWindow.h"
#include "base/Settings.h"
#include "gfx/FrameScale.h"
#include "platform/Artwork.h"
#include "platform/KeyMap.h"

namespace {

// Kept: the window keeps the title players and window rules know it by.
const char* const WINDOW_TITLE = "KAVRO for Windows";

bool OnGuiThread() { return QThread::currentThread() == qApp->thread(); }

// One line "what nanoseconds" on stderr, on the monotonic clock.
void ReportTime(const char* what) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "%s %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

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
    // Promises Qt that Paint covers every pixel of the update region, so Qt clears nothing
    // beforehand; an area left unpainted would show stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

void FrameView::paintEvent(QPaintEvent* event) {
    if (owner_) owner_->Paint(event);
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
    // Measurements of the start-up ask for the moment of the first picture.
    reportFirstFrame_ = std::getenv("KAVRO_REPORT_FIRST_FRAME") != nullptr;
    reportTimes_ = std::getenv("KAVRO_REPORT_TIMES") != nullptr;
    if (QScreen* s = screen()) {
        double hz = s->refreshRate();
        if (hz >= 20 && hz <= 500) {
            refreshPeriod_ = std::chrono::nanoseconds(static_cast<long long>(1e9 / hz));
        }
    }
    if (reportTimes_) std::fprintf(stderr, "refresh %lld\n", static_cast<long long>(refreshPeriod_.count()));
}

// The view, a child widget, outlives this body; it is detached first because its handlers call
// back into the owner.
MainWindow::~MainWindow() { view_->Detach(); }

void MainWindow::BuildActions() {
    auto make = [this](int id, const QString& text, bool checkable) {
        QAction* action = new QAction(text, this);
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, [this, id] {
            HandleCommand(id);
            // The marks follow the state, never the click.
            if (id == ID_FULL_SCREEN || id == ID_WINDOW_MODE) SetDisplayChecks();
            if (id == ID_GHOST_CAR) Action(ID_GHOST_CAR)->setChecked(GhostCarOn.load());
        });
        actions_[id - ID_QUIT_GAME] = action;
        // Also on the window itself, so they stay reachable without the menu bar.
        addAction(action);
        return action;
    };
    QAction* quit = make(ID_QUIT_GAME, tr("&Quit Game"), false);
    QAction* full = make(ID_FULL_SCREEN, tr("&Full Screen"), true);
    QAction* window = make(ID_WINDOW_MODE, tr("&Window Mode"), true);
    QAction* normal = make(ID_KEYS_NORMAL, tr("Normal"), true);
    QAction* rev1 = make(ID_KEYS_REVERSE1, tr("Reverse1"), true);
    QAction* rev2 = make(ID_KEYS_REVERSE2, tr("Reverse2"), true);
    QAction* about = make(ID_ABOUT, tr("&About..."), false);
    QAction* ghost = make(ID_GHOST_CAR, tr("Ghost Car"), true);
    ghost->setChecked(GhostCarOn.load());

    QMenu* game = menuBar()->addMenu(tr("&Game"));
    game->addAction(quit);
    QMenu* option = menuBar()->addMenu(tr("&Option"));
    option->addAction(full);
    option->addAction(window);
    QMenu* sizes = AddWindowSizeMenu(option);
    option->addSeparator();
    QMenu* keys = option->addMenu(tr("Key Config"));
    keys->addAction(normal);
    keys->addAction(rev1);
    keys->addAction(rev2);
    AddPlayerItems(option);
    option->addSeparator();
    option->addAction(ghost);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(about);

    // A closed menu gives the keys back to the game: Escape in a menu would
    // leave the menu bar holding the keyboard (Down and Return opening the
    // menu again). Moving from one menu of the bar to the next keeps it.
    for (QMenu* menu : {game, option, sizes, keys, help}) {
        connect(menu, &QMenu::aboutToHide, this, [this] {
            QMetaObject::invokeMethod(this, [this] {
                if (QApplication::activePopupWidget() == nullptr) view_->setFocus(Qt::OtherFocusReason);
            }, Qt::QueuedConnection);
        });
    }
}

QAction* MainWindow::Action(int commandId) const {
    if (commandId < ID_QUIT_GAME || commandId > ID_GHOST_CAR) return nullptr;
    return actions_[commandId - ID_QUIT_GAME];
}

void MainWindow::SetDisplayChecks() {
    Action(ID_FULL_SCREEN)->setChecked(!windowed_);
    Action(ID_WINDOW_MODE)->setChecked(windowed_);
}

void MainWindow::ApplyKeyConfigChecks(int n) {
    // Relies on the three key-config ids being consecutive in the order Normal, Reverse1,
    // Reverse2: n = 1 marks Reverse1 and unmarks the others.
    for (int i = 0; i < 3; ++i) Action(ID_KEYS_NORMAL + i)->setChecked(i == n);
}

void MainWindow::ShowForMode() {
    if (windowed_) {
        // The chosen size, or the largest that fits, before the window system
        // places the window; again once the frame is known.
        const int k = WindowScaleToShow();
        resize(SCREEN_WIDTH * k, SCREEN_HEIGHT * k + menuBar()->sizeHint().height());
        show();
        SetWindowScale(WindowScaleToShow());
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
    // Queued even when called on the GUI thread: the command runs from the event loop, after the
    // caller has returned to it. A pending call is dropped if this window is destroyed.
    QMetaObject::invokeMethod(this, [this, commandId] {
        HandleCommand(commandId);
        if (commandId == ID_FULL_SCREEN || commandId == ID_WINDOW_MODE) SetDisplayChecks();
    }, Qt::QueuedConnection);
}

void MainWindow::PostQuitKey() {
    // An F12 key-down delivered to the window: its handler ends the program.
    QMetaObject::invokeMethod(this, [] {
        if (theGameWindow) theGameWindow->input.OnKeyDown(KEY_F12);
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
    if (controlsAction_) controlsAction_->setEnabled(on);
}

void MainWindow::CheckKeyConfigMenu(int n) {
    if (!OnGuiThread()) {
        QMetaObject::invokeMethod(this, [this, n] { ApplyKeyConfigChecks(n); }, Qt::QueuedConnection);
        return;
    }
    ApplyKeyConfigChecks(n);
}

void MainWindow::DestroyWindow() {
    if (keepShown_) return;
    menuBar()->hide();
    hide();
}

// --- Display back-end -------------------------------------------------------

int MainWindow::ScaleFactor(int width, int height) { return FrameScaleFactor(width, height); }

void MainWindow::PresentFrame(const PresentedFrame& frame) {
    if (!frame.pixels) return;
    if (reportTimes_) ReportTime("present");
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        source_ = frame.pixels;
        indexed_ = frame.palette != nullptr;
        if (indexed_) std::memcpy(palette_, frame.palette, sizeof palette_);
        if (black_) {
            changed_.SetAll();
            black_ = false;
        } else if (frame.changed) {
            changed_.Add(*frame.changed);
        } else {
            changed_.SetAll();
        }
        // The same picture as before: nothing to do.
        if (!changed_.Any()) return;
    }
    RequestRepaint();
}

void MainWindow::ReleaseFrame() {
    std::lock_guard<std::mutex> guard(frameLock_);
    // Takes a private copy of a borrowed picture, so it can still be painted once the caller frees
    // its buffer. Waiting for the lock also lets a running Paint finish with the old pointer.
    if (source_ && source_ != own_.data()) {
        own_.assign(source_, source_ + static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
        source_ = own_.data();
    }
}

void MainWindow::ShowFrame(const uint32_t* pixels) {
    if (!pixels) return;
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        own_.assign(pixels, pixels + static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
        source_ = own_.data();
        indexed_ = false;
        black_ = false;
        changed_.SetAll();
    }
    RequestRepaint();
}

void MainWindow::ShowBlack() {
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        black_ = true;
        changed_.SetAll();
    }
    RequestRepaint();
}

void MainWindow::RequestRepaint() {
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        // One queued TakeFrame serves all frames that arrive before it runs, so a fast sender
        // cannot fill the event queue.
        if (updatePending_) return;
        updatePending_ = true;
    }
    QMetaObject::invokeMethod(this, [this] { TakeFrame(); }, Qt::QueuedConnection);
}

void MainWindow::TakeFrame() {
    ChangedCells changed;
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        // The flag is cleared in the same locked step that takes the cells: a frame arriving
        // afterwards queues a new TakeFrame, so its cells are not lost.
        updatePending_ = false;
        changed = changed_;
        changed_.Clear();
    }
    const int k = Scale();
    const QRect picture = PictureRect(k);
    if (picture != lastPicture_ || changed.All()) {
        view_->update();  // the black around it changes too
        return;
    }
    QRegion region;
    changed.ForEachRect([&](int x, int y, int w, int h) {
        // From picture to view coordinates: with k = 2 and the picture at (100, 50), an 8 by 8
        // rectangle at (8, 16) becomes 16 by 16 at (116, 82).
        region += QRect(picture.x() + x * k, picture.y() + y * k, w * k, h * k);
    });
    view_->update(region);
}

void MainWindow::WaitForRefresh() {
    using namespace std::chrono;
    if (!refreshSlackSet_) {
        // The wait ends on a sleep: a fine timer slack keeps its end on time.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        refreshSlackSet_ = true;
    }
    auto now = steady_clock::now();
    if (nextRefresh_ < now - refreshPeriod_ * 2 || nextRefresh_ > now + refreshPeriod_ * 2) {
        nextRefresh_ = now;  // first frame, or after a stall: start from now
    }
    nextRefresh_ += refreshPeriod_;
    // A frame that missed its refresh waits for the next one, as a flip
    // does, instead of following at once.
    if (nextRefresh_ <= now) nextRefresh_ += refreshPeriod_ * ((now - nextRefresh_) / refreshPeriod_ + 1);
    for (;;) {
        if (theGameWindow && theGameWindow->flags.EndRequested.load()) return;
        now = steady_clock::now();
        if (now >= nextRefresh_) return;
        std::this_thread::sleep_until(std::min<steady_clock::time_point>(nextRefresh_, now + milliseconds(5)));
    }
}

// The window and the full screen alike: whole factors, centred on black (a
// 640x480 client area shows the picture as it is, at its top-left).
int MainWindow::Scale() const { return PlaceFrame(view_->width(), view_->height()).scale; }

QRect MainWindow::PictureRect(int k) const {
    int w = SCREEN_WIDTH * k, h = SCREEN_HEIGHT * k;
    return QRect((view_->width() - w) / 2, (view_->height() - h) / 2, w, h);
}

namespace {

// The image the painter writes into, when the picture can go straight into
// it: a 32-bit image at one device pixel per pixel, reached by a plain
// offset (the widget's place in the window's backing store).
QImage* DirectTarget(QPainter& painter, QPoint& offset) {
    // Writing straight into the backing store saves an intermediate image per rectangle; a null
    // result sends Paint to the drawImage route.
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    QImage* image = static_cast<QImage*>(device);
    QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QTransform t = painter.deviceTransform();
    // Scaling, rotation or a device pixel ratio other than 1 would need resampling, which a plain
    // copy to an offset cannot do.
    if (t.type() > QTransform::TxTranslate || image->devicePixelRatio() != 1.0) return nullptr;
    offset = QPoint(qRound(t.dx()), qRound(t.dy()));
    return image;
}

}  // namespace

void MainWindow::Paint(QPaintEvent* event) {
    QPainter painter(view_);
    const int k = Scale();
    const QRect picture = PictureRect(k);
    const QRegion region = event->region();
    for (const QRect& r : region.subtracted(picture)) painter.fillRect(r, Qt::black);
    const QRegion inside = region.intersected(picture);
    bool shownPicture = false;
    {
        std::lock_guard<std::mutex> guard(frameLock_);
        QPoint offset;
        QImage* target = DirectTarget(painter, offset);
        const uint32_t* palette = indexed_ ? palette_ : nullptr;
        for (const QRect& r : inside) {
            if (black_ || !source_) {
                painter.fillRect(r, Qt::black);
                continue;
            }
            // The rectangle in the coordinates of the scaled picture.
            const QRect p = r.translated(-picture.topLeft());
            const QRect onImage = r.translated(offset);
            if (target && target->rect().contains(onImage)) {
                auto* row = reinterpret_cast<uint32_t*>(target->bits() + onImage.y() * target->bytesPerLine());
                ScaleFrame(source_, palette, k, p.left(), p.top(), p.right() + 1, p.bottom() + 1,
                           row + onImage.x(), target->bytesPerLine() / 4);
            } else {
                QImage part(r.size(), QImage::Format_RGB32);
                ScaleFrame(source_, palette, k, p.left(), p.top(), p.right() + 1, p.bottom() + 1,
                           reinterpret_cast<uint32_t*>(part.bits()), part.bytesPerLine() / 4);
                painter.drawImage(r.topLeft(), part);
            }
        }
        shownPicture = !black_ && source_ && !inside.isEmpty();
        if (reportFirstFrame_ && shownPicture) {
            const uint32_t* end = source_ + static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;
            bool lit = false;
            for (const uint32_t* p = source_; p < end && !lit; ++p) lit = indexed_ ? (palette_[*p & 0xFF] & 0xFFFFFF) != 0 : (*p & 0xFFFFFF) != 0;
            if (lit) {
                reportFirstFrame_ = false;
                timespec now;
                clock_gettime(CLOCK_REALTIME, &now);
                std::fprintf(stderr, "first frame %lld\n",
                             static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            }
        }
    }
    lastPicture_ = picture;
    ++framesPainted_;
    if (reportTimes_ && shownPicture) ReportTime("paint");
}

QImage MainWindow::FrontImage() const {
    const int k = Scale();
    std::lock_guard<std::mutex> guard(frameLock_);
    // Before the first frame there is no picture and the result is a null image; after ShowBlack
    // it is a black one.
    if (!source_ && !black_) return QImage();
    QImage image(SCREEN_WIDTH * k, SCREEN_HEIGHT * k, QImage::Format_RGB32);
    if (black_ || !source_) {
        image.fill(Qt::black);
        return image;
    }
    ScaleFrame(source_, indexed_ ? palette_ : nullptr, k, 0, 0, image.width(), image.height(),
               reinterpret_cast<uint32_t*>(image.bits()), image.bytesPerLine() / 4);
    return image;
}

int MainWindow::FrontScale() const { return Scale(); }

// --- Events -----------------------------------------------------------------

void MainWindow::keyPressEvent(QKeyEvent* event) {
    GameWindow* game = theGameWindow;
    if (!game) return;
    int key = MapQtKey(event->key(), event->modifiers());
    bool repeat = event->isAutoRepeat() || (lastRelease.valid && lastRelease.qtKey == event->key() &&
                                            event->timestamp() != 0 && lastRelease.timestamp == event->timestamp());
    lastRelease.valid = false;
    // F12 ends the program whenever it comes: a press taken for a repeat
    // (its first press went to a menu or another window, or X's repeat
    // pair was misread) would otherwise be dropped, and the player's F12
    // lost. Ending twice is harmless.
    if (key == KEY_F12) repeat = false;
    if (reportTimes_ && !repeat) ReportTime("key");
    if (key != KEY_NONE) game->input.OnKeyDown(key, repeat);
    // The game window may be gone now (F12, F4 are posted): look again.
    game = theGameWindow;
    if (!game) return;
    const QString text = event->text();
    for (char32_t ch : text.toUcs4()) {
        if (ch != U'\r' && ch != 0) game->input.OnChar(static_cast<uint32_t>(ch));
    }
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat comes as release + press pairs: only the real release counts.
    if (event->isAutoRepeat()) return;
    lastRelease = LastRelease{event->key(), static_cast<unsigned long>(event->timestamp()), true};
    if (GameWindow* game = theGameWindow) game->input.OnKeyUp(MapQtKey(event->key(), event->modifiers()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    OnCloseWindow();
    // Quitting is posted explicitly below because GameApp turns off Qt's own quit on the last
    // window closed.
    event->accept();
    // The main window's close ends the message loop.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void MainWindow::Activation(bool active) {
    if (GameWindow* game = theGameWindow) {
        if (game->flags.host == this) game->SetActive(active);
    }
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        Activation(isActiveWindow());
    } else if (event->type() == QEvent::WindowStateChange) {
        if (GameWindow* game = theGameWindow; game && game->flags.host == this) {
            if (isMinimized()) {
                game->OnMinimised();
            } else {
                game->OnRestored();
            }
        }
    }
    QMainWindow::changeEvent(event);
}
