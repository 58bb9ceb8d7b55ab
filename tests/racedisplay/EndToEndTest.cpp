// The whole program with the game's own data, headless, the test thread as
// the window thread: main menu, the mode screens and races driven by the
// automatic driver, on a clock that runs as fast as the game can draw.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "AutoDriver.h"
#include "app/AppLifecycle.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "course/CourseModel.h"
#include "input/KeyBindings.h"
#include "screens/ModeMenu.h"
#include "race/RaceProbe.h"
#include "race/RaceRun.h"

namespace {

// How much longer the waits below may take in a ThreadSanitizer build, whose
// runtime makes a whole race several times slower. They end as soon as what
// they wait for happens; the bound only turns a hang into a failure.
#ifdef KAVRO_THREAD_SANITIZER
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif

// A test clock both threads may use.
class SharedTestClock : public TickSource {
public:
    uint32_t Now() override { return now_.load(); }
    void WaitUntil(uint32_t deadline) override {
        uint32_t t = now_.load();
        while (!TickReached(t, deadline) && !now_.compare_exchange_weak(t, deadline)) {
        }
    }

private:
    std::atomic<uint32_t> now_{5000};
};

// The automatic driver, plus an Escape after a number of frames of the
// countdown or of the race, and what the race left.
class DriverProbe : public AutoDriverProbe {
public:
    DriverProbe(AutoDriver& d) : AutoDriverProbe(d) {}
    void FrameDrawn(const RaceRun& run, uint32_t frameStart) override {
        AutoDriverProbe::FrameDrawn(run, frameStart);
        ++frames;
        if (run.raceTicks < 0) racing = true;
        if (racing) ++racingFrames;
        totalLaps = run.totalLaps;
        if ((!racing && escapeInCountdown && frames == escapeInCountdown) ||
            (racing && escapeInRace && racingFrames == escapeInRace))
            theGameWindow->flags.EscapeRequested = true;
        if (racing && f4InRace && racingFrames == f4InRace) theGameWindow->input.OnKeyDown(KEY_F4);
    }
    void FinishPhaseBegins(const RaceRun& run) override {
        AutoDriverProbe::FinishPhaseBegins(run);
        finished = run.state == Finished;
    }
    std::atomic<int> frames{0}, racingFrames{0}, totalLaps{0};
    std::atomic<bool> racing{false}, finished{false};
    int escapeInCountdown = 0, escapeInRace = 0, f4InRace = 0;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        dir = (fs::temp_directory_path() / ("kavro-e2e-" + std::to_string(::getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::create_directory_symlink(std::string(KAVRO_BINARY_DIR) + "/data", dir + "/data");
        SetTickSource(&clock);
        platform = std::make_unique<TestPlatform>(dir);
        platform->store.dwords["Mode"] = MODE_DEFAULT | MUSIC_NONE;  // silent
        debugOverlay = 0;
        FrameStats = FrameStatsType{};  // as at program start: no race yet
        ASSERT_TRUE(InitInstance(*platform));
        ASSERT_NE(theGameWindow, nullptr);
        ASSERT_TRUE(platform->WaitFrames(5));
        keys = KeyLayout(KEYS_NORMAL);
    }
    void TearDown() override {
        if (theGameWindow) theGameWindow->input.OnKeyDown(KEY_F12);
        ExitInstance();
        SetRaceProbe(nullptr);
        platform.reset();
        SetTickSource(nullptr);
        std::filesystem::remove_all(dir);
        SettingsWord = MODE_DEFAULT;
        debugOverlay = 0;
    }
    void Key(int index) { platform->Tap(keys[index]); }  // 0 L, 1 R, 2 U, 3 D, 4 B1, 5 B2
    void Enter() { platform->Tap(KEY_RETURN); }
    std::vector<uint32_t> Screen() {
        platform->WaitFrames(30);
        return platform->Display()->LastFrame();
    }
    // The same screen, apart from the statistics line's rows.
    static bool SameScreen(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size() || a.empty()) return false;
        size_t line = 440 * 640, end = 456 * 640;
        return std::equal(a.begin(), a.begin() + line, b.begin()) && std::equal(a.begin() + end, a.end(), b.begin() + end);
    }
    bool BackAt(const std::vector<uint32_t>& screen, int timeoutMs = 60000 * kSlowdown) {
        return platform->PumpUntil([&] { return SameScreen(platform->Display()->LastFrame(), screen); }, timeoutMs);
    }
    // A race with the driver from the mode screen's START row. The fixture
    // keeps the probe (and the driver) until the game thread has ended, so a
    // test that stops early leaves no race reading a deleted probe.
    std::shared_ptr<DriverProbe> StartRace(int course) {
        drivers.push_back(std::make_unique<AutoDriver>());
        AutoDriver& driver = *drivers.back();
        EXPECT_TRUE(driver.Prepare(CourseTable.courses[course], CourseTable.roadMask, CarTune()));
        probes.push_back(std::make_shared<DriverProbe>(driver));
        return probes.back();
    }

    SharedTestClock clock;
    std::string dir;
    std::unique_ptr<TestPlatform> platform;
    std::vector<std::unique_ptr<AutoDriver>> drivers;
    std::vector<std::shared_ptr<DriverProbe>> probes;
    const int* keys = nullptr;
};

}  // namespace

TEST_F(EndToEnd, TimeAttackThreeLapsOnCourseOneAndBack) {
    debugOverlay = 1;
    Enter();  // TIME ATTACK
    std::vector<uint32_t> menu = Screen();
    auto lineArea = [](const std::vector<uint32_t>& f) {
        for (int y = 440; y < 456; ++y)
            for (int x = 202; x < 520; ++x)
                if (f[static_cast<size_t>(y) * 640 + x] != 0) return true;
        return false;
    };
    EXPECT_FALSE(lineArea(menu));  // no statistics line before the first race, no F12 hint
    auto probe = StartRace(0);
    SetRaceProbe(probe.get());
    for (uint32_t& t : CourseTable.lapTimes) t = 0;
    Enter();  // START
    ASSERT_TRUE(platform->PumpUntil([&] { return probe->finished.load(); }, 120000 * kSlowdown));
    // The results screen (when there is one) is left with Return.
    for (int i = 0; i < 40 && !BackAt(menu, 2000); ++i) Enter();
    std::vector<uint32_t> after = platform->Display()->LastFrame();
    EXPECT_EQ(probe->totalLaps.load(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_GT(CourseTable.lapTimes[k], 0u) << k;
    EXPECT_TRUE(platform->Host()->keyMenuEnabled.load());
    // Back on the same screen, same round; with debugOverlay the statistics
    // line now shows below the menu.
    EXPECT_TRUE(SameScreen(after, menu));
    EXPECT_TRUE(lineArea(after));
    SetRaceProbe(nullptr);
}

TEST_F(EndToEnd, FreeRunWithOneAndWithTenLaps) {
    Key(3);
    Enter();  // FREE RUN
    Key(3);
    Key(3);
    Key(4);
    Key(4);  // LAP 03 -> 01
    Key(2);
    Key(2);
    std::vector<uint32_t> menu = Screen();
    for (int laps : {1, 10}) {
        auto probe = StartRace(0);
        SetRaceProbe(probe.get());
        Enter();  // START
        ASSERT_TRUE(platform->PumpUntil([&] { return probe->finished.load(); }, 240000 * kSlowdown)) << laps;
        EXPECT_EQ(probe->totalLaps.load(), laps);
        EXPECT_EQ(freeRunLaps, laps);
        EXPECT_TRUE(BackAt(menu)) << laps;
        SetRaceProbe(nullptr);
        // LAP 01 -> 10
        Key(3);
        Key(3);
        Key(4);
        Key(2);
        Key(2);
        menu = Screen();
    }
}

TEST_F(EndToEnd, EscapeInTheCountdownAndInTheRace) {
    Enter();  // TIME ATTACK
    std::vector<uint32_t> menu = Screen();
    for (bool inRace : {false, true}) {
        auto probe = StartRace(0);
        (inRace ? probe->escapeInRace : probe->escapeInCountdown) = 100;
        SetRaceProbe(probe.get());
        Enter();  // START
        // The mode screen may still show when the START key has just been
        // read: wait for the Escape to have been given before looking for
        // the way back.
        ASSERT_TRUE(platform->PumpUntil(
            [&] { return inRace ? probe->racingFrames.load() >= 100 : probe->frames.load() >= 100; }, 120000 * kSlowdown))
            << inRace;
        EXPECT_TRUE(BackAt(menu)) << inRace;
        EXPECT_FALSE(probe->finished.load());
        EXPECT_EQ(probe->racing.load(), inRace);
        EXPECT_TRUE(platform->Host()->keyMenuEnabled.load());
        SetRaceProbe(nullptr);
    }
}

TEST_F(EndToEnd, F4InARaceReturnsToTheMainMenuInTheOtherMode) {
    std::vector<uint32_t> mainMenu = Screen();
    Enter();  // TIME ATTACK
    auto probe = StartRace(0);
    probe->f4InRace = 200;
    SetRaceProbe(probe.get());
    Enter();  // START
    ASSERT_TRUE(
        platform->PumpUntil([&] { return theGameWindow && !theGameWindow->flags.Windowed; }, 60000 * kSlowdown));
    // The new window's game thread starts over (data, music): under load its
    // first frames may take a while, so the bounds only tell a hang.
    ASSERT_TRUE(platform->WaitFrames(10, 60000 * kSlowdown));
    SetRaceProbe(nullptr);
    // The main menu, now in full screen: the same picture.
    EXPECT_TRUE(BackAt(mainMenu));
    EXPECT_EQ(WindowMode(), 0);
}
