#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "SmfScan.h"
#include "xmidi_test.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// Splits v into groups of seven bits, lowest first, and writes them out in reverse. All but the
// last byte written carry the top bit: 480 is 3 * 128 + 96 and becomes 0x83 0x60. Five groups are
// enough for 32 bits.
void PutVlq(Bytes& b, uint32_t v) {
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = 0x80 | (v & 0x7F);
    while (n) b.push_back(tmp[--n]);
}

// Header fields are big-endian: the format is at bytes 8 and 9, the track count at 10 and 11, the
// division at 12 and 13. The count gets one byte, so at most 255 tracks fit.
Bytes Smf(int division, const std::vector<Bytes>& tracks) {
    Bytes b = {'M', 'T', 'h', 'd'};
    Put32(b, 6);
    b.insert(b.end(), {0, 1, 0, uint8_t(tracks.size()), uint8_t(division >> 8), uint8_t(division)});
    for (const Bytes& t : tracks) {
        b.insert(b.end(), {'M', 'T', 'r', 'k'});
        Put32(b, uint32_t(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

struct Track {
    Bytes b;
    // delta counts from the previous event of this track. The bytes go in unchecked, which lets a
    // caller leave out the status byte for running status.
    Track& Ev(uint32_t delta, std::initializer_list<uint8_t> bytes) {
        PutVlq(b, delta);
        b.insert(b.end(), bytes);
        return *this;
    }
    Bytes End() {
        Ev(0, {0xFF, 0x2F, 0x00});
        return b;
    }
};

// Conductor with 120 bpm, then 60 bpm from tick 960; loop mark at 480 (500 ms), jump at 1920 (3000 ms).
Bytes LoopSong() {
    Bytes conductor = Track()
                          .Ev(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})
                          .Ev(960, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40})
                          .End();
    // Note 60 sounds from tick 480 to 960 and note 64 from 1440 to 1920, where the jump comes just
    // before its release.
    Bytes notes = Track()
                      .Ev(0, {0xC0, 0x00})
                      .Ev(480, {0xFF, 0x7F, 0x02, 0x58, 0x00})
                      .Ev(0, {0x90, 60, 100})
                      .Ev(480, {60, 0})  // running status
                      .Ev(480, {0x90, 64, 100})
                      .Ev(480, {0xFF, 0x7F, 0x02, 0x58, 0x01})
                      .Ev(0, {0x80, 64, 0})
                      .End();
    return Smf(480, {conductor, notes});
}

}  // namespace

TEST(SmfScan, TempoMapAndLoopPoints) {
    Bytes song = LoopSong();
    xmidi::SmfInfo info = xmidi::ScanSmf(song.data(), song.size());
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.division, 480);
    EXPECT_EQ(info.markTick, 480);
    EXPECT_EQ(info.jumpTick, 1920);
    EXPECT_DOUBLE_EQ(xmidi::TickToMs(info, 480), 500.0);
    EXPECT_DOUBLE_EQ(xmidi::TickToMs(info, 960), 1000.0);
    // 960 ticks at 500 ms a quarter make 1000 ms; the next 480 at the slower tempo add another
    // 1000.
    EXPECT_DOUBLE_EQ(xmidi::TickToMs(info, 1440), 2000.0);
    EXPECT_DOUBLE_EQ(xmidi::TickToMs(info, 1920), 3000.0);
}

TEST(SmfScan, RefusesOrCutsMalformedFilesSafely) {
    Bytes song = LoopSong();
    // Every truncation must scan without reading past the end.
    for (size_t n = 0; n < song.size(); ++n) {
        Bytes cut(song.begin(), song.begin() + long(n));
        xmidi::SmfInfo info = xmidi::ScanSmf(cut.data(), cut.size());
        // The header takes 14 bytes, 8 for the chunk's name and length and 6 of data. Longer cuts
        // may be valid or not; they only have to be scanned.
        if (n < 14) {
            EXPECT_FALSE(info.valid);
        }
    }
    Bytes format2 = song;
    format2[9] = 2;
    EXPECT_FALSE(xmidi::ScanSmf(format2.data(), format2.size()).valid);
    Bytes smpte = song;
    // A division with its top bit set counts SMPTE frames instead of ticks per quarter.
    smpte[12] = 0xE7;
    EXPECT_FALSE(xmidi::ScanSmf(smpte.data(), smpte.size()).valid);
    Bytes zeroDivision = song;
    zeroDivision[12] = zeroDivision[13] = 0;
    EXPECT_FALSE(xmidi::ScanSmf(zeroDivision.data(), zeroDivision.size()).valid);
}

