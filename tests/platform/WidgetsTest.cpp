// Qt pieces on their own: the key map, the settings store, frame scaling and
// painting, the record-folder dialog and the single instance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <memory>
#include <vector>

#include "Fixture.h"
#include "base/Messages.h"
#include "input/Input.h"
#include "platform/Dialogs.h"
#include "platform/KeyMap.h"
#include "gfx/ChangedCells.h"
#include "platform/MainWindow.h"
#include "platform/QtSettingsStore.h"
#include "platform/SingleInstance.h"
#include "base/RecordFolder.h"

namespace {

// Drives the widgets and helpers directly, without the game around them. Tests that need a
// QApplication use the fixture, which makes a new one for each test and collects message texts in
// a list; the key map and the settings store are tested without one. No message loop runs, so a
// test hands a frame to the window, pumps events by hand and only then reads pixels back, from
// FrontImage or from a grab of the central widget. Colours are compared in their low 24 bits,
// since the images' top byte is not part of the picture.
int argc = 1;
char arg0[] = "widgets";
char* argv[] = {arg0, nullptr};

class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, which is
        // why both stand at namespace scope and not in this method.
        app = std::make_unique<QApplication>(argc, argv);
        // With the sink in place, message texts land in the list, in order, where a test can
        // compare them.
        SetMessageSink([this](int, const char* text) { messages.push_back(text); });
    }
    void TearDown() override {
        // The sink's lambda holds this, so it must go before the fixture does.
        SetMessageSink(nullptr);
        app.reset();
    }
    std::unique_ptr<QApplication> app;
    std::vector<std::string> messages;
};

