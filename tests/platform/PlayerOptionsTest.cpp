// The player's options on the Qt side: the window sizes and the scaled
// window, the controls dialog, and the Option menu's items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <memory>
#include <vector>

#include "base/Settings.h"
#include "input/Controls.h"
#include "platform/ControlsDialog.h"
#include "platform/MainWindow.h"

namespace {

int argc = 1;
char arg0[] = "player-options";
char* argv[] = {arg0, nullptr};

class PlayerOptions : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<QApplication>(argc, argv);
        WindowSizeChoice = 0;
        HintsOn = true;
        SetCurrentControls(PresetControls(0));
    }
    void TearDown() override {
        SetJoystickSource(nullptr);
        WindowSizeChoice = 0;
        HintsOn = true;
        SetCurrentControls(PresetControls(0));
        app.reset();
    }
    static std::vector<uint32_t> Pattern() {
        std::vector<uint32_t> frame(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) frame[y * 640 + x] = static_cast<uint32_t>((x << 12) ^ (y * 7) ^ 0x10101);
        return frame;
    }
    std::unique_ptr<QApplication> app;
};

// A pad whose raw state the test sets.
class ScriptedPad : public JoystickSource {
public:
    int Count() override { return 1; }
    bool Poll(int& x, int& y, bool& b1, bool& b2) override {
        x = y = 0;
        b1 = b2 = false;
        return true;
    }
    bool PollPad(PadInput& p) override {
        p = pad;
        return true;
    }
    PadInput pad;
};

void Press(QWidget* target, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods);
    QApplication::sendEvent(target, &release);
}

}  // namespace

// A freely resized window shows the picture at the largest whole factor,
// centred between black bars, with every pixel a crisp copy.
TEST_F(PlayerOptions, AResizedWindowScalesThePictureByWholeFactorsCentred) {
    MainWindow window(true);
    window.ShowForMode();
    QCoreApplication::processEvents();
    const int bar = window.menuBar()->height();
    window.resize(1500, 1100 + bar);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.centralWidget()->size(), QSize(1500, 1100));
    std::vector<uint32_t> frame = Pattern();
    window.ShowFrame(frame.data());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.FrontScale(), 2);
    QImage shown = window.centralWidget()->grab().toImage();
    const int left = (1500 - 1280) / 2, top = (1100 - 960) / 2;
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {123, 321}}) {
        uint32_t want = frame[y * 640 + x] & 0xFFFFFF;
        EXPECT_EQ(shown.pixel(left + 2 * x, top + 2 * y) & 0xFFFFFF, want);
        EXPECT_EQ(shown.pixel(left + 2 * x + 1, top + 2 * y + 1) & 0xFFFFFF, want);
    }
    for (auto [x, y] : {std::pair{left - 1, 500}, {left + 1280, 500}, {700, top - 1}, {700, top + 960}, {0, 0}})
        EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;

    // Back to 640x480: the picture as it is, at the top-left.
    window.resize(640, 480 + bar);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.FrontScale(), 1);
    shown = window.centralWidget()->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, frame[0] & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(639, 479) & 0xFFFFFF, frame[479 * 640 + 639] & 0xFFFFFF);
}