// Each kind of event takes its own data bytes: a tempo change 100 ticks
// behind it, and the loop marks behind that, keep their ticks.
TEST(SmfScan, EveryEventKindTakesItsDataBytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> event;
    } cases[] = {
        {"note off", {0x80, 60, 0}},       {"note on", {0x91, 60, 100}},     {"key pressure", {0xA2, 60, 10}},
        {"controller", {0xB3, 7, 100}},    {"program", {0xC4, 5}},           {"channel pressure", {0xD5, 90}},
        {"pitch bend", {0xE6, 0, 64}},     {"system exclusive", {0xF0, 0x03, 0x7E, 0x7F, 0xF7}},
        {"escape", {0xF7, 0x02, 0xF8, 0xFA}}, {"text", {0xFF, 0x01, 0x03, 'a', 'b', 'c'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Track t;
        t.Ev(0, {}).b.insert(t.b.end(), c.event.begin(), c.event.end());
        t.Ev(100, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40});      // 60 bpm from tick 100
        t.Ev(100, {0xFF, 0x7F, 0x02, 0x58, 0x00});            // mark at 200
        t.Ev(96, {0xFF, 0x7F, 0x02, 0x58, 0x01});             // jump at 296
        Bytes song = Smf(96, {t.End()});
        xmidi::SmfInfo info = xmidi::ScanSmf(song.data(), song.size());
        ASSERT_TRUE(info.valid);
        ASSERT_EQ(info.tempos.size(), 2u);
        EXPECT_EQ(info.tempos[1].tick, 100u);
        EXPECT_EQ(info.markTick, 200);
        EXPECT_EQ(info.jumpTick, 296);
        // 100 ticks at 120 bpm, then 100 at 60 bpm (96 ticks a quarter).
        EXPECT_NEAR(xmidi::TickToMs(info, 200), 100 * 500.0 / 96 + 100 * 1000.0 / 96, 1e-9);
    }
}

// A chunk that is not a track does not use up the header's track count:
// the tracks behind it are still read.
TEST(SmfScan, OtherChunksDoNotCountAsTracks) {
    Bytes conductor = Track().Ev(48, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}).End();
    Bytes loop = Track().Ev(96, {0xFF, 0x7F, 0x02, 0x58, 0x00}).Ev(192, {0xFF, 0x7F, 0x02, 0x58, 0x01}).End();
    Bytes song = Smf(96, {conductor, loop});
    // An "XFIH" chunk of 3 bytes between the header and the first track.
    Bytes other = {'X', 'F', 'I', 'H', 0, 0, 0, 3, 1, 2, 3};
    song.insert(song.begin() + 14, other.begin(), other.end());
    xmidi::SmfInfo info = xmidi::ScanSmf(song.data(), song.size());
    ASSERT_TRUE(info.valid);
    ASSERT_EQ(info.tempos.size(), 2u);
    EXPECT_EQ(info.tempos[1].tick, 48u);
    EXPECT_EQ(info.markTick, 96);
    EXPECT_EQ(info.jumpTick, 288);
}

TEST(SmfScan, JumpWithoutMarkIsNoLoop) {
    Bytes t = Track().Ev(10, {0xFF, 0x7F, 0x02, 0x58, 0x01}).End();
    Bytes song = Smf(96, {t});
    xmidi::SmfInfo info = xmidi::ScanSmf(song.data(), song.size());
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.markTick, -1);
    EXPECT_EQ(info.jumpTick, -1);
}

class XmidiPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XMIDI_AUDIO", "none", 1);
        if (XMIDIOpen() != 0) GTEST_SKIP() << "no General MIDI SoundFont";
    }
    // Runs after a skipped SetUp too, and after a test that has already closed the player.
    void TearDown() override { XMIDIClose(); }

    // Renders ms milliseconds and returns the peak sample.
    float Render(int ms) {
        // 441 frames are 10 ms at 44100 Hz, so 600 ms takes 60 blocks and a rest below 10 ms is
        // dropped. Only the left channel counts for the peak.
        float peak = 0;
        std::vector<float> l(441), r(441);
        for (int i = 0; i < ms / 10; ++i) {
            XMIDITestRender(l.data(), r.data(), 441);
            for (float v : l) peak = std::max(peak, std::abs(v));
        }
        return peak;
    }
    std::string Write(const Bytes& b) {
        std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_xmidi_song.mid";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        return path;
    }
};

