// Start-up, the display switch and the ways out, with the test thread as the
// window thread and headless displays.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "AppHarness.h"
#include "Fixture.h"
#include "app/GameWindow.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "course/CourseModel.h"
#include "base/RecordFolder.h"

namespace {

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        ASSERT_FALSE(dir.empty());
        SettingsWord = MODE_DEFAULT;
    }
    void TearDown() override {
        if (platform) ExitInstance();
    }
    TestPlatform& MakePlatform(const FixtureOptions& options = {}) {
        EXPECT_TRUE(WriteFixtureDataSet(dir, options));
        platform = std::make_unique<TestPlatform>(dir);
        return *platform;
    }
    // Started and at the main menu.
    void StartToMenu() {
        ASSERT_TRUE(InitInstance(*platform));
        ASSERT_NE(theGameWindow, nullptr);
        ASSERT_TRUE(platform->WaitFrames(5));
    }
    uint32_t PixelOfLastFrame(int x, int y) {
        std::vector<uint32_t> frame = platform->Display()->LastFrame();
        return frame.empty() ? 0xDEADBEEF : frame[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF;
    }

    std::string dir;
    std::unique_ptr<TestPlatform> platform;
};

TEST_F(Startup, FreshSettingsStartInAWindowAndStoreModeAtExit) {
    TestPlatform& p = MakePlatform();
    StartToMenu();
    EXPECT_TRUE(theGameWindow->flags.Windowed);
    EXPECT_EQ(GraphicsAlive.load(), 1);
    EXPECT_EQ(p.Host()->keyMenuChecked.load(), 0);
    EXPECT_EQ(recordDir, dir);
    EXPECT_TRUE(FileExists(dir + "/RECORD.DAT"));  // made from the template
    EXPECT_EQ(CourseTable.courseCount, 3);
    // The main menu's logo comes from slot 0 (the fixture's red picture).
    EXPECT_EQ(PixelOfLastFrame(200, 90), 0xFF0000u);

    theGameWindow->input.OnKeyDown(KEY_F12);
    EXPECT_TRUE(p.quitPosted.load());
    ExitInstance();
    ASSERT_TRUE(p.store.Has("Mode"));
    EXPECT_EQ(p.store.dwords["Mode"], 0x40u | 0x10000u | 0x20000u);
    EXPECT_EQ(theGameWindow, nullptr);
    platform.reset();
}

TEST_F(Startup, StoredFullScreenAndNoWaitStillStartInAWindowWithNormalGraphics) {
    TestPlatform& p = MakePlatform();
    // XG music, REV1 keys, NO-WAIT, SPEED; CD-audio bits; full screen; bit 17.
    p.store.dwords["Mode"] = 0x00020396;
    StartToMenu();
    ASSERT_EQ(p.hosts.size(), 1u);
    EXPECT_TRUE(p.hosts[0]->windowed);
    EXPECT_EQ(SettingsWord.load(), 0x00030086u);
    EXPECT_EQ(GraphicConfig(), GRAPHIC_NORMAL);
    EXPECT_EQ(MusicType(), MUSIC_XG);
    EXPECT_EQ(CarTune(), TUNE_SPEED);
}

TEST_F(Startup, MissingCourseDataEndsWithItsMessageAndNoWindowButStoresMode) {
    platform = std::make_unique<TestPlatform>(dir);  // an empty program folder
    platform->store.dwords["Mode"] = 0x41;
    MessageLog log;
    EXPECT_FALSE(InitInstance(*platform));
    // The road mask's own message does not stop start-up; the loader's does.
    EXPECT_EQ(log.Ids(), (std::vector<int>{IDS_MASK_MISSING, IDS_RECORD_TEMPLATE_MISSING}));
    EXPECT_TRUE(platform->hosts.empty());
    EXPECT_EQ(theGameWindow, nullptr);
    ExitInstance();
    EXPECT_EQ(platform->store.dwords["Mode"], 0x10041u);
    platform.reset();
}

TEST_F(Startup, SecondCopyEndsQuietlyAfterLoading) {
    TestPlatform& p = MakePlatform();
    p.otherInstance = true;
    MessageLog log;
    EXPECT_TRUE(InitInstance(p));
    EXPECT_TRUE(p.quitPosted.load());
    EXPECT_TRUE(p.hosts.empty());
    EXPECT_TRUE(log.Ids().empty());
}

// The exit status that ExitInstance gives the program: 1 after a start-up
// that ended with its fatal message, 0 after any other way out.
struct ExitStatusCase {
    const char* name;
    bool dataSet;      // the fixture data set is written
    bool bitmaps;      // with its start-up bitmaps
    bool otherCopy;    // another copy runs
    bool f12AtMenu;    // F12 once the main menu shows
    bool initResult;
    int status;
};

