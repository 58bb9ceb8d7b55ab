// The controls dialog (Option menu, "Controls..."): every game action bound
// to two keys and two pad controls, the three key layouts as presets, and
// the switch that puts the own controls in force.
#pragma once

#include <QCoreApplication>
#include <QDialog>

#include "input/Controls.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

class ControlsDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(ControlsDialog)

public:
    ControlsDialog(QWidget* parent, const Controls& controls);

    // The controls as the dialog holds them now.
    const Controls& Result() const { return controls_; }

    // Columns of the table: the two keys, then the two pad controls.
    static constexpr int COLUMNS = 2 * CONTROL_SLOTS;
    QPushButton* Cell(int action, int column) const;
    QPushButton* PresetButton(int n) const;
    QCheckBox* UseBox() const { return use_; }
    // The next key (a cell of a key column) or pad control (a pad column)
    // is bound to that cell: a click on a cell starts this too. Escape
    // leaves the cell as it was, Delete or Backspace empties it.
    void StartCapture(int action, int column);
    bool Capturing() const { return captureAction_ >= 0; }
    // Tests: one look at the pad while a pad cell waits (the timer's work).
    void PollPadOnce();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyPreset(int n);
    void BindKey(int key);
    void BindPad(const PadControl& control);
    void EndCapture();
    void ShowCells();

    Controls controls_;
    QCheckBox* use_;
    QLabel* prompt_;
    QPushButton* cells_[ACTION_COUNT][COLUMNS] = {};
    QPushButton* presets_[3] = {};
    QTimer* padTimer_;
    PadInput padRest_;
    int captureAction_ = -1;
    int captureColumn_ = 0;
    int captureTicks_ = 0;
};
