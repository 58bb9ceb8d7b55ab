#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "SmfBuilder.h"
#include "TestApi.h"
#include "app/GameWindow.h"
#include "sekvo.h"
#include "sound/SoundService.h"

using namespace sekvo_test;

namespace {

class SekvoDriver : public ::testing::Test {
protected:
    void SetUp() override {
        sekvo::TestUseCapture(true);
        sekvo::TestUseSimulatedTimer(true);
        sekvo::TestResetAccumulator();
        GraphicsAlive = 1;
        ASSERT_EQ(window.sound.OpenBgm(BGM_DRIVER_SEKVO), 1);
        // A looping song: a note every quarter (96 ticks at 500 ms), marks on
        // the track in the sequencer-specific form the service selects.
        TrackBuilder t;
        t.Tempo(0, 500000).Meta(0, 0x7F, {0x58, 0x00});
        t.Ev(0, {0x90, 60, 100}).Ev(96, {0x80, 60, 0}).Ev(0, {0x90, 62, 100}).Ev(96, {0x80, 62, 0});
        t.Meta(0, 0x7F, {0x58, 0x01}).End();
        path = ::testing::TempDir() + std::to_string(::getpid()) + "_service_song.mid";
        Bytes song = Smf(96, {t});
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(song.data(), 1, song.size(), f);
        std::fclose(f);
        window.sound.SetBgmFile(path.c_str(), 3);
        sekvo::TestClearCaptured();
    }
    void TearDown() override {
        window.sound.CloseBgm();
        GraphicsAlive = 0;
        sekvo::TestUseCapture(false);
        sekvo::TestUseSimulatedTimer(false);
    }
    int NoteOns() {
        int n = 0;
        for (const auto& m : sekvo::TestCaptured())
            if (!m.isLong && (m.bytes[0] & 0xF0) == 0x90 && m.bytes.size() > 2 && m.bytes[2] > 0) ++n;
        return n;
    }
    GameWindow window{nullptr, nullptr, true};
    std::string path;
};

}  // namespace

TEST_F(SekvoDriver, PlayLoopsTheSongThroughItsMarks) {
    window.sound.PlayBgm(3);
    EXPECT_EQ(svGetCurSong(), 3);
    EXPECT_EQ(svGetVolumeLevel(), 100);
    sekvo::SekvoTickForTest(5000);  // five loops of one second
    EXPECT_GE(NoteOns(), 9) << "the jump mark brings the song back";
    EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
    EXPECT_NEAR(window.sound.GetBgmTime(), 5000, 2);
}

TEST_F(SekvoDriver, NothingPlaysWhileTheWindowIsInactive) {
    window.flags.Active = false;
    window.sound.PlayBgm(3);
    sekvo::SekvoTickForTest(1000);
    EXPECT_EQ(NoteOns(), 0);
    window.flags.Active = true;
    window.sound.PlayBgm(3);
    sekvo::SekvoTickForTest(1000);
    EXPECT_GT(NoteOns(), 0);
}

TEST_F(SekvoDriver, FadeInStartsSilentAndFadeOutPauses) {
    window.sound.PlayBgm(3);
    window.sound.FadeInBgm(2200);
    EXPECT_EQ(svGetStatus(-1), SV_STATUS_FADING_IN);
    EXPECT_EQ(svGetVolumeLevel(), 0);
    sekvo::SekvoTickForTest(2300);
    EXPECT_GE(svGetVolumeLevel(), 95);
    window.sound.FadeOutBgm(1000);
    sekvo::SekvoTickForTest(1500);
    EXPECT_EQ(svGetStatus(-1), SV_STATUS_PAUSED);
    window.sound.StopBgm();
    EXPECT_EQ(svGetStatus(-1), SV_STATUS_STOPPED);
    window.sound.CloseBgm();
    EXPECT_EQ(window.sound.GetBgmTime(), -1);
}

// Play sets the sequencer's level to full after svPlay, whether or not the
// sequencer took the song: a slot without a song must not keep the silence
// a fade-in began with.
TEST_F(SekvoDriver, PlayPutsTheLevelBackToFullEvenForASlotWithoutASong) {
    window.sound.PlayBgm(3);
    window.sound.FadeInBgm(2200);
    ASSERT_EQ(svGetVolumeLevel(), 0);
    window.sound.PlayBgm(5);  // nothing was loaded into slot 5
    EXPECT_EQ(svGetVolumeLevel(), 100);
}
