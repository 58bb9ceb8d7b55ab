#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/GameWindow.h"
#include "sound/SoundService.h"
#include "sound/XmidiCalls.h"

namespace {

// A recording double of the XMIDI library.
std::vector<std::string> calls;
std::vector<int> volumes;

// The lambdas are matched to the members of XmidiCalls by position, so their order matters.
const XmidiCalls recorder = {
    [] { calls.push_back("open"); return 0; },
    [] { calls.push_back("close"); return 0; },
    [](const char* p) { calls.push_back(std::string("play ") + p); return 0; },
    [] { calls.push_back("stop"); return 0; },
    [](int v) { volumes.push_back(v); return 0; },
    [] { return 1234L; },
};

class XmidiService : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        volumes.clear();
        SetXmidiCalls(&recorder);
        SetXmidiFadeTimerEnabled(false);
        GraphicsAlive = 1;
        window.sound.OpenBgm(BGM_DRIVER_XMIDI);
        window.sound.SetBgmFile("/data/song3.mid", 3);
    }
    void TearDown() override {
        window.sound.CloseBgm();
        GraphicsAlive = 0;
        SetXmidiCalls(nullptr);
        SetXmidiFadeTimerEnabled(true);
    }
    GameWindow window{nullptr, nullptr, true};
};

}  // namespace

TEST_F(XmidiService, FadeOutOf3500MsStepsByOneHundredthAndStopsAtTheHundredthTick) {
    window.sound.PlayBgm(3);
    ASSERT_EQ(calls.back(), "play /data/song3.mid");
    window.sound.FadeOutBgm(3500);
    volumes.clear();
    calls.clear();
    for (int tick = 1; tick <= 99; ++tick) XmidiFadeTick();
    ASSERT_EQ(volumes.size(), 99u);
    EXPECT_EQ(volumes[0], 126);
    EXPECT_EQ(volumes[1], 125);
    EXPECT_TRUE(calls.empty()) << "not stopped before the 100th tick";
    XmidiFadeTick();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "stop");
    EXPECT_EQ(volumes.back(), 0);
    XmidiFadeTick();  // the fade is over: nothing more is sent
    EXPECT_EQ(volumes.size(), 100u);
}

TEST_F(XmidiService, FadesAreIgnoredWhileRunningAndAfterStopUntilThePlay) {
    window.sound.PlayBgm(3);
    window.sound.FadeOutBgm(1000);
    volumes.clear();
    window.sound.FadeOutBgm(1000);  // ignored: a fade-out runs
    EXPECT_TRUE(volumes.empty());
    window.sound.StopBgm();
    volumes.clear();
    window.sound.FadeOutBgm(1000);
    window.sound.FadeInBgm(1000);
    XmidiFadeTick();
    EXPECT_TRUE(volumes.empty()) << "stopped: both fades ignored";
    window.sound.PlayBgm(3);
    window.sound.FadeInBgm(3500);
    XmidiFadeTick();
    EXPECT_EQ(volumes.back(), 1);  // trunc(0.01 * 128)
}

TEST_F(XmidiService, PlayWaitsForAnActiveWindowAndTimeComesFromThePlayer) {
    window.flags.Active = false;
    calls.clear();
    window.sound.PlayBgm(3);
    EXPECT_TRUE(calls.empty());
    window.flags.Active = true;
    window.sound.PlayBgm(3);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(window.sound.GetBgmTime(), 1234);
    window.sound.CloseBgm();
    EXPECT_EQ(window.sound.GetBgmTime(), -1);
}

TEST(SoundServiceGuards, NothingOpensWithoutGraphics) {
    GraphicsAlive = 0;
    GameWindow window(nullptr, nullptr, true);
    EXPECT_EQ(window.sound.OpenBgm(BGM_DRIVER_XMIDI), 0);
    EXPECT_EQ(window.sound.BgmOpen, 0);
    EXPECT_EQ(window.sound.OpenSe(), 0);
    EXPECT_EQ(window.sound.IsSoundReady(), 0);
    EXPECT_EQ(window.sound.GetBgmTime(), -1);
}