// The keypad modifier decides between keys that share a Qt code: Key_0 gives '0' without it and
// KEY_KP_0 with it. Insert and Delete count only with the modifier, as the pad's 0 and decimal
// point; without it they map to KEY_NONE.
TEST(KeyMap, QtKeysToKeyCodes) {
    struct Case {
        int qt;
        Qt::KeyboardModifiers mods;
        int code;
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, KEY_LEFT},
        {Qt::Key_Down, Qt::KeypadModifier, KEY_DOWN},
        {Qt::Key_Z, Qt::ShiftModifier, 'Z'},  // Shift does not change the key
        {Qt::Key_X, Qt::NoModifier, 'X'},
        {Qt::Key_5, Qt::NoModifier, '5'},
        {Qt::Key_0, Qt::NoModifier, '0'},  // the main row's 0 is no button key
        {Qt::Key_Period, Qt::NoModifier, '.'},
        {Qt::Key_Comma, Qt::NoModifier, ','},
        {Qt::Key_Period, Qt::KeypadModifier, KEY_KP_DECIMAL},
        {Qt::Key_Delete, Qt::KeypadModifier, KEY_KP_DECIMAL},  // without Num Lock
        {Qt::Key_0, Qt::KeypadModifier, KEY_KP_0},
        {Qt::Key_Insert, Qt::KeypadModifier, KEY_KP_0},
        {Qt::Key_Return, Qt::NoModifier, KEY_RETURN},
        {Qt::Key_Enter, Qt::KeypadModifier, KEY_RETURN},
        {Qt::Key_Backspace, Qt::NoModifier, KEY_BACKSPACE},
        {Qt::Key_Escape, Qt::NoModifier, KEY_ESCAPE},
        {Qt::Key_F4, Qt::NoModifier, KEY_F4},
        {Qt::Key_F12, Qt::NoModifier, KEY_F12},
        {Qt::Key_Exclam, Qt::ShiftModifier, KEY_NONE},
        {Qt::Key_Delete, Qt::NoModifier, KEY_NONE},
        {Qt::Key_Insert, Qt::NoModifier, KEY_NONE},
        {Qt::Key_F5, Qt::NoModifier, KEY_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(MapQtKey(c.qt, c.mods), c.code) << std::hex << c.qt;
}

TEST(QtSettings, DefaultsCutAndRoundTrip) {
    {
        QSettings raw("Pelvan", "KAVROW");
        // Clearing also removes RECORD, so that the read below gets its empty default.
        raw.clear();
        raw.setValue("Mode", "not a number");
        raw.sync();
    }
    QtSettingsStore store;
    // The stored text does not convert to a number, so the caller's default comes back.
    EXPECT_EQ(store.ReadDword("Mode", 0x40), 0x40u);
    EXPECT_EQ(store.ReadString("RECORD", ""), "");
    // The top bit is set, so the value survives only if it is kept as an unsigned 32-bit number.
    store.WriteDword("Mode", 0xFFFF0041u);
    EXPECT_EQ(store.ReadDword("Mode", 0x40), 0xFFFF0041u);
    store.WriteString("RECORD", "/srv/records");
    // A second store object reads the path, which shows that it does not live in the first object
    // alone.
    EXPECT_EQ(QtSettingsStore().ReadString("RECORD", ""), "/srv/records");
    {
        QSettings raw("Pelvan", "KAVROW");
        raw.setValue("RECORD", QString(600, 'r'));
        raw.sync();
    }
    // The 600 characters written past the store are cut to 511 on reading.
    EXPECT_EQ(store.ReadString("RECORD", "").size(), 511u);
}

TEST_F(Widgets, FullScreenFramesScaleByWholeFactorsCentredOnBlack) {
    // The results match the smaller of width / 640 and height / 480, rounded down and at least 1:
    // 1920x1080 gives 3 and 2, so 2; 600x400 gives 0 and 0, so 1.
    EXPECT_EQ(MainWindow::ScaleFactor(1920, 1080), 2);
    EXPECT_EQ(MainWindow::ScaleFactor(1280, 960), 2);
    EXPECT_EQ(MainWindow::ScaleFactor(2560, 1440), 3);
    EXPECT_EQ(MainWindow::ScaleFactor(800, 600), 1);
    EXPECT_EQ(MainWindow::ScaleFactor(600, 400), 1);

    MainWindow window(false);
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();
    // The offsets used further down hold for exactly this size.
    ASSERT_EQ(window.centralWidget()->size(), QSize(1920, 1080));
    std::vector<uint32_t> frame(640 * 480);
    for (int y = 0; y < 480; ++y) {
        // y * 7 is at most 3353 and stays below bit 12, where x begins, so each pixel has its own
        // colour and a shifted or swapped coordinate shows.
        for (int x = 0; x < 640; ++x) frame[y * 640 + x] = static_cast<uint32_t>((x << 12) ^ (y * 7));
    }
    window.ShowFrame(frame.data());
    QCoreApplication::processEvents();
    QImage front = window.FrontImage();
    ASSERT_EQ(front.size(), QSize(1280, 960));
    EXPECT_EQ(window.FrontScale(), 2);
    // Checks the first and last pixel of each 2x2 block.
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {123, 321}}) {
        uint32_t want = frame[y * 640 + x] & 0xFFFFFF;
        EXPECT_EQ(front.pixel(2 * x, 2 * y) & 0xFFFFFF, want);
        EXPECT_EQ(front.pixel(2 * x + 1, 2 * y + 1) & 0xFFFFFF, want);
    }
    QImage shown = window.centralWidget()->grab().toImage();
    // The margins are (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60, so frame pixel (123, 321)
    // starts at (566, 702).
    EXPECT_EQ(shown.pixel(320 + 2 * 123, 60 + 2 * 321) & 0xFFFFFF, frame[321 * 640 + 123] & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(10, 10) & 0xFFFFFF, 0u);       // black around the picture
    EXPECT_EQ(shown.pixel(1910, 1070) & 0xFFFFFF, 0u);
}

TEST_F(Widgets, WindowModeShowsThePictureAtTheTopLeft) {
    MainWindow window(true);
    window.ShowForMode();
    QCoreApplication::processEvents();
    std::vector<uint32_t> frame(640 * 480, 0x123456);
    window.ShowFrame(frame.data());
    window.ShowFrame(frame.data());  // two frames before the GUI looks: one update
    QCoreApplication::processEvents();
    EXPECT_EQ(window.FrontImage().size(), QSize(640, 480));
    QImage shown = window.centralWidget()->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0x123456u);
    window.ShowBlack();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.FrontImage().pixel(5, 5) & 0xFFFFFF, 0u);
}

