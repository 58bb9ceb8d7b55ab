/*
 * Feeds wave images built in memory to ParseWave, first well-formed ones and then damaged copies.
 * A refusal counts only if the parser returns false and also leaves the output bytes empty.
 */
#include <gtest/gtest.h>

#include "WaveFile.h"
#include "WaveTestUtil.h"

using namespace wavetest;

TEST(WaveFile, ReadsPcmFormsTheMixerPlays) {
    struct Case {
        int rate, channels, bits;
    };
    for (Case c : {Case{22050, 1, 16}, Case{44100, 2, 16}, Case{11025, 1, 8}, Case{8000, 2, 8}}) {
        // Ten frames of data: 20 bytes for mono 16-bit, 40 for stereo 16-bit.
        Bytes data(size_t(c.channels * c.bits / 8 * 10), 0x40);
        Bytes img = WaveImage(c.rate, c.channels, c.bits, data, 2);  // an 18-byte fmt chunk
        sekvo::WaveData w;
        ASSERT_TRUE(sekvo::ParseWave(img.data(), img.size(), w)) << c.rate << " " << c.channels << " " << c.bits;
        EXPECT_EQ(w.format.samplesPerSec, uint32_t(c.rate));
        EXPECT_EQ(w.bytes.size(), data.size());
    }
}

TEST(WaveFile, RefusesMalformedFilesWithoutReadingPastThem) {
    Bytes good = WaveImage(22050, 1, 16, Sine16(22050, 440, 100));
    auto refused = [](Bytes img) {
        sekvo::WaveData w;
        return !sekvo::ParseWave(img.data(), img.size(), w) && w.bytes.empty();
    };
    Bytes longFmt = WaveImage(22050, 1, 16, Sine16(22050, 440, 10), int(sekvo::WAVE_FMT_MAX));
    EXPECT_TRUE(refused(longFmt)) << "fmt chunk larger than the read buffer";
    Bytes dataPastEnd = good;
    // Byte 40 is the lowest byte of the data length. 100 samples take 200 bytes, so the length
    // rises from 200 to 255.
    dataPastEnd[40] = 0xFF;  // data length beyond the file
    EXPECT_TRUE(refused(dataPastEnd));
    Bytes riffPastEnd = good;
    // Byte 7 is the highest byte of the RIFF size, which becomes at least 0x7F000000.
    riffPastEnd[7] = 0x7F;
    EXPECT_TRUE(refused(riffPastEnd));
    EXPECT_TRUE(refused(WaveImage(22050, 1, 24, Bytes(30, 0)))) << "24-bit";
    EXPECT_TRUE(refused(WaveImage(22050, 3, 16, Bytes(60, 0)))) << "three channels";
    Bytes adpcm = good;
    // Byte 20 holds the low byte of the format tag, where 1 is PCM.
    adpcm[20] = 2;
    EXPECT_TRUE(refused(adpcm));
    // The cuts start with an empty file and go up in steps of 7 bytes, through the headers and
    // into the samples.
    for (size_t n = 0; n < good.size(); n += 7) {
        EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + long(n)))) << "cut at " << n;
    }
}