TEST_F(XmidiService, ANewSongEndsARunningFadeAndPlaysAtFullVolume) {
    window.sound.PlayBgm(3);
    window.sound.FadeOutBgm(3500);
    XmidiFadeTick();
    volumes.clear();
    window.sound.PlayBgm(3);
    XmidiFadeTick();
    XmidiFadeTick();
    EXPECT_EQ(volumes, std::vector<int>{128}) << "only the play's full volume; the fade no longer steps";
    EXPECT_EQ(calls.back(), "play /data/song3.mid");
}

namespace {

// The volumes the library is sent, with the moment each arrives (the fade
// timer's own thread sends them).
std::mutex timedLock;
std::vector<std::pair<int, std::chrono::steady_clock::time_point>> timedVolumes;
std::atomic<bool> timedStopped{false};

const XmidiCalls timedRecorder = {
    [] { return 0; },
    [] { return 0; },
    [](const char*) { return 0; },
    [] { timedStopped = true; return 0; },
    [](int v) {
        std::lock_guard<std::mutex> lock(timedLock);
        timedVolumes.emplace_back(v, std::chrono::steady_clock::now());
        return 0;
    },
    [] { return 0L; },
};

// Waits (at most 5 s) for the recorded volumes to end with `last`; returns them.
std::vector<std::pair<int, std::chrono::steady_clock::time_point>> WaitForVolume(int last) {
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> lock(timedLock);
            if (!timedVolumes.empty() && timedVolumes.back().first == last) return timedVolumes;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(timedLock);
    return timedVolumes;
}

}  // namespace

// The real fade timer sleeps while nothing fades; a fade started after such
// a sleep still steps to its end, on the 35 ms grid that began at the open.
TEST(XmidiFadeTimer, FadesStartedAfterIdleTimeStepOnTheGridFromTheOpen) {
    using namespace std::chrono;
    SetXmidiCalls(&timedRecorder);
    GraphicsAlive = 1;
    {
        GameWindow window{nullptr, nullptr, true};
        auto opened = steady_clock::now();
        window.sound.OpenBgm(BGM_DRIVER_XMIDI);
        window.sound.SetBgmFile("/data/song3.mid", 3);
        window.sound.PlayBgm(3);
        std::this_thread::sleep_for(milliseconds(120));
        timedVolumes.clear();
        window.sound.FadeOutBgm(700);  // 0.05 a tick: 20 ticks
        auto sent = WaitForVolume(0);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent.front().first, 128) << "the fade-out's own call";
        std::vector<std::pair<int, steady_clock::time_point>> ticks(sent.begin() + 1, sent.end());
        EXPECT_EQ(ticks.back().first, 0);
        EXPECT_TRUE(timedStopped.load());
        EXPECT_GE(ticks.size(), 20u);
        EXPECT_LE(ticks.size(), 21u);
        for (size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(ticks[i].first, ticks[i - 1].first) << "tick " << i;
        // Late wakes are made up, so the ticks keep their grid: on average
        // 35 ms apart, and each falls a few ms after a multiple of 35 ms from
        // the open (the median, so one late wake on a busy machine does not count).
        double mean = duration<double, std::milli>(ticks.back().second - ticks.front().second).count() / (ticks.size() - 1);
        EXPECT_NEAR(mean, 35.0, 3.0);
        std::vector<double> offsets;
        for (auto& v : ticks) offsets.push_back(std::fmod(duration<double, std::milli>(v.second - opened).count(), 35.0));
        std::sort(offsets.begin(), offsets.end());
        EXPECT_LT(offsets[offsets.size() / 2], 8.0);

        // After the fade-out the timer sleeps again; a fade-in wakes it.
        std::this_thread::sleep_for(milliseconds(100));
        {
            std::lock_guard<std::mutex> lock(timedLock);
            timedVolumes.clear();
        }
        window.sound.FadeInBgm(350);  // 0.1 a tick
        auto in = WaitForVolume(128);
        ASSERT_FALSE(in.empty());
        EXPECT_EQ(in.front().first, 0) << "the fade-in starts from silence";
        EXPECT_EQ(in.back().first, 128);
        window.sound.CloseBgm();
    }
    GraphicsAlive = 0;
    SetXmidiCalls(nullptr);
}
