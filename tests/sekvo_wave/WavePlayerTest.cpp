/*
 * Tests SEKVO's wave slots, the sound buffers beneath them and the WavKey voices that play samples
 * as notes. The mixer is put in offline mode, so a test pulls the frames itself and measures their
 * level or pitch; others read voice numbers, buffer volumes or result codes. The WavKey tests
 * write samples and a definition file, load it, route a channel with a program change and then
 * send notes, in that order. Expected values are worked out from the definition text, so changing
 * a definition means recalculating them.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "Mixer.h"
#include "SoundBuffer.h"
#include "WavKey.h"
#include "WavKeyDefinition.h"
#include "WavKeyTables.h"
#include "sekvo.h"
#include "WaveTestUtil.h"

using namespace wavetest;

namespace {

// Frame counts below are written against this rate: RATE / 2 frames are half a second.
constexpr int RATE = 44100;

class WavePlayer : public ::testing::Test {
protected:
    void SetUp() override {
        // Offline mode is set before the wave layer starts, so the tests draw the frames through
        // MixerRenderOffline.
        sekvo::MixerSetOffline(true);
        ASSERT_EQ(svInitWave(nullptr, 0), SV_OK);
        // One second of mono sine with a period of exactly 100 frames (44100 / 441).
        tone = WriteTemp("tone.wav", WaveImage(RATE, 1, 16, Sine16(RATE, 441, RATE)));
    }
    void TearDown() override { svEndWave(); }

    std::vector<int16_t> Render(int frames) {
        // Two samples per frame, left then right.
        std::vector<int16_t> out(size_t(frames) * 2);
        sekvo::MixerRenderOffline(out.data(), frames);
        return out;
    }
    std::string tone;
};

}  // namespace

// Settings are hundredths of a decibel: -600 scales the amplitude by about 0.501, and Db(1 /
// 0.501) gives 6.0. Each render follows a fresh play, so all of them cover the same 44.1 cycles
// and the partial cycle drops out of the ratios.
TEST_F(WavePlayer, VolumeAndPanAttenuateInCentibels) {
    ASSERT_EQ(svLoadWaveFile(0, tone.c_str()), SV_OK);
    svPlayWave(0);
    Levels full = Rms(Render(4410));
    svControlWave(0, -600, 0);
    svPlayWave(0);
    Levels quiet = Rms(Render(4410));
    EXPECT_NEAR(Db(full.left / quiet.left), 6.0, 0.05);
    // The volume returns to 0 together with the pan, so the left side has to match the first
    // render again.
    svControlWave(0, 0, -400);  // to the left: the right side drops 4 dB
    svPlayWave(0);
    Levels left = Rms(Render(4410));
    EXPECT_NEAR(Db(full.left / left.left), 0.0, 0.05);
    EXPECT_NEAR(Db(full.right / left.right), 4.0, 0.05);
    svControlWave(0, 0, 400);  // to the right: the left side drops 4 dB
    svPlayWave(0);
    Levels right = Rms(Render(4410));
    EXPECT_NEAR(Db(full.left / right.left), 4.0, 0.05);
    EXPECT_NEAR(Db(full.right / right.right), 0.0, 0.05);
}

// The numbers tell a restart from a play that was ignored. The second play comes at frame 22050,
// and the measurement begins 22150 frames later, at 44200. The first play would have ended at
// 44100, while the restarted one is only half way through.
TEST_F(WavePlayer, PlayingASoundingSlotRestartsIt) {
    ASSERT_EQ(svLoadWaveFile(3, tone.c_str()), SV_OK);
    svPlayWave(3);
    Render(RATE / 2);
    svPlayWave(3);
    Render(RATE / 2 + 100);  // a second and a bit after the first start
    Levels l = Rms(Render(1000));
    EXPECT_GT(l.left, 1000) << "still sounding: the second play started from the beginning";
    // By now the second play is 67250 frames old, well past its 44100, so a sound that does not
    // loop must give exact silence.
    Render(RATE);
    EXPECT_EQ(Rms(Render(1000)).left, 0.0) << "played once";
}

// The live output's measurement takes each effect's play call from the mix
// that holds its first frame: once per play, again after a restart.
TEST_F(WavePlayer, AMixReportsThePlayCallsOfTheBuffersItStarts) {
    sekvo::WaveData wave;
    ASSERT_TRUE(sekvo::ReadWaveFile(tone.c_str(), wave));
    int h = sekvo::BufferCreate(wave);
    ASSERT_GE(h, 0);
    std::vector<float> left(256), right(256);
    // Sized for every buffer, since one mix may start several of them.
    int64_t calls[sekvo::SOUND_BUFFERS];
    // The play stamp is compared with these readings, so both have to come from the monotonic
    // clock, in nanoseconds.
    auto now = [] {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
    };
    EXPECT_EQ(sekvo::BuffersMix(left.data(), right.data(), 256, RATE, calls), 0) << "nothing plays";
    // The two readings bracket the play call, so the stamp can be checked without knowing its
    // exact value.
    int64_t before = now();
    sekvo::BufferPlay(h);
    int64_t after = now();
    ASSERT_EQ(sekvo::BuffersMix(left.data(), right.data(), 256, RATE, calls), 1);
    EXPECT_GE(calls[0], before);
    EXPECT_LE(calls[0], after);
    EXPECT_EQ(sekvo::BuffersMix(left.data(), right.data(), 256, RATE, calls), 0) << "already under way";
    sekvo::BufferStop(h);
    sekvo::BufferRewind(h);
    sekvo::BufferPlay(h);
    EXPECT_EQ(sekvo::BuffersMix(left.data(), right.data(), 256, RATE, calls), 1) << "restarted";
    // The buffer was created directly and not through a slot, so the test releases it itself.
    sekvo::BufferRelease(h);
}

TEST_F(WavePlayer, ResultCodes) {
    // Volume -10000 to 0 and pan -400 to 400, each end and one beyond it.
    struct Control {
        int slot, volume, pan, result;
    } controls[] = {
        {0, -10001, 0, SV_ERR_RANGE}, {0, -10000, 0, SV_OK}, {0, 0, 0, SV_OK}, {0, 1, 0, SV_ERR_RANGE},
        {0, 0, -401, SV_ERR_RANGE},   {0, 0, -400, SV_OK},   {0, 0, 400, SV_OK}, {0, 0, 401, SV_ERR_RANGE},
        {0, -10000, -400, SV_OK},     {31, 0, 400, SV_OK},   {32, 0, 0, SV_ERR_RANGE}, {-1, 0, 0, SV_ERR_RANGE},
    };
    // No slot has been loaded at this point, so the SV_OK rows also show that an empty slot
    // accepts settings.
    for (const Control& c : controls)
        EXPECT_EQ(svControlWave(c.slot, c.volume, c.pan), c.result) << c.slot << " " << c.volume << " " << c.pan;
    EXPECT_EQ(svPlayWave(5), SV_OK) << "an empty slot";
    EXPECT_EQ(svLoadWaveFile(1, "/no/such.wav"), SV_ERR_FILE);
    EXPECT_EQ(svLoadWaveFile(32, tone.c_str()), SV_ERR_RANGE);
    EXPECT_EQ(svLoadWaveFile(-1, tone.c_str()), SV_ERR_RANGE);
    EXPECT_EQ(svEnableWavKey(1, nullptr), SV_ERR_FILE);
    // Once the wave layer has ended, valid arguments no longer matter: the calls below, a second
    // end included, report SV_ERR_NO_TIMER.
    EXPECT_EQ(svEndWave(), SV_OK);
    EXPECT_EQ(svEndWave(), SV_ERR_NO_TIMER);
    EXPECT_EQ(svPlayWave(0), SV_ERR_NO_TIMER);
    EXPECT_EQ(svLoadWaveFile(0, tone.c_str()), SV_ERR_NO_TIMER);
    EXPECT_EQ(svControlWave(0, 0, 0), SV_ERR_NO_TIMER);
    EXPECT_EQ(svStopWave(0), SV_ERR_NO_TIMER);
    // Started again so that TearDown has a running wave layer to end.
    ASSERT_EQ(svInitWave(nullptr, 0), SV_OK);
}

// Either line-end character splits, and blank lines vanish, which leaves "a", "b, c", the x line
// and "last". The 600 characters are cut to 511 and the other 89 are dropped, not carried into a
// new line. Fields after the seventh are dropped too. Numbers skip leading blanks, stop at the
// first non-digit, give 0 without digits and saturate at the largest int.
TEST(WavKeyDefinitionText, LinesFieldsAndNumbers) {
    auto lines = sekvo::WavKeyLines("a\r\n\r\nb, c\n\n" + std::string(600, 'x') + "\rlast");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "b, c");
    EXPECT_EQ(lines[2].size(), 511u);
    auto f = sekvo::WavKeyFields("1,2,3,4,5,6,7,8,9");
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[6], "7");
    EXPECT_EQ(sekvo::WavKeyNumber(" \t42abc"), 42);
    EXPECT_EQ(sekvo::WavKeyNumber("-7"), -7);
    EXPECT_EQ(sekvo::WavKeyNumber("x1"), 0);
    EXPECT_EQ(sekvo::WavKeyNumber("99999999999999"), 2147483647);
}

// Loads one program with two samples. The header "@0,2,0,300" sets program 0, two voices per
// sample and a release step of 300. Voices are dealt out in file order, so the low sample owns
// voices 0 and 1 and the high sample 2 and 3. The lines ahead of the header have no effect.
class WavKeyVoices : public WavePlayer {
protected:
    void SetUp() override {
        WavePlayer::SetUp();
        std::string low = WriteTemp("wk_low.wav", WaveImage(RATE, 1, 16, Sine16(RATE, 220, RATE)));
        std::string high = WriteTemp("wk_high.wav", WaveImage(RATE, 1, 16, Sine16(RATE, 440, RATE)));
        def = WriteTemp("wk.def", Bytes(0));
        std::string text = "* a comment\r\nignored,line\n@0,2,0,300\n" + low + ",36,40\n" + high + ",60,127\n";
        def = WriteTemp("wk.def", Bytes(text.begin(), text.end()));
        ASSERT_EQ(svEnableWavKey(1, def.c_str()), SV_OK);
        // Notes on a channel need a routed program, so channel 0 is given program 0 before any
        // test body runs.
        ASSERT_TRUE(sekvo::WavKeyProgramChange(0, 0));
    }
    std::string def;
};

// Voices belong to their sample and are not shared. Notes 38 and 37 fill the low pair, so 39 is
// refused although the high sample still has a free voice.
TEST_F(WavKeyVoices, WorkedExampleAllocatesVoicesInFileOrder) {
    sekvo::WavKeyNoteOn(0, 38, 100, 0, 64, 1.0);
    int v38 = sekvo::WavKeyVoiceOf(0, 38);
    EXPECT_TRUE(v38 == 0 || v38 == 1);
    sekvo::WavKeyNoteOn(0, 64, 100, 0, 64, 1.0);
    int v64 = sekvo::WavKeyVoiceOf(0, 64);
    EXPECT_TRUE(v64 == 2 || v64 == 3);
    sekvo::WavKeyNoteOn(0, 37, 100, 0, 64, 1.0);
    sekvo::WavKeyNoteOn(0, 39, 100, 0, 64, 1.0);
    EXPECT_EQ(sekvo::WavKeyVoiceOf(0, 39), -1) << "the third held note finds no voice";
    sekvo::WavKeyNoteOn(0, 38, 100, 0, 64, 1.0);
    EXPECT_EQ(sekvo::WavKeyVoiceOf(0, 38), v38) << "a restarted note keeps its voice";
    // One voice of the high sample is free and 117 lies within 60 to 127, so neither of those can
    // explain the -1.
    sekvo::WavKeyNoteOn(0, 117, 100, 0, 64, 1.0);  // beyond the frequency table
    EXPECT_EQ(sekvo::WavKeyVoiceOf(0, 117), -1);
}

// The one-second samples outlast the measurement: 2000 + 11025 frames at double speed use up about
// 26050 of the 44100 source frames.
TEST_F(WavKeyVoices, NotesSoundAtThePitchOfTheTableRatio) {
    sekvo::WavKeyNoteOn(0, 36, 127, 0, 64, 1.0);  // the low sample at its root
    Render(2000);
    EXPECT_NEAR(Frequency(Render(RATE / 4), RATE), 220.0, 1.5);
    // The low note has to stop first, or its wave would disturb the zero crossings that Frequency
    // counts.
    sekvo::WavKeyAllOff();
    sekvo::WavKeyNoteOn(0, 72, 127, 0, 64, 1.0);  // the high sample an octave above its root
    Render(2000);
    // The expected pitch uses the table's own ratio. A ratio of 2.01 would pass the check below,
    // yet it lies 4.4 Hz from a true octave, more than the 2 Hz allowed here.
    double ratio = double(sekvo::WavKeyNoteFrequency(72)) / sekvo::WavKeyNoteFrequency(60);
    EXPECT_NEAR(Frequency(Render(RATE / 4), RATE), 440.0 * ratio, 2.0);
    EXPECT_NEAR(ratio, 2.0, 0.01);
}

// From -50 each release step takes off 300: -350, -650 and so on to -3050 at the tenth. The
// eleventh step finds the volume below -3000, sets -10000 and frees the voice.
TEST_F(WavKeyVoices, ReleasedNotesDecayAndFreeTheirVoice) {
    sekvo::WavKeyNoteOn(0, 38, 127, 0, 64, 1.0);
    int v = sekvo::WavKeyVoiceOf(0, 38);
    // The buffer handle is fetched while the note is held, because the last volume is read after
    // the voice has been freed.
    int h = sekvo::WavKeyVoiceBuffer(v);
    EXPECT_EQ(sekvo::BufferVolume(h), -50);
    sekvo::WavKeyNoteOff(0, 38);
    std::vector<int> volumes;
    // Eleven steps are expected; the limit of 12 ends the loop even if the voice is never freed,
    // and the check after it then fails.
    for (int step = 0; step < 12 && sekvo::WavKeyVoiceActive(v); ++step) {
        sekvo::WavKeyReleaseStep();
        volumes.push_back(sekvo::BufferVolume(h));
    }
    ASSERT_GE(volumes.size(), 3u);
    EXPECT_EQ(volumes[0], -350);
    EXPECT_EQ(volumes[1], -650);
    EXPECT_FALSE(sekvo::WavKeyVoiceActive(v));
    EXPECT_EQ(volumes.back(), -10000);
    EXPECT_EQ(volumes[volumes.size() - 2], -3050) << "freed once below -3000";
}

TEST_F(WavKeyVoices, ProgramChangesRouteAndDisableClearsEverything) {
    // A failed program change also removes the route that SetUp made; the old program does not
    // stay in force.
    EXPECT_FALSE(sekvo::WavKeyProgramChange(0, 5)) << "no wave set for program 5";
    EXPECT_FALSE(sekvo::WavKeyChannelRouted(0));
    EXPECT_TRUE(sekvo::WavKeyProgramChange(0, 0));
    EXPECT_TRUE(sekvo::WavKeyChannelRouted(0));
    svEnableWavKey(0, nullptr);
    EXPECT_FALSE(sekvo::WavKeyChannelRouted(0));
    EXPECT_FALSE(sekvo::WavKeyProgramChange(0, 0));
}

TEST_F(WavePlayer, DefinitionFaultsStopTheLoad) {
    // Only 100 frames long, as these cases check routes and voices and render nothing.
    std::string s = WriteTemp("wk_s.wav", WaveImage(RATE, 1, 16, Sine16(RATE, 220, 100)));
    struct Case {
        std::string text;
        // Whether a program change to 0 and to 1 succeeds after the load.
        bool program0, program1;
    };
    // A bad header or too many voices keeps what was read before it, while an unreadable sample
    // discards the whole set, program 0 included.
    const Case cases[] = {
        {"@0,1,0,0\n@1,1,0,0\n" + s + ",60,127\n", true, false},  // header after header
        // 1 + 31 voices reach the 32nd: the load stops; program 1 keeps its header but no sample
        {"@0,1,0,0\n" + s + ",60,127\n" + "@1,31,0,0\n" + s + ",60,127\n", true, true},
        {"@0,1,0,0\n" + s + ",60,127\n@1,1,0,0\n/no/file.wav,60,127\n", false, false},  // unreadable: all reset
        {"@0,1,0,0\n" + s + ",60,127\n@200,1,0,0\n" + s + ",60,127\n", true, false},  // program out of range
    };
    for (const Case& c : cases) {
        std::string def = WriteTemp("wk_case.def", Bytes(c.text.begin(), c.text.end()));
        svEnableWavKey(1, def.c_str());
        EXPECT_EQ(sekvo::WavKeyProgramChange(1, 0), c.program0) << c.text;
        EXPECT_EQ(sekvo::WavKeyProgramChange(1, 1), c.program1) << c.text;
        sekvo::WavKeyNoteOn(1, 60, 100, 1, 64, 1.0);
        EXPECT_EQ(sekvo::WavKeyVoiceOf(1, 60), -1) << "program 1 never sounds: " << c.text;
    }
    // Nine samples with one note each, 40 to 48. Note 47 belongs to the eighth and still plays, so
    // the refusal of the ninth leaves the earlier ones usable.
    std::string nine = "@0,1,0,0\n";
    for (int i = 0; i < 9; ++i) nine += s + "," + std::to_string(40 + i) + "," + std::to_string(40 + i) + "\n";
    std::string def = WriteTemp("wk_nine.def", Bytes(nine.begin(), nine.end()));
    svEnableWavKey(1, def.c_str());
    sekvo::WavKeyProgramChange(0, 0);
    sekvo::WavKeyNoteOn(0, 47, 100, 0, 64, 1.0);
    EXPECT_GE(sekvo::WavKeyVoiceOf(0, 47), 0);
    sekvo::WavKeyNoteOn(0, 48, 100, 0, 64, 1.0);
    EXPECT_EQ(sekvo::WavKeyVoiceOf(0, 48), -1) << "a ninth sample is refused";
}

// Counts that do not fit the 32 voices are refused as "too many voices"
// however large the number: the set before stays, the voice table is
// untouched past it.
TEST_F(WavePlayer, VoiceCountsThatDoNotFitAreRefused) {
    std::string s = WriteTemp("wk_big.wav", WaveImage(RATE, 1, 16, Sine16(RATE, 220, 100)));
    struct Case {
        const char* perSample;
        bool program1Sounds;
    };
    const Case cases[] = {
        {"30", true},            // voices 1 .. 30: the 31st voice is the last a set may take
        {"31", false},           // 1 + 31 reaches the 32nd
        {"2147483647", false},   // first voice 1 + this wraps an int
        {"99999999999", false},  // saturates to the same
    };
    for (const Case& c : cases) {
        std::string text = "@0,1,0,0\n" + s + ",60,127\n@1," + c.perSample + ",0,0\n" + s + ",60,127\n";
        std::string def = WriteTemp("wk_big.def", Bytes(text.begin(), text.end()));
        // The load's own verdict (svEnableWavKey reports none): 1, too many voices.
        EXPECT_EQ(sekvo::WavKeyEnable(def.c_str()), c.program1Sounds ? 0 : 1) << c.perSample;
        EXPECT_TRUE(sekvo::WavKeyProgramChange(1, 0)) << c.perSample;
        // Voice 0 shows that program 0 survives whatever happened to program 1's sample.
        sekvo::WavKeyNoteOn(1, 60, 100, 0, 64, 1.0);
        EXPECT_EQ(sekvo::WavKeyVoiceOf(1, 60), 0) << c.perSample;
        sekvo::WavKeyProgramChange(1, 1);
        // Note 60 still holds voice 0, so program 1's first voice is number 1.
        sekvo::WavKeyNoteOn(1, 61, 100, 1, 64, 1.0);
        EXPECT_EQ(sekvo::WavKeyVoiceOf(1, 61) == 1, c.program1Sounds) << c.perSample;
        int buffers = 0;
        // Counts the voices that own a buffer: 1 + 30 when the second sample fits, otherwise
        // program 0's single one.
        for (int v = 0; v < sekvo::WAVKEY_VOICES; ++v) buffers += sekvo::WavKeyVoiceBuffer(v) >= 0;
        EXPECT_EQ(buffers, c.program1Sounds ? 31 : 1) << c.perSample;
        sekvo::WavKeyAllOff();
    }
}

// The release step may be any number: the volume stays in -10000 .. 0 and a
// released voice is freed once it has fallen below -3000.
TEST_F(WavePlayer, ReleaseStepsOfAnySizeEndInSilence) {
    std::string s = WriteTemp("wk_rel.wav", WaveImage(RATE, 1, 16, Sine16(RATE, 220, RATE)));
    struct Case {
        const char* step;
        std::vector<int> volumes;  // after each release step until the voice is free
    };
    // Volumes start at -50. A step of 2950 gives exactly -3000, then -5950, and the third step
    // frees the voice. The larger steps stop at -10000 at once and free it on the second; for the
    // last one, -50 minus the step would not fit a 32-bit int.
    const Case cases[] = {
        {"2950", {-3000, -5950, -10000}},  // -3000 is not below -3000
        {"20000", {-10000, -10000}},
        {"2147483647", {-10000, -10000}},
    };
    for (const Case& c : cases) {
        std::string text = std::string("@0,1,0,") + c.step + "\n" + s + ",60,127\n";
        std::string def = WriteTemp("wk_rel.def", Bytes(text.begin(), text.end()));
        svEnableWavKey(1, def.c_str());
        ASSERT_TRUE(sekvo::WavKeyProgramChange(0, 0));
        sekvo::WavKeyNoteOn(0, 60, 127, 0, 64, 1.0);
        const int v = sekvo::WavKeyVoiceOf(0, 60);
        ASSERT_EQ(v, 0) << c.step;
        const int h = sekvo::WavKeyVoiceBuffer(v);
        sekvo::WavKeyNoteOff(0, 60);
        std::vector<int> volumes;
        for (int i = 0; i < 5 && sekvo::WavKeyVoiceActive(v); ++i) {
            sekvo::WavKeyReleaseStep();
            volumes.push_back(sekvo::BufferVolume(h));
        }
        // Comparing the whole list checks the number of steps as well as the volumes.
        EXPECT_EQ(volumes, c.volumes) << c.step;
        EXPECT_FALSE(sekvo::WavKeyVoiceActive(v)) << c.step;
    }
}