class ExitStatus : public ::testing::TestWithParam<ExitStatusCase> {};

TEST_P(ExitStatus, IsOneOnlyAfterAFatalStartupMessage) {
    const ExitStatusCase& c = GetParam();
    SettingsWord = MODE_DEFAULT;
    std::string dir = MakeTempDir();
    FixtureOptions options;
    options.bitmaps = c.bitmaps;
    if (c.dataSet) {
        ASSERT_TRUE(WriteFixtureDataSet(dir, options));
    }
    TestPlatform p(dir);
    p.otherInstance = c.otherCopy;
    MessageLog log;
    ASSERT_EQ(InitInstance(p), c.initResult);
    if (c.f12AtMenu) {
        ASSERT_TRUE(p.WaitFrames(5));
        theGameWindow->input.OnKeyDown(KEY_F12);
    }
    if (c.dataSet && !c.bitmaps) {
        // The game thread shows its message and asks for the quit.
        EXPECT_TRUE(p.PumpUntil([&] { return GraphicsAlive.load() == 0; }));
        EXPECT_FALSE(log.Texts().empty());
    }
    EXPECT_EQ(ExitInstance(), c.status);
    EXPECT_EQ(ExitInstance(), c.status);  // a second call tells the same
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ExitStatus,
    ::testing::Values(ExitStatusCase{"CourseDataMissing", false, false, false, false, false, 1},
                      ExitStatusCase{"BitmapsMissing", true, false, false, false, true, 1},
                      ExitStatusCase{"SecondCopyEndsQuietly", true, true, true, false, true, 0},
                      ExitStatusCase{"F12AtTheMainMenu", true, true, false, true, true, 0}),
    [](const ::testing::TestParamInfo<ExitStatusCase>& info) { return std::string(info.param.name); });

// The marker file of a read-only program folder and the stored "RECORD".
struct MarkerCase {
    const char* name;
    bool marker;
    bool cddalist;
    const char* storedRecord;  // "" none, "good" an existing folder, "gone" a deleted one
    bool dialogOk;
    // expected
    int dialogShown;
    const char* recordDirIs;  // "program", "good", "chosen", "gone"
    bool recordWritten;
    bool fullScreenXg;
};

class MarkerFile : public Startup, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerFile, DecidesTheRecordFolderAndTheDialog) {
    const MarkerCase& c = GetParam();
    TestPlatform& p = MakePlatform();
    if (c.marker) {
        ASSERT_TRUE(WriteFile(dir + "/kvrw_cd.def", ""));
    }
    if (c.cddalist) {
        ASSERT_TRUE(WriteFile(dir + "/cddalist.def", ""));
    }
    std::string good = MakeTempDir();
    std::string gone = MakeTempDir();
    rmdir(gone.c_str());
    std::string chosen = MakeTempDir();
    if (std::string(c.storedRecord) == "good") p.store.strings["RECORD"] = good;
    if (std::string(c.storedRecord) == "gone") p.store.strings["RECORD"] = gone;
    p.recordDialogOk = c.dialogOk;
    p.recordDialogAnswer = chosen;
    p.store.dwords["Mode"] = 0x49;  // GS music, REV2 keys... kept fields