// The window reads a presented frame where it lies until it is released,
// applies the palette in full screen, and a present that changes nothing
// costs no repaint.
TEST_F(Widgets, PresentedFramesAreReadInPlaceAndUnchangedOnesNotRepainted) {
    MainWindow window(true);
    window.ShowForMode();
    QCoreApplication::processEvents();
    std::vector<uint32_t> frame(640 * 480, 0x102030);
    frame[5 * 640 + 7] = 0x405060;
    // One set marks everything as changed; the other stays as constructed and stands for a present
    // without changes.
    ChangedCells all, none;
    all.SetAll();
    window.PresentFrame(PresentedFrame{frame.data(), nullptr, &all});
    // The queued hand-over, then the repaint it asks for.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QImage shown = window.centralWidget()->grab().toImage();
    EXPECT_EQ(shown.pixel(7, 5) & 0xFFFFFF, 0x405060u);
    EXPECT_EQ(shown.pixel(8, 5) & 0xFFFFFF, 0x102030u);
    // Taken after the grab, which renders the widget itself.
    size_t painted = window.FramesPainted();
    for (int i = 0; i < 5; ++i) window.PresentFrame(PresentedFrame{frame.data(), nullptr, &none});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.FramesPainted(), painted);

    // Released: the window keeps the picture, whatever happens to the pixels.
    window.ReleaseFrame();
    std::fill(frame.begin(), frame.end(), 0u);
    EXPECT_EQ(window.FrontImage().pixel(7, 5) & 0xFFFFFF, 0x405060u);

    // Indices and a palette.
    uint32_t palette[256] = {};
    // The other entries are zero, so a wrong index would show as black.
    palette[3] = 0xA0B0C0;
    std::vector<uint32_t> indices(640 * 480, 3);
    window.PresentFrame(PresentedFrame{indices.data(), palette, &all});
    QCoreApplication::processEvents();
    EXPECT_EQ(window.centralWidget()->grab().toImage().pixel(100, 100) & 0xFFFFFF, 0xA0B0C0u);
    // The window is declared first and outlives the indices and the palette, so it must let go of
    // them before they are destroyed.
    window.ReleaseFrame();
}

TEST_F(Widgets, RecordFolderDialogDefaultAndOkChecks) {
    RecordFolderDialog dialog(nullptr, "");
    EXPECT_EQ(dialog.Edit()->text().toStdString(), DefaultRecordFolder());
    EXPECT_EQ(dialog.Edit()->maxLength(), 259);
    std::string base = MakeTempDir();
    ASSERT_TRUE(WriteFile(base + "/plain-file", ""));

    // Both refusals leave the dialog usable: each adds one message, and the next path is tried on
    // the same object.
    dialog.Edit()->setText("");
    dialog.accept();
    dialog.Edit()->setText(QString::fromStdString(base + "/plain-file"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);  // still open
    EXPECT_EQ(messages, (std::vector<std::string>{RECORD_FOLDER_EMPTY_MESSAGE, RECORD_FOLDER_UNUSABLE_MESSAGE}));
    EXPECT_EQ(dialog.Edit()->text().toStdString(), base + "/plain-file");  // the typed path stays

    // The folder does not exist yet: accepting creates it, and Path returns it without the
    // trailing slash.
    dialog.Edit()->setText(QString::fromStdString(base + "/records/"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Path(), base + "/records");
    EXPECT_TRUE(IsWritableDirectory(base + "/records"));
}

TEST_F(Widgets, SecondCopyRaisesTheFirst) {
    bool raised = false;
    // Must stay alive while the second copy starts, since that one finds it and has its callback
    // run.
    SingleInstance first([&] { raised = true; });
    EXPECT_FALSE(first.OtherCopyRaised());
    EXPECT_FALSE(first.OtherCopyRaised());  // a display switch asks again: still alone
    SingleInstance second([] {});
    EXPECT_TRUE(second.OtherCopyRaised());
    // Pumps events until the callback has run, for at most 100 rounds, so a raise that does not
    // arrive fails the test instead of hanging it.
    for (int i = 0; i < 100 && !raised; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(raised);
}

}  // namespace
