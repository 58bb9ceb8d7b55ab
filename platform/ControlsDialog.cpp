/*
 * Edits a copy of the player's controls in a table of buttons, one row per action. A click starts
 * a capture on one cell: a key cell is then served by the event filter, a pad cell by a polling
 * timer, and the choice goes through BindKey or BindPad, which store it and end the capture. The
 * waiting cell is held in captureAction_ and captureColumn_, and a negative captureAction_ means
 * nothing waits. ShowCells redraws the table from controls_ after a capture or a preset, and
 * Result gives the edited copy.
 */
#include "platform/ControlsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/KeyMap.h"

namespace {

constexpr int PAD_POLL_MS = 30;
// Integer division: 5000 / 30 gives 166 looks, so the wait is just under 5 s.
constexpr int PAD_WAIT_TICKS = 5000 / PAD_POLL_MS;  // a pad cell waits 5 s
// The key layouts' names, as the SETTING screen shows them.
const char* const PRESET_NAMES[3] = {QT_TRANSLATE_NOOP("ControlsDialog", "NORMAL"), QT_TRANSLATE_NOOP("ControlsDialog", "REV1"),
                                     QT_TRANSLATE_NOOP("ControlsDialog", "REV2")};

bool PadPoll(PadInput& pad) {
    JoystickSource* js = CurrentJoystickSource();
    return js && js->PollPad(pad);
}

// A pad control's name in the player's language, "" for none.
QString PadText(const PadControl& c) {
    switch (c.kind) {
    case PAD_BUTTON: return ControlsDialog::tr("Button %1").arg(c.index);
    case PAD_AXIS_MINUS: return ControlsDialog::tr("Axis %1 -").arg(c.index);
    case PAD_AXIS_PLUS: return ControlsDialog::tr("Axis %1 +").arg(c.index);
    default: return QString();
    }
}

}  // namespace

ControlsDialog::ControlsDialog(QWidget* parent, const Controls& controls)
    : QDialog(parent), controls_(controls), use_(new QCheckBox(tr("Use these controls"), this)),
      prompt_(new QLabel(this)), padTimer_(new QTimer(this)) {
    setWindowTitle(tr("Controls"));
    setModal(true);
    use_->setChecked(controls_.on);
    use_->setToolTip(tr("Off: the Key Config layouts and the fixed joystick mapping"));
    connect(use_, &QCheckBox::toggled, this, [this](bool on) { controls_.on = on; });

    QGridLayout* grid = new QGridLayout;
    const QString headings[1 + COLUMNS] = {tr("Action"), tr("Key"), tr("Key"), tr("Pad"), tr("Pad")};
    for (int c = 0; c <= COLUMNS; ++c)
        grid->addWidget(new QLabel(QString("<b>%1</b>").arg(headings[c].toHtmlEscaped()), this), 0, c);
    for (int a = 0; a < ACTION_COUNT; ++a) {
        QString label = tr(ActionLabel(a));
        grid->addWidget(new QLabel(label, this), a + 1, 0);
        for (int c = 0; c < COLUMNS; ++c) {
            QPushButton* cell = new QPushButton(this);
            cell->setMinimumWidth(110);
            // Push buttons in a dialog are auto-default, so without this Return on a focused cell
            // would click it again instead of pressing OK.
            cell->setAutoDefault(false);
            // The waiting cell has the focus, so its key presses pass through eventFilter before
            // the button itself can act on them.
            cell->installEventFilter(this);
            connect(cell, &QPushButton::clicked, this, [this, a, c] { StartCapture(a, c); });
            cells_[a][c] = cell;
            grid->addWidget(cell, a + 1, c + 1);
        }
    }

    QHBoxLayout* presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel(tr("Presets:"), this));
    for (int n = 0; n < 3; ++n) {
        presets_[n] = new QPushButton(tr(PRESET_NAMES[n]), this);
        presets_[n]->setAutoDefault(false);
        connect(presets_[n], &QPushButton::clicked, this, [this, n] { ApplyPreset(n); });
        presetRow->addWidget(presets_[n]);
    }
    presetRow->addStretch(1);

    QDialogButtonBox* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    prompt_->setText(tr("Click a cell, then press a key or a pad button, or move a stick."));
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(use_);
    layout->addLayout(grid);
    layout->addLayout(presetRow);
    layout->addWidget(prompt_);
    layout->addWidget(box);

    connect(padTimer_, &QTimer::timeout, this, [this] { PollPadOnce(); });
    ShowCells();
}

QPushButton* ControlsDialog::Cell(int action, int column) const {
    if (action < 0 || action >= ACTION_COUNT || column < 0 || column >= COLUMNS) return nullptr;
    return cells_[action][column];
}

QPushButton* ControlsDialog::PresetButton(int n) const { return n >= 0 && n < 3 ? presets_[n] : nullptr; }

void ControlsDialog::ApplyPreset(int n) {
    // Drops a waiting capture first, so that a later key or pad press cannot overwrite a cell of
    // the preset.
    EndCapture();
    // The preset replaces the whole Controls value, its switch included; the player's own choice
    // in the check box is carried over so that box and value agree.
    bool on = controls_.on;
    controls_ = PresetControls(n);
    controls_.on = on;
    ShowCells();
}