    MessageLog log;
    InitInstance(p);
    EXPECT_EQ(p.recordDialogShown, c.dialogShown);
    if (std::string(c.recordDirIs) == "temporary") {
        EXPECT_TRUE(IsWritableDirectory(recordDir));
        EXPECT_NE(recordDir.find("/kavro-records-"), std::string::npos);
        EXPECT_TRUE(FileExists(recordDir + "/RECORD.DAT"));
        EXPECT_FALSE(p.store.Has("RECORD"));
        EXPECT_FALSE(p.hosts.empty());
        return;
    }
    std::string expectDir = std::string(c.recordDirIs) == "program" ? dir
                            : std::string(c.recordDirIs) == "good"  ? good
                            : std::string(c.recordDirIs) == "gone"  ? gone
                                                                    : chosen;
    EXPECT_EQ(recordDir, expectDir);
    if (std::string(c.storedRecord) == "gone") {
        EXPECT_EQ(p.recordDialogPrefill, gone);
    }
    EXPECT_EQ(p.store.strings.count("RECORD") && p.store.strings["RECORD"] == chosen, c.recordWritten);
    if (c.fullScreenXg) {
        ASSERT_FALSE(p.hosts.empty());
        EXPECT_FALSE(p.hosts[0]->windowed);
        EXPECT_EQ(MusicType(), MUSIC_XG);
        EXPECT_EQ(KeyConfig(), KEYS_REV2);
        EXPECT_EQ(CarTune(), TUNE_SEMI_DR);
        EXPECT_EQ(WindowMode(), 0);
    } else if (!p.hosts.empty()) {
        EXPECT_TRUE(p.hosts[0]->windowed);
        EXPECT_EQ(MusicType(), MUSIC_GS);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MarkerFile,
    ::testing::Values(
        // No marker: RECORD is neither read nor written, records stay here.
        MarkerCase{"NoMarker", false, true, "good", true, 0, "program", false, false},
        // A valid stored folder: no dialog, and no "cddalist.def" rule.
        MarkerCase{"StoredFolder", true, true, "good", true, 0, "good", false, false},
        // Nothing stored: the dialog; OK stores the choice.
        MarkerCase{"DialogOk", true, false, "", true, 1, "chosen", true, false},
        // With "cddalist.def" the start after the dialog is full screen, XG.
        MarkerCase{"DialogAndCddalist", true, true, "", true, 1, "chosen", true, true},
        // A deleted folder: the dialog again, pre-filled; Cancel keeps it.
        MarkerCase{"DeletedFolderCancel", true, false, "gone", false, 1, "gone", false, false},
        // Cancel with no folder at all: a private temporary folder, not stored.
        MarkerCase{"EmptyCancel", true, false, "", false, 1, "temporary", false, false}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) { return info.param.name; });

TEST_F(Startup, AllTenCoursesClearedAddTheBonusCourses) {
    FixtureOptions options;
    options.courses = 10;
    options.totalsEverywhere = true;
    options.bonusMember = true;
    TestPlatform& p = MakePlatform(options);
    EXPECT_TRUE(InitInstance(p));
    EXPECT_EQ(CourseTable.courseCount, 12);
}

TEST_F(Startup, F4TwiceComesBackToAWindowAtTheMainMenu) {
    TestPlatform& p = MakePlatform();
    StartToMenu();
    GameWindow* first = theGameWindow;
    first->input.OnKeyDown(KEY_F4);
    first->input.OnKeyUp(KEY_F4);
    ASSERT_TRUE(p.PumpUntil([&] { return p.hosts.size() == 2; }));
    EXPECT_TRUE(p.hosts[0]->destroyed.load());
    EXPECT_FALSE(theGameWindow->flags.Windowed);
    EXPECT_EQ(WindowMode(), 0);
    ASSERT_TRUE(p.WaitFrames(5));
    EXPECT_EQ(PixelOfLastFrame(200, 90), 0xFF0000u);  // through the palette now

    theGameWindow->input.OnKeyDown(KEY_F4);
    theGameWindow->input.OnKeyUp(KEY_F4);
    ASSERT_TRUE(p.PumpUntil([&] { return p.hosts.size() == 3; }));
    EXPECT_TRUE(theGameWindow->flags.Windowed);
    EXPECT_EQ(WindowMode(), 1);
    EXPECT_EQ(p.windowsClosed, 2);
    ASSERT_TRUE(p.WaitFrames(5));
    EXPECT_EQ(PixelOfLastFrame(200, 90), 0xFF0000u);
    // The earlier displays show nothing more: their game threads are gone.
    size_t shown = p.displays[1]->FrameCount();
    p.WaitFrames(3);
    EXPECT_EQ(p.displays[1]->FrameCount(), shown);
}

TEST_F(Startup, DisplayCommandsThatDoNotFitTheModeDoNothing) {
    TestPlatform& p = MakePlatform();
    StartToMenu();
    EXPECT_FALSE(HandleCommand(ID_WINDOW_MODE));
    EXPECT_EQ(p.hosts.size(), 1u);
    EXPECT_TRUE(HandleCommand(ID_ABOUT));
    EXPECT_EQ(p.aboutShown, 1);
    EXPECT_FALSE(HandleCommand(ID_KEYS_REVERSE2));
    EXPECT_EQ(KeyConfig(), KEYS_REV2);
    EXPECT_EQ(p.Host()->keyMenuChecked.load(), 2);
}

TEST_F(Startup, FullScreenWhileInFullScreenDoesNothing) {
    TestPlatform& p = MakePlatform();
    StartToMenu();
    theGameWindow->input.OnKeyDown(KEY_F4);
    theGameWindow->input.OnKeyUp(KEY_F4);
    ASSERT_TRUE(p.PumpUntil([&] { return p.hosts.size() == 2; }));
    ASSERT_FALSE(theGameWindow->flags.Windowed);
    EXPECT_FALSE(HandleCommand(ID_FULL_SCREEN));  // the switch would happen inside the call
    EXPECT_EQ(p.hosts.size(), 2u);
    EXPECT_FALSE(p.hosts[1]->destroyed.load());
}

TEST_F(Startup, SettingAppliesItsCopyWithMenuChangesWhenLeft) {
    TestPlatform& p = MakePlatform();
    StartToMenu();
    p.Tap(KEY_DOWN);
    p.Tap(KEY_DOWN);
    p.Tap(KEY_RETURN);  // SETTING
    ASSERT_TRUE(p.WaitFrames(3));
    p.Tap(KEY_DOWN);
    p.Tap(KEY_RIGHT);  // MUSIC OPTION: GM -> GS, on the copy only
    EXPECT_EQ(MusicType(), MUSIC_GM);
    HandleCommand(ID_KEYS_REVERSE2);  // from the menu bar meanwhile
    p.Tap(KEY_ESCAPE);                // leaves like MAIN MENU
    ASSERT_TRUE(p.PumpUntil([] { return MusicType() == MUSIC_GS; }, 3000));
    EXPECT_EQ(KeyConfig(), KEYS_REV2);
    EXPECT_EQ(CarTune(), TUNE_SEMI_DR);
    ASSERT_TRUE(p.WaitFrames(3));
    EXPECT_EQ(p.Host()->keyMenuChecked.load(), 2);
    EXPECT_EQ(PixelOfLastFrame(200, 90), 0xFF0000u);  // back at the main menu
}

TEST_F(Startup, ClosingWhileSettingWaitsForAKeyReleaseEndsTheThreadInThatWait) {
    TestPlatform& p = MakePlatform();
    StartToMenu();
    p.Tap(KEY_DOWN);
    p.Tap(KEY_DOWN);
    p.Tap(KEY_RETURN);
    ASSERT_TRUE(p.WaitFrames(3));
    // SETTING shows the same picture frame after frame until a key moves
    // its cursor; the frame with the cursor moved is the last before the wait.
    std::vector<uint32_t> still;
    size_t seen = 0;
    int same = 0;
    ASSERT_TRUE(p.PumpUntil([&] {
        size_t count = p.Display()->FrameCount();
        if (count == seen) return false;
        std::vector<uint32_t> last = p.Display()->LastFrame();
        same = last == still ? same + 1 : 0;
        seen = count;
        still = std::move(last);
        return same >= 2;
    }, 30000));
    theGameWindow->input.OnKeyDown(KEY_DOWN);  // held: SETTING waits for its release
    ASSERT_TRUE(p.PumpUntil([&] { return p.Display()->LastFrame() != still; }, 30000));
    size_t shown = p.Display()->FrameCount();
    p.PumpUntil([] { return false; }, 100);
    EXPECT_EQ(p.Display()->FrameCount(), shown);  // no frames while it waits
    auto start = std::chrono::steady_clock::now();
    OnCloseWindow();
    // A thread left in the wait would hold Teardown until the key is let go; the bound only
    // tells that apart from a loaded machine's scheduling delay.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
    EXPECT_EQ(GraphicsAlive.load(), 0);
    theGameWindow->input.OnKeyUp(KEY_DOWN);
}

// QUIT, F12, the close box and "Quit Game" end the program the same way.
enum class WayOut { Quit, F12, CloseBox, QuitGame };

class Ending : public Startup, public ::testing::WithParamInterface<WayOut> {};

TEST_P(Ending, EndsTheGameThreadAndStoresMode) {
    TestPlatform& p = MakePlatform();
    StartToMenu();
    HeadlessDisplay* display = p.Display();
    switch (GetParam()) {
    case WayOut::Quit:
        p.Tap(KEY_UP);  // from TIME ATTACK up to QUIT
        p.Tap(KEY_RETURN);
        break;
    case WayOut::F12:
        theGameWindow->input.OnKeyDown(KEY_F12);
        break;
    case WayOut::CloseBox:
        p.Post([&p] {
            OnCloseWindow();
            p.quitPosted = true;
        });
        break;
    case WayOut::QuitGame:
        HandleCommand(ID_QUIT_GAME);
        break;
    }
    ASSERT_TRUE(p.PumpUntil([&] { return p.quitPosted.load(); }));
    EXPECT_EQ(GraphicsAlive.load(), 0);
    EXPECT_TRUE(p.Host()->destroyed.load());
    size_t shown = display->FrameCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(display->FrameCount(), shown);
    // WaitMs after Teardown returns at once: on a test clock it does not
    // move the time on.
    TestClock clock(1000);
    SetTickSource(&clock);
    theGameWindow->WaitMs(500);
    EXPECT_EQ(clock.Now(), 1000u);
    SetTickSource(nullptr);
    ExitInstance();
    EXPECT_EQ(p.store.dwords["Mode"], 0x30040u);
    platform.reset();
}

INSTANTIATE_TEST_SUITE_P(Ways, Ending,
                         ::testing::Values(WayOut::Quit, WayOut::F12, WayOut::CloseBox, WayOut::QuitGame));

}  // namespace
