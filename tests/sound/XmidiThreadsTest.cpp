// The XMIDI service with the real library: fades stepped on another thread
// (as the 35 ms timer does) while the game thread plays, fades and stops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/GameWindow.h"
#include "sound/SoundService.h"

namespace {

std::string WriteSong() {
    // Division 96, a note every eighth note for two seconds.
    std::string t;
    t += std::string("\x00\xC0\x00", 3);
    for (int i = 0; i < 32; ++i) {
        t += std::string("\x00\x90\x3C\x64", 4);
        t += std::string("\x30\x80\x3C\x00", 4);
    }
    t += std::string("\x00\xFF\x2F\x00", 4);
    std::string smf = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk", 18);
    for (int s = 24; s >= 0; s -= 8) smf += char(uint8_t(t.size() >> s));
    smf += t;
    std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_service_song.mid";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(smf.data(), 1, smf.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace

TEST(XmidiServiceThreads, FadeTicksBesidePlayFadeAndStop) {
    std::string song = WriteSong();
    setenv("XMIDI_AUDIO", "file", 1);
    setenv("XMIDI_AUDIO_FILE", "/dev/null", 1);  // rendered at real time into nothing
    SetXmidiFadeTimerEnabled(false);  // this test's thread is the timer
    GraphicsAlive = 1;
    {
        GameWindow window{nullptr, nullptr, true};
        window.sound.OpenBgm(BGM_DRIVER_XMIDI);
        window.sound.SetBgmFile(song.c_str(), 3);
        std::atomic<bool> done{false};
        std::thread timer([&] {
            while (!done) XmidiFadeTick();
        });
        for (int i = 0; i < 1500; ++i) {
            window.sound.PlayBgm(3);
            // 500 ms: a step of 0.07 per tick, so the tick thread finishes
            // many of these fades and stops the song itself.
            if (i % 2 == 0) window.sound.FadeOutBgm(500);
            else window.sound.FadeInBgm(500);
            if (i % 3 == 0) window.sound.StopBgm();
        }
        done = true;
        timer.join();
        // A song still plays and reports its position after all that.
        window.sound.PlayBgm(3);
        int position = -1;
        for (int i = 0; i < 20000 && position <= 0; ++i) {
            position = window.sound.GetBgmTime();
            usleep(500);
        }
        EXPECT_GT(position, 0);
        window.sound.StopBgm();
        EXPECT_EQ(window.sound.xmidiPlayer.stopped, 1);
        EXPECT_EQ(window.sound.GetBgmTime(), -1) << "stopped";
        window.sound.CloseBgm();
    }
    GraphicsAlive = 0;
    SetXmidiFadeTimerEnabled(true);
    setenv("XMIDI_AUDIO", "none", 1);
    unsetenv("XMIDI_AUDIO_FILE");
    std::remove(song.c_str());
}