void ControlsDialog::ShowCells() {
    for (int a = 0; a < ACTION_COUNT; ++a) {
        // Slot s of the keys is column s and slot s of the pad is column CONTROL_SLOTS + s: with
        // two slots, pad slot 1 is column 3.
        for (int s = 0; s < CONTROL_SLOTS; ++s) {
            const char* key = KeyLabel(controls_.keys[a][s]);
            cells_[a][s]->setText(*key ? QString::fromUtf8(key) : QString("-"));
            const QString pad = PadText(controls_.pad[a][s]);
            cells_[a][CONTROL_SLOTS + s]->setText(pad.isEmpty() ? QString("-") : pad);
        }
    }
    // Comes after the loop because the prompt must replace the binding's text that the loop has
    // just put in the waiting cell.
    if (Capturing()) {
        cells_[captureAction_][captureColumn_]->setText(captureColumn_ < CONTROL_SLOTS ? tr("press a key...") : tr("use the pad..."));
    }
}

void ControlsDialog::StartCapture(int action, int column) {
    if (action < 0 || action >= ACTION_COUNT || column < 0 || column >= COLUMNS) return;
    // A capture still waiting on another cell is given up, its binding unchanged, and its pad
    // timer is stopped before the new one may start.
    EndCapture();
    captureAction_ = action;
    captureColumn_ = column;
    captureTicks_ = 0;
    if (column >= CONTROL_SLOTS) {
        // What the pad shows now is its rest: a trigger held or resting at
        // one end is no choice.
        padRest_ = PadInput{};
        // The result may be ignored: padRest_ was reset just before, so the rest of an earlier
        // capture is not used when there is no joystick source.
        PadPoll(padRest_);
        padTimer_->start(PAD_POLL_MS);
    }
    // Key presses go to the focused widget; without the focus here a capture started by a direct
    // call would not see them.
    cells_[action][column]->setFocus();
    ShowCells();
}

void ControlsDialog::EndCapture() {
    // Also called for key captures and when nothing waits; stopping an idle timer does nothing.
    padTimer_->stop();
    captureAction_ = -1;
    ShowCells();
}

void ControlsDialog::BindKey(int key) {
    if (!Capturing() || captureColumn_ >= CONTROL_SLOTS) return;
    // One key, one action: it leaves whatever had it before.
    if (key != KEY_NONE) {
        // Clears every slot of every action, the waiting one included, before the store below.
        // Pressing the key a cell already has therefore leaves it there, and a key held by the
        // action's other slot moves over.
        for (auto& row : controls_.keys)
            for (int& k : row)
                if (k == key) k = KEY_NONE;
    }
    controls_.keys[captureAction_][captureColumn_] = key;
    EndCapture();
}

void ControlsDialog::BindPad(const PadControl& control) {
    if (!Capturing() || captureColumn_ < CONTROL_SLOTS) return;
    // An empty control is only stored: many cells may be empty at once, so it is not looked for
    // elsewhere.
    if (control.kind != PAD_NONE) {
        for (auto& row : controls_.pad)
            for (PadControl& p : row)
                if (p == control) p = PadControl{};
    }
    controls_.pad[captureAction_][captureColumn_ - CONTROL_SLOTS] = control;
    EndCapture();
}

void ControlsDialog::PollPadOnce() {
    if (!Capturing() || captureColumn_ < CONTROL_SLOTS) return;
    PadInput pad;
    PadControl control;
    // A control counts only when judged against padRest_, the state taken as the capture began. A
    // failed poll is treated like an idle pad and uses up a tick.
    if (PadPoll(pad) && FirstActivePadControl(pad, padRest_, control)) {
        BindPad(control);
        return;
    }
    // On the 166th look without a choice the capture ends and the cell shows its old binding
    // again.
    if (++captureTicks_ >= PAD_WAIT_TICKS) EndCapture();
}

bool ControlsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (Capturing() && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt sends ShortcutOverride ahead of the key press; accepting it makes the key arrive as
        // an ordinary KeyPress, which the lines below handle.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // every key goes to the cell, none to a shortcut
            return true;
        }
        // Repeats of a key held since before the capture are swallowed, so only a fresh press can
        // bind.
        if (key->isAutoRepeat()) return true;
        // Handled here, Escape ends only the capture; reaching the dialog, it would close it and
        // drop every change.
        if (key->key() == Qt::Key_Escape) {
            EndCapture();
        } else if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            if (captureColumn_ < CONTROL_SLOTS)
                BindKey(KEY_NONE);
            else
                BindPad(PadControl{});
        } else if (captureColumn_ < CONTROL_SLOTS) {
            // Only key cells map the press. In a pad cell any other key is swallowed without
            // effect and the capture goes on.
            int code = MapQtKey(key->key(), key->modifiers());
            if (BindableKey(code)) {
                BindKey(code);
            } else {
                // The capture stays open after a refused key, so the next press is tried for the
                // same cell.
                prompt_->setText(tr("That key keeps its own use: choose another (Escape: leave as it was)."));
            }
        }
        // The press stops here, so Space does not click the cell and Return does not press OK
        // while a capture waits.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
