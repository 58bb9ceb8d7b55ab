// MusicType NONE through the whole sound start: no music driver, no song,
// no XMIDI call, while the effects still sound through SEKVO's wave player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Mixer.h"
#include "TestApi.h"
#include "app/GameWindow.h"
#include "base/Settings.h"
#include "sound/SoundStart.h"
#include "course/CourseModel.h"
#include "sekvo.h"
#include "sound/BgmList.h"
#include "sound/SoundService.h"
#include "sound/XmidiCalls.h"
#include "tests/support/GameGlobals.h"

namespace {

int xmidiCalls = 0;
// Each entry raises the same counter, so a single zero at the end rules out all six calls.
const XmidiCalls counter = {
    [] { return ++xmidiCalls, 0; },
    [] { return ++xmidiCalls, 0; },
    [](const char*) { return ++xmidiCalls, 0; },
    [] { return ++xmidiCalls, 0; },
    [](int) { return ++xmidiCalls, 0; },
    [] { return ++xmidiCalls, 0L; },
};

// Appends the low n bytes of v, lowest first: 22050 (0x5622) in four bytes becomes 22 56 00 00.
void Le(std::vector<uint8_t>& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A quarter second of a 441 Hz square at 22050 Hz, 16-bit mono.
void WriteTone(const std::string& path) {
    std::vector<uint8_t> data;
    // The sign flips every 25 samples, so a cycle takes 50, and 22050 / 50 is 441 Hz.
    for (int i = 0; i < 22050 / 4; ++i) Le(data, uint16_t(i / 25 % 2 ? 12000 : -12000), 2);
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    Le(b, uint32_t(36 + data.size()), 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Le(b, 16, 4), Le(b, 1, 2), Le(b, 1, 2), Le(b, 22050, 4), Le(b, 44100, 4), Le(b, 2, 2), Le(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Le(b, uint32_t(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion needs a void function and leaves only this helper, not the calling test.
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Level over both channels together. Rendering also moves the sound forward, which the test uses
// to run an effect to its end.
double Rms(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    sekvo::MixerRenderOffline(out.data(), frames);
    double sq = 0;
    for (int16_t s : out) sq += double(s) * s;
    return std::sqrt(sq / double(out.size()));
}

}  // namespace

TEST(NoMusic, NoneOpensNoDriverPlaysNoSongAndTheEffectsStillSound) {
    std::string dir = ::testing::TempDir() + "kavro_none_" + std::to_string(::getpid());
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((dir + "/data").c_str(), 0755);
    for (const char* name : {"gtr22", "cdl22", "cdh22", "hit22", "glmu22", "glsc22"})
        WriteTone(dir + "/data/" + name + ".wav");
    // Every list is there, so only the music type keeps the songs away.
    for (const char* list : {"bgm_gm.bgm", "bgm_gs.bgm", "bgm_xg.bgm"}) {
        std::FILE* f = std::fopen((dir + "/data/" + list).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The rest of the array is zero-filled, so each write is a complete padded record.
        char record[32] = "data/song.mid";
        for (int i = 0; i < 32; ++i) std::fwrite(record, 1, sizeof record, f);
        std::fclose(f);
    }
    // These globals are shared with other tests in the process, so the folder is kept for
    // restoring at the end.
    std::string savedDir = installDir;
    uint32_t savedMode = SettingsWord.load();
    installDir = dir;
    xmidiCalls = 0;
    SetXmidiCalls(&counter);
    sekvo::TestUseCapture(true);
    sekvo::TestClearCaptured();
    sekvo::MixerSetOffline(true);
    {
        GameWindow window{nullptr, nullptr, true};
        // The music type sits in the low two bits; the other settings pass through unchanged.
        GameGlobals globals(&window, nullptr, nullptr, (savedMode & ~3u) | MUSIC_NONE);
        StartSoundService(window.sound);
        RegisterSongs(window.sound);
        EXPECT_EQ(window.sound.BgmOpen, 0);
        for (const std::string& entry : BgmList) EXPECT_TRUE(entry.empty());

        // The calls a game would make for a song must all be harmless without a driver, and the
        // time reads -1.
        window.sound.PlayBgm(1);
        window.sound.FadeInBgm(2200);
        window.sound.FadeOutBgm(1000);
        window.sound.StopBgm();
        EXPECT_EQ(window.sound.GetBgmTime(), -1);
        EXPECT_EQ(Rms(4410), 0.0) << "no song sounds";

        for (int slot = 0; slot < 6; ++slot) {
            window.sound.ControlSe(slot, 0, 0);
            window.sound.PlaySe(slot);
            EXPECT_GT(Rms(2205), 3000.0) << "effect " << slot;
            // The tone lasts a quarter second, so this longer render keeps it out of the next
            // slot's measurement.
            Rms(22050);  // let it end
        }
        // Leaving SETTING with NONE still chosen keeps the music away.
        RestartSoundService(window.sound);
        window.sound.PlayBgm(11);
        EXPECT_EQ(window.sound.BgmOpen, 0);
        EXPECT_EQ(window.sound.GetBgmTime(), -1);
        window.sound.PlaySe(3);
        EXPECT_GT(Rms(2205), 3000.0) << "effects after the restart";

        // The counter was cleared before the window existed, so this covers the first start, the
        // song calls and the restart.
        EXPECT_EQ(xmidiCalls, 0);
        EXPECT_TRUE(sekvo::TestCaptured().empty()) << "no MIDI message went out";
        // Ends the wave layer while the mixer is still offline; the mode is switched back after
        // the block.
        svEndWave();
    }
    sekvo::MixerSetOffline(false);
    sekvo::TestUseCapture(false);
    SetXmidiCalls(nullptr);
    installDir = savedDir;
    [[maybe_unused]] int removed = std::system(("rm -rf '" + dir + "'").c_str());
}
