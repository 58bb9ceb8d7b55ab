#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameWindow.h"
#include "app/Tick.h"
#include "course/CourseModel.h"
#include "course/Replays.h"
#include "gfx/HeadlessDisplay.h"
#include "input/Input.h"
#include "race/Race.h"
#include "race/RaceProbe.h"
#include "results/NameEntry.h"
#include "results/ReplayMenu.h"
#include "results/Results.h"

namespace {

// A controller that gives each scripted byte to exactly one poll and reads 0
// in between, so every press is followed by a release.
class ScriptedPad : public JoystickSource {
public:
    int Count() override { return 1; }
    bool Poll(int& x, int& y, bool& b1, bool& b2) override {
        InputBits bits = 0;
        if (pressed) {
            pressed = false;
        } else if (next < script.size()) {
            bits = script[next++];
            pressed = bits != 0;
        }
        x = bits & INPUT_LEFT ? -1000 : bits & INPUT_RIGHT ? 1000 : 0;
        y = bits & INPUT_UP ? -1000 : bits & INPUT_DOWN ? 1000 : 0;
        b1 = bits & INPUT_BUTTON1;
        b2 = bits & INPUT_BUTTON2;
        return true;
    }
    void Add(std::initializer_list<InputBits> bits) { script.insert(script.end(), bits); }
    void Idle(int polls) { script.insert(script.end(), size_t(polls), 0); }
    std::vector<InputBits> script;
    size_t next = 0;
    bool pressed = false;
};

// A game window on the headless display with a test clock, no bitmaps (the
// screens' logic does not need their pictures) and a folder for records.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetTickSource(&clock);
        GraphicsAlive = 1;
        dir = (std::filesystem::temp_directory_path() / ("kavro-results-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        recordDir = installDir = dir;
        recordPath = dir + "/RECORD.DAT";
        window = std::make_unique<GameWindow>(&display, nullptr, true);
        theGameWindow = window.get();
        display.endFlag = &window->EndRequested;
        ASSERT_EQ(window->CreateSurfaces(), 1);
        SetJoystickSource(&pad);
        window->InitInput();
        ASSERT_TRUE(window->SelectInputDevice(1));
        KeyboardBits = 0;
        TypedChar = 0;

        tiles.assign(64 * 65, 100);
        CourseTable = CourseTableType{};
        CourseTable.courseCount = 2;
        CourseTable.raceLaps = 3;
        std::strcpy(CourseTable.coursePrefix, "TST");
        for (int c = 0; c < 2; ++c) {
            Course& k = CourseTable.courses[c];
            k.width = k.height = 64;
            k.tiles = tiles.data();
            k.startColumn = 32;
            k.startRow = 40;
            k.timeLimit = 90;
            for (int i = 0; i < RANK_PLACES; ++i) {
                k.lapRanking[i].time = 40000 + 1000 * i;
                k.totalRanking[i].time = 120000 + 1000 * i;
            }
        }
        std::memcpy(nameBuffer, "     ", 6);
        nameFresh = 1;
    }
    void TearDown() override {
        SetJoystickSource(nullptr);
        FreeReplay();
        for (Course& k : CourseTable.courses) k.tiles = nullptr;
        CourseTable = CourseTableType{};
        window->ReleaseSurfaces();
        theGameWindow = nullptr;
        window.reset();
        GraphicsAlive = 0;
        SetTickSource(nullptr);
        std::filesystem::remove_all(dir);
    }

    // A recorded stream: the head and n frames moving one pixel right.
    void FakeReplay(int n) {
        FreeReplay();
        ReplayBuffer = new uint8_t[REPLAY_CAPACITY];
        const uint8_t head[13] = {1, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x02, 0x08, 0x02, 0x88, 0};
        std::memcpy(ReplayBuffer, head, 13);
        replayLength = 13;
        for (int i = 0; i < n; ++i) {
            ReplayBuffer[replayLength++] = 1;
            ReplayBuffer[replayLength++] = 0;
            ReplayBuffer[replayLength++] = 18;
        }
    }

    TestClock clock{5000};
    HeadlessDisplay display{2};
    ScriptedPad pad;
    std::unique_ptr<GameWindow> window;
    std::vector<uint16_t> tiles;
    std::string dir;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST_F(ScreenFixture, ARaceEnteringBothRankingsTakesTwoNamesAndSavesOnce) {
    const uint32_t laps[3] = {30000, 29000, 31000};
    std::memcpy(CourseTable.lapTimes, laps, sizeof laps);
    FakeReplay(50);
    // Lap entry: "ZY", finished at the last place. Total entry: starts from
    // "ZY", finished at once. Browse: a button while the table grows is
    // ignored; one later leaves.
    pad.Add({INPUT_UP, INPUT_RIGHT, INPUT_UP, INPUT_UP, INPUT_LEFT, INPUT_LEFT, INPUT_BUTTON2});
    pad.Add({INPUT_LEFT, INPUT_BUTTON2});
    pad.Idle(3);
    pad.Add({INPUT_BUTTON2});
    pad.Idle(160);
    pad.Add({INPUT_BUTTON2});
    ShowResults(0, 0);
    EXPECT_EQ(pad.next, pad.script.size()) << "left only with the last button";

    const Course& k = CourseTable.courses[0];
    EXPECT_STREQ(k.lapRanking[0].name, "ZY   ");
    EXPECT_EQ(k.lapRanking[0].time, 29000u);
    EXPECT_STREQ(k.lapRanking[0].tag, "**");
    EXPECT_EQ(k.lapRanking[1].time, 40000u) << "the old entries move down";
    EXPECT_STREQ(k.totalRanking[0].name, "ZY   ");
    EXPECT_EQ(k.totalRanking[0].time, 90000u);
    EXPECT_EQ(nameFresh, 0);

    std::string records = ReadFile(recordPath);
    EXPECT_NE(records.find("ZY   ,29000,**"), std::string::npos) << records;
    EXPECT_NE(records.find("ZY   ,90000,**"), std::string::npos);
    int flags[REPLAY_SLOTS];
    ASSERT_EQ(QueryReplays(0, REPLAY_LAP, flags), 0);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    ASSERT_EQ(QueryReplays(0, REPLAY_TOTAL, flags), 0);
    EXPECT_EQ(flags[0], 1);
    ASSERT_EQ(LoadReplay(0, 0, REPLAY_TOTAL), 0);
    EXPECT_EQ(replayLength, 13u + 150u);
    EXPECT_EQ(replayLapTimes[1], 29000u);
}

TEST_F(ScreenFixture, RankingsOnlyChangeNothingAndEscapeLeaves) {
    window->EscapeRequested = false;
    display.onFrame = [this](const uint32_t*) {
        if (display.FrameCount() == 40) window->EscapeRequested = true;
    };
    ShowResults(1, 1);
    EXPECT_FALSE(window->EscapeRequested.load());
    EXPECT_FALSE(std::filesystem::exists(recordPath)) << "nothing to save";
    EXPECT_TRUE(CourseTable.courses[1].lapRanking[0].IsEmpty());
}

TEST_F(ScreenFixture, PlaybackFollowsTheRaceThatRecordedIt) {
    // A race on an open map: throttle with steering, abandoned after 400 frames.
    class Driver : public RaceProbe {
    public:
        InputBits ReadInput() override {
            int f = frames;
            return InputBits(INPUT_UP | (f % 200 < 90 ? INPUT_LEFT : f % 200 < 120 ? 0 : INPUT_RIGHT));
        }
        void RacingFrameDone(const RaceRun& run) override {
            ++frames;
            positions.emplace_back(TruncToInt(run.car.x), TruncToInt(run.car.y));
            if (frames == 400) theGameWindow->EscapeRequested = true;
        }
        int frames = 0;
        std::vector<std::pair<int, int>> positions;
    } driver;
    SetRaceProbe(&driver);
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    SetRaceProbe(nullptr);
    window->EscapeRequested = false;
    ASSERT_GT(replayLength, 13u);

    static std::vector<std::pair<int, int>> played;
    played.clear();
    onReplayFrame = [](int x, int y) { played.emplace_back(x, y); };
    size_t expected = (replayLength - 13) / 3;
    display.onFrame = [&](const uint32_t*) {
        if (played.size() >= expected) window->EscapeRequested = true;  // closes the end frame
    };
    EXPECT_EQ(PlayReplay(0), 0);
    onReplayFrame = nullptr;
    ASSERT_EQ(played.size(), expected);
    ASSERT_LE(played.size(), driver.positions.size());
    for (size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i], driver.positions[i]) << "frame " << i;
    }
}

TEST_F(ScreenFixture, ACutStreamPlaysItsWholeFramesOnly) {
    FakeReplay(20);
    replayLength -= 2;  // the last frame is cut
    static int frames;
    frames = 0;
    onReplayFrame = [](int, int) { ++frames; };
    display.onFrame = [&](const uint32_t*) {
        if (frames >= 19) window->EscapeRequested = true;
    };
    EXPECT_EQ(PlayReplay(0), 0);
    onReplayFrame = nullptr;
    EXPECT_EQ(frames, 19);
}