TEST_F(XmidiPlayback, LoopsBetweenMarksAndReportsPosition) {
    ASSERT_EQ(XMIDIPlay(Write(LoopSong()).c_str()), 0);
    Render(600);
    long pos = XMIDIGetMillisecond();
    EXPECT_NEAR(pos, 600, 30);
    Render(3200);  // past the jump at 3000 ms: back to the mark at 500 ms
    pos = XMIDIGetMillisecond();
    EXPECT_GE(pos, 500);
    EXPECT_LT(pos, 1500);
    // The loop is 2500 ms long, so 5000 ms more are two whole rounds.
    Render(5000);
    EXPECT_GE(XMIDIGetMillisecond(), 500) << "still looping";
}

TEST_F(XmidiPlayback, VolumeZeroIsSilentAndStopEndsThePosition) {
    ASSERT_EQ(XMIDIPlay(Write(LoopSong()).c_str()), 0);
    float loud = Render(600);
    EXPECT_GT(loud, 0.001f);
    XMIDISetVolume(0);
    Render(200);  // let the gain change settle
    // This stretch runs from about 800 to 1100 ms and note 60 is held until 1000, so the silence
    // comes from the volume and not from a rest in the song.
    EXPECT_LT(Render(300), loud * 0.05f);
    XMIDISetVolume(500);
    EXPECT_EQ(XMIDITestVolume(), 128);
    XMIDIStop();
    EXPECT_EQ(XMIDIGetMillisecond(), -1);
    EXPECT_NE(XMIDIPlay("/nonexistent/file.mid"), 0);
}

// A change of the player (a new song over a playing one, stop, volume,
// close) happens under the lock that rendering takes: a player dropped
// outside it could be deleted while a block renders.
TEST_F(XmidiPlayback, EveryPlayerChangeRunsUnderTheRenderingLock) {
    // Only the difference counts, so misuse counted by earlier tests in this process does not fail
    // this one.
    int misuse = XMIDITestLockMisuse();
    std::string path = Write(LoopSong());
    ASSERT_EQ(XMIDIPlay(path.c_str()), 0);
    Render(50);
    ASSERT_EQ(XMIDIPlay(path.c_str()), 0);  // drops the playing one
    Render(50);
    XMIDISetVolume(64);
    XMIDIStop();
    XMIDIClose();
    EXPECT_EQ(XMIDITestLockMisuse(), misuse);
}

// XMIDI_AUDIO=file: the output is written at real time into a WAVE file whose
// sizes are filled in at the close.
TEST(XmidiFileOutput, WritesTheSongIntoAWaveFile) {
    std::string wav = ::testing::TempDir() + std::to_string(::getpid()) + "_xmidi_out.wav";
    std::string mid = ::testing::TempDir() + std::to_string(::getpid()) + "_xmidi_file_song.mid";
    Bytes song = LoopSong();
    std::FILE* f = std::fopen(mid.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(song.data(), 1, song.size(), f);
    std::fclose(f);
    setenv("XMIDI_AUDIO", "file", 1);
    setenv("XMIDI_AUDIO_FILE", wav.c_str(), 1);
    int opened = XMIDIOpen();
    setenv("XMIDI_AUDIO", "none", 1);
    unsetenv("XMIDI_AUDIO_FILE");
    if (opened != 0) GTEST_SKIP() << "no General MIDI SoundFont";
    ASSERT_EQ(XMIDIPlay(mid.c_str()), 0);
    // The note starts 500 ms in: wait (with a bound) until the song's own
    // position is past it, so the rendered output holds the note however
    // slowly the machine runs.
    const auto started = std::chrono::steady_clock::now();
    const auto bound = started + std::chrono::seconds(20);
    long reached = -1;
    while ((reached = XMIDIGetMillisecond()) < 700 && std::chrono::steady_clock::now() < bound) usleep(5 * 1000);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    XMIDIClose();
    ASSERT_GE(reached, 700) << "the song did not come past its note in time";

    f = std::fopen(wav.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes file;
    for (int c; (c = std::fgetc(f)) != EOF;) file.push_back(uint8_t(c));
    std::fclose(f);
    std::remove(wav.c_str());
    std::remove(mid.c_str());
    ASSERT_GT(file.size(), 44u);
    auto le32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24; };
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(24), 44100u);
    EXPECT_EQ(le32(40), file.size() - 44) << "data size filled in";
    EXPECT_EQ(le32(4), file.size() - 8);
    // Real time: the song came past 700 ms, and no more 16-bit stereo than
    // the time it ran (a busy machine may render a little behind, never ahead).
    const double seconds = double(file.size() - 44) / (44100 * 4);
    EXPECT_GE(seconds, 0.7);
    EXPECT_LE(seconds, elapsed + 0.25);
    int peak = 0;
    for (size_t i = 44; i + 1 < file.size(); i += 2) peak = std::max(peak, std::abs(int(int16_t(file[i] | file[i + 1] << 8))));
    EXPECT_GT(peak, 300);
}
