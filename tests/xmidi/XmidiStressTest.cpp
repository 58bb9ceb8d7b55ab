// Player changes while the synthesizer renders: Play, Stop and SetVolume from
// two threads (the game thread and the fade timer do this), with the
// renderer running flat out, then Close while a song plays.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "xmidi_test.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// Division 96: notes every eighth note and the loop marks, so that the
// player's tick callback seeks while it renders.
Bytes BusySong() {
    Bytes t = {0x00, 0xC0, 0x00, 0x00, 0xFF, 0x7F, 0x02, 0x58, 0x00};
    for (int i = 0; i < 16; ++i) {
        t.insert(t.end(), {0x00, 0x90, uint8_t(60 + i % 12), 100});
        t.insert(t.end(), {0x30, 0x80, uint8_t(60 + i % 12), 0});
    }
    t.insert(t.end(), {0x00, 0xFF, 0x7F, 0x02, 0x58, 0x01, 0x00, 0xFF, 0x2F, 0x00});
    Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    Put32(b, uint32_t(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    return b;
}

class XmidiStress : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + std::to_string(::getpid()) + "_xmidi_stress.mid";
        Bytes song = BusySong();
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(song.data(), 1, song.size(), f);
        std::fclose(f);
        setenv("XMIDI_AUDIO", "file", 1);
        setenv("XMIDI_AUDIO_FILE", "/dev/null", 1);
        XMIDITestFastRender(1);
        misuse_ = XMIDITestLockMisuse();
    }
    void TearDown() override {
        XMIDIClose();
        EXPECT_EQ(XMIDITestLockMisuse(), misuse_) << "a player change ran outside the rendering lock";
        XMIDITestFastRender(0);
        setenv("XMIDI_AUDIO", "none", 1);
        unsetenv("XMIDI_AUDIO_FILE");
        std::remove(path_.c_str());
    }
    bool Open() { return XMIDIOpen() == 0; }

    // Waits (bounded) until the renderer has moved the song on.
    static bool Advances() {
        for (int i = 0; i < 20000; ++i) {
            if (XMIDIGetMillisecond() > 0) return true;
            usleep(500);
        }
        return false;
    }

    std::string path_;
    int misuse_ = 0;
};

TEST_F(XmidiStress, PlayStopAndVolumeFromTwoThreadsWhileRendering) {
    if (!Open()) GTEST_SKIP() << "no General MIDI SoundFont";
    constexpr int CYCLES = 3000;
    std::atomic<bool> go{false};
    std::thread game([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < CYCLES; ++i) {
            XMIDISetVolume(128);
            XMIDIPlay(path_.c_str());
            if (i % 3 == 0) std::this_thread::yield();
            XMIDIStop();
            XMIDISetVolume(0);
        }
    });
    std::thread fadeTimer([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < CYCLES; ++i) {
            XMIDISetVolume(128 - i % 129);
            XMIDIGetMillisecond();
            if (i % 4 == 0) XMIDIStop();  // the end of a fade-out
            if (i % 7 == 0) XMIDIPlay(path_.c_str());
        }
    });
    go = true;
    game.join();
    fadeTimer.join();
    // Still a working player afterwards.
    ASSERT_EQ(XMIDISetVolume(128), 0);
    ASSERT_EQ(XMIDIPlay(path_.c_str()), 0);
    EXPECT_TRUE(Advances());
}

TEST_F(XmidiStress, CloseWhileASongRenders) {
    for (int round = 0; round < 40; ++round) {
        if (!Open()) GTEST_SKIP() << "no General MIDI SoundFont";
        ASSERT_EQ(XMIDIPlay(path_.c_str()), 0);
        if (round % 2 == 0) {
            ASSERT_TRUE(Advances());
        }
        EXPECT_EQ(XMIDIClose(), 0);
        EXPECT_EQ(XMIDIGetMillisecond(), -1);
    }
}

// The SDL output (here on SDL's dummy driver) renders through the same lock.
TEST_F(XmidiStress, SdlOutputPlaysAndStops) {
    setenv("XMIDI_AUDIO", "sdl2", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!Open()) GTEST_SKIP() << "no General MIDI SoundFont";
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(XMIDIPlay(path_.c_str()), 0);
        XMIDISetVolume(i % 129);
        XMIDIStop();
    }
    ASSERT_EQ(XMIDIPlay(path_.c_str()), 0);
    EXPECT_TRUE(Advances()) << "the device's callback renders the song";
}

}  // namespace
