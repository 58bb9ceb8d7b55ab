#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameWindow.h"
#include "sound/SoundService.h"
#include "sound/XmidiCalls.h"

namespace {

// A recording double of the XMIDI library.
std::vector<std::string> calls;
std::vector<int> volumes;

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