// "Window Size" sets the client area to the picture at 1x-4x, checks its
// item alone, and is remembered for the next window; the next window opens
// at the size chosen.
TEST_F(PlayerOptions, WindowSizeItemsSizeTheClientAreaAndAreRemembered) {
    {
        MainWindow window(true);
        window.ShowForMode();
        QCoreApplication::processEvents();
        ASSERT_NE(window.WindowSizeAction(3), nullptr);
        EXPECT_EQ(window.WindowSizeAction(0), nullptr);
        EXPECT_EQ(window.WindowSizeAction(5), nullptr);
        window.WindowSizeAction(3)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.centralWidget()->size(), QSize(1920, 1440));
        EXPECT_EQ(WindowSizeChoice.load(), 3);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(window.WindowSizeAction(k)->isChecked(), k == 3) << k;
        window.WindowSizeAction(3)->trigger();  // the checked one again: stays checked
        EXPECT_TRUE(window.WindowSizeAction(3)->isChecked());
        window.WindowSizeAction(1)->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.centralWidget()->size(), QSize(640, 480));
        WindowSizeChoice = 2;
    }
    MainWindow next(true);
    next.ShowForMode();
    QCoreApplication::processEvents();
    EXPECT_EQ(next.centralWidget()->size(), QSize(1280, 960));
    EXPECT_TRUE(next.WindowSizeAction(2)->isChecked());

    // Full screen has no window sizes: the items are greyed and choosing one changes nothing.
    WindowSizeChoice = 0;
    MainWindow full(false);
    full.ChooseWindowScale(3);
    EXPECT_EQ(WindowSizeChoice.load(), 0);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(full.WindowSizeAction(k)->isEnabled()) << k;
}

// The dialog binds the next key pressed on a cell, takes a key from the
// action that had it, refuses keys with their own use, binds a pad button
// pressed after the cell was clicked, and the presets put a layout back.
TEST_F(PlayerOptions, TheControlsDialogBindsKeysAndPadControlsAndAppliesPresets) {
    ScriptedPad pad;
    pad.pad.axisCount = 2;
    pad.pad.buttonCount = 4;
    pad.pad.buttons[2] = true;  // held before the cell waits: no choice
    SetJoystickSource(&pad);
    ControlsDialog dialog(nullptr, PresetControls(0));
    dialog.show();
    QCoreApplication::processEvents();

    dialog.UseBox()->setChecked(true);
    dialog.Cell(ACTION_RETRY, 0)->click();
    ASSERT_TRUE(dialog.Capturing());
    Press(dialog.Cell(ACTION_RETRY, 0), Qt::Key_Return);  // Return keeps its own use
    EXPECT_TRUE(dialog.Capturing());
    Press(dialog.Cell(ACTION_RETRY, 0), Qt::Key_Z);  // NORMAL's button 1
    EXPECT_FALSE(dialog.Capturing());
    EXPECT_EQ(dialog.Result().keys[ACTION_RETRY][0], 'Z');
    EXPECT_EQ(dialog.Result().keys[ACTION_BUTTON1][0], KEY_NONE);
    EXPECT_EQ(dialog.Cell(ACTION_RETRY, 0)->text(), "Z");

    dialog.Cell(ACTION_LEFT, 1)->click();
    Press(dialog.Cell(ACTION_LEFT, 1), Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(dialog.Result().keys[ACTION_LEFT][1], KEY_KP_1 + 3);
    EXPECT_EQ(dialog.Cell(ACTION_LEFT, 1)->text(), "Num 4");
    dialog.Cell(ACTION_LEFT, 1)->click();
    Press(dialog.Cell(ACTION_LEFT, 1), Qt::Key_Escape);  // leaves it as it was
    EXPECT_EQ(dialog.Result().keys[ACTION_LEFT][1], KEY_KP_1 + 3);
    dialog.Cell(ACTION_LEFT, 1)->click();
    Press(dialog.Cell(ACTION_LEFT, 1), Qt::Key_Delete);  // empties it
    EXPECT_EQ(dialog.Result().keys[ACTION_LEFT][1], KEY_NONE);

    dialog.Cell(ACTION_PAUSE, ControlsDialog::COLUMNS - 1)->click();
    dialog.PollPadOnce();
    EXPECT_TRUE(dialog.Capturing());
    pad.pad.buttons[3] = true;
    dialog.PollPadOnce();
    EXPECT_FALSE(dialog.Capturing());
    EXPECT_EQ(dialog.Result().pad[ACTION_PAUSE][1], (PadControl{PAD_BUTTON, 3}));

    dialog.PresetButton(1)->click();
    Controls want = PresetControls(1);
    want.on = true;  // a preset leaves the switch as it is
    EXPECT_EQ(dialog.Result(), want);
    EXPECT_EQ(dialog.PresetButton(3), nullptr);
}
