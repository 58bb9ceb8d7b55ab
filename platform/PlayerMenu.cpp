// The player's items of the Option menu: the window's size in window mode
// (and the size a new window opens at), the controls dialog and the hints.
#include <algorithm>

#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "gfx/DisplayBackend.h"
#include "gfx/FrameScale.h"
#include "platform/ControlsDialog.h"
#include "platform/MainWindow.h"

QMenu* MainWindow::AddWindowSizeMenu(QMenu* option) {
    QMenu* sizes = option->addMenu(tr("Window &Size"));
    for (int k = 1; k <= WINDOW_SCALE_MAX; ++k) {
        QString text = tr("%1x  (%2 x %3)").arg(k).arg(SCREEN_WIDTH * k).arg(SCREEN_HEIGHT * k);
        QAction* action = new QAction(text, this);
        action->setCheckable(true);
        action->setEnabled(windowed_);
        connect(action, &QAction::triggered, this, [this, k] { ChooseWindowScale(k); });
        sizeActions_[k - 1] = action;
        sizes->addAction(action);
        addAction(action);
    }
    sizes->setEnabled(windowed_);
    return sizes;
}

QAction* MainWindow::WindowSizeAction(int k) const {
    return k >= 1 && k <= WINDOW_SCALE_MAX ? sizeActions_[k - 1] : nullptr;
}

// A stored choice within 1..WINDOW_SCALE_MAX wins over the screen's size. Any other value counts
// as no choice, and the factor is worked out from the work area, the frame and the menu bar, or is
// 1 without a screen.
int MainWindow::WindowScaleToShow() const {
    int chosen = WindowSizeChoice.load();
    if (chosen >= 1 && chosen <= WINDOW_SCALE_MAX) return chosen;
    QScreen* s = screen();
    if (!s) return 1;
    const QRect work = s->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    return FittingWindowScale(work.width(), work.height(), frame.width(), frame.height(),
                              menuBar()->isVisible() ? menuBar()->height() : 0);
}

void MainWindow::SetWindowScale(int k) {
    if (!windowed_ || k < 1 || k > WINDOW_SCALE_MAX) return;
    // A maximized or full-screen window takes its size from the screen, so it returns to normal
    // before the resize.
    if (isMaximized() || isFullScreen()) showNormal();
    // The window's size includes the menu bar but not the frame, so the bar's height is added to
    // the picture's. A hidden bar may not be laid out yet, hence its size hint.
    const int bar = menuBar()->isVisible() ? menuBar()->height() : menuBar()->sizeHint().height();
    resize(SCREEN_WIDTH * k, SCREEN_HEIGHT * k + bar);
    // A larger window is moved back onto the work area where it fits.
    if (QScreen* s = screen()) {
        const QRect work = s->availableGeometry();
        const QSize frame = frameGeometry().size() - geometry().size();
        const QSize outer(SCREEN_WIDTH * k + frame.width(), SCREEN_HEIGHT * k + bar + frame.height());
        QPoint at = frameGeometry().topLeft();
        // QRect::right() is the last column inside, so right() + 1 is the edge. With a work area
        // of columns 0 to 1919 and an outer width of 1284 at x = 800, 2084 passes 1920 and x
        // becomes 636. A window wider than the work area starts at its left edge; y works alike.
        if (at.x() + outer.width() > work.right() + 1) at.setX(std::max(work.left(), work.right() + 1 - outer.width()));
        if (at.y() + outer.height() > work.bottom() + 1) at.setY(std::max(work.top(), work.bottom() + 1 - outer.height()));
        if (at != frameGeometry().topLeft()) move(at);
    }
    CheckWindowSize(k);
}

// A click toggles a checkable action, so choosing the current size again would clear its mark;
// setting every item restores it. Needs the actions AddWindowSizeMenu creates.
void MainWindow::CheckWindowSize(int k) {
    for (int i = 1; i <= WINDOW_SCALE_MAX; ++i) sizeActions_[i - 1]->setChecked(i == k);
}

void MainWindow::ChooseWindowScale(int k) {
    // Tested here as well as in SetWindowScale, so that a refused factor never reaches
    // WindowSizeChoice.
    if (!windowed_ || k < 1 || k > WINDOW_SCALE_MAX) return;
    WindowSizeChoice = k;
    SetWindowScale(k);
}

void MainWindow::AddPlayerItems(QMenu* option) {
    controlsAction_ = new QAction(tr("&Controls..."), this);
    connect(controlsAction_, &QAction::triggered, this, [this] { ShowControlsDialog(); });
    option->addAction(controlsAction_);
    addAction(controlsAction_);
    hintsAction_ = new QAction(tr("&Hints"), this);
    hintsAction_->setCheckable(true);
    hintsAction_->setChecked(HintsOn.load());
    connect(hintsAction_, &QAction::triggered, this, [this](bool on) {
        HintsOn = on;
        hintsAction_->setChecked(HintsOn.load());
    });
    option->addAction(hintsAction_);
    addAction(hintsAction_);
    QAction* quick = new QAction(tr("&Quick Retry"), this);
    quick->setCheckable(true);
    quick->setChecked(QuickRetryOn.load());
    connect(quick, &QAction::triggered, this, [](bool on) { QuickRetryOn = on; });
    option->addAction(quick);
    addAction(quick);
}

void MainWindow::ShowControlsDialog() {
    ControlsDialog dialog(this, CurrentControls());
    if (dialog.exec() != QDialog::Accepted) return;
    SetCurrentControls(dialog.Result());
    // Read after exec() returns, because the dialog's event loop may have run for long. Only a
    // game hosted by this window is refreshed.
    if (GameWindow* game = theGameWindow; game && game->flags.host == this) game->input.RefreshControls();
}
