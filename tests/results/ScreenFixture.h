// A game window on the headless display with a test clock and a scripted
// controller, for whole-screen tests of the results, replay and ending
// screens. No bitmaps are loaded: the screens' logic does not need them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameWindow.h"
#include "base/Tick.h"
#include "course/CourseModel.h"
#include "course/Replays.h"
#include "gfx/HeadlessDisplay.h"
#include "input/Input.h"
#include "screens/NameEntry.h"
#include "tests/support/GameGlobals.h"
#include "tests/support/ScriptedPad.h"

// A test clock that reports every wait, so a test can act at a given time
// even inside loops that draw nothing.
class HookedClock : public TestClock {
public:
    using TestClock::TestClock;
    void WaitUntil(uint32_t deadline) override {
        TestClock::WaitUntil(deadline);
        if (onWait) onWait(Now());
    }
    std::function<void(uint32_t now)> onWait;
};

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        globals.emplace(nullptr, &clock, nullptr, SettingsWord.load());
        dir = (std::filesystem::temp_directory_path() / ("kavro-results-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        recordDir = installDir = dir;
        recordPath = dir + "/RECORD.DAT";
        SetJoystickSource(&pad);
        MakeWindow(true);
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
        for (Course& k : CourseTable.courses) {
            if (k.tiles == tiles.data()) k.tiles = nullptr;
        }
        FreeCourses();
        CourseTable = CourseTableType{};
        DropWindow();
        globals.reset();
        std::filesystem::remove_all(dir);
    }

    // (Re)builds the window in the given display mode, the controller selected.
    void MakeWindow(bool windowed) {
        DropWindow();
        window = std::make_unique<GameWindow>(&display, nullptr, windowed);
        globals->SetWindow(window.get());
        display.endFlag = &window->flags.EndRequested;
        ASSERT_EQ(window->graphics.CreateSurfaces(), 1);
        window->input.InitInput();
        ASSERT_TRUE(window->input.SelectInputDevice(1));
    }
    void DropWindow() {
        if (!window) return;
        window->graphics.ReleaseSurfaces();
        globals->SetWindow(nullptr);
        window.reset();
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

    HookedClock clock{5000};
    HeadlessDisplay display{0};  // frames are counted and seen through onFrame, not kept
    ScriptedPad pad;
    std::unique_ptr<GameWindow> window;
    std::optional<GameGlobals> globals;  // from SetUp to TearDown
    std::vector<uint16_t> tiles;
    std::string dir;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
