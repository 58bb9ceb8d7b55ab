// The recipes' drive: saturation before the peak is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Effects.h"

namespace {

std::string Recipe(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + "drive-" + name + ".txt";
    std::ofstream(path) << text;
    return path;
}

// RMS over peak of the middle half (the ends fade).
double RmsOverPeak(const std::vector<int16_t>& s, int& peak)
{
    double sum = 0;
    peak = 0;
    for (size_t i = s.size() / 4; i < s.size() * 3 / 4; ++i) {
        sum += double(s[i]) * s[i];
        peak = std::max(peak, std::abs(int(s[i])));
    }
    return std::sqrt(sum / double(s.size() * 3 / 4 - s.size() / 4)) / peak;
}

}  // namespace

// The peak stays where the recipe puts it, and a sine bent towards a square
// holds more of it: its RMS over its peak rises from a sine's 1/sqrt(2)
// towards a square's 1 (tanh(5 sin x) / tanh(5) has about 0.93).
TEST(EffectDrive, KeepsThePeakAndRaisesTheLevel)
{
    const std::string tone = "length 0.5\npeak 0.5\nlayer tone wave=sine freq=441 amp=1\n";
    std::vector<int16_t> plain, driven;
    std::string err;
    ASSERT_EQ(SynthesiseEffect(Recipe("plain", tone), plain, err), 0) << err;
    ASSERT_EQ(SynthesiseEffect(Recipe("driven", tone + "drive 5\n"), driven, err), 0) << err;
    int plainPeak = 0, drivenPeak = 0;
    EXPECT_NEAR(RmsOverPeak(plain, plainPeak), 1 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(RmsOverPeak(driven, drivenPeak), 0.93, 0.02);
    EXPECT_NEAR(drivenPeak, 0.5 * 32767, 2);
}

// The bend does not depend on how loud the layers are: the mix is scaled to
// meet tanh at `drive` first, so a layer at a tenth of the level is bent just
// as much (0.93 again, where tanh(0.5 sin x) would stay nearly a sine).
TEST(EffectDrive, BendsAQuietMixAsMuchAsALoudOne)
{
    std::vector<int16_t> quiet;
    std::string err;
    ASSERT_EQ(SynthesiseEffect(Recipe("quiet", "length 0.5\npeak 0.5\ndrive 5\nlayer tone wave=sine freq=441 amp=0.1\n"),
                               quiet, err),
              0)
        << err;
    int peak = 0;
    EXPECT_NEAR(RmsOverPeak(quiet, peak), 0.93, 0.02);
}

// Both ends of the range, 1 and 20, are drives.
TEST(EffectDrive, TakesBothEndsOfItsRange)
{
    for (const char* drive : {"1", "20"}) {
        const std::string text = std::string("drive ") + drive + "\nlayer tone\n";
        std::vector<int16_t> samples;
        std::string err;
        EXPECT_EQ(SynthesiseEffect(Recipe(std::string("end") + drive, text), samples, err), 0) << text << err;
    }
}

TEST(EffectDrive, OutOfRangeOrMissingIsAnError)
{
    int n = 0;
    for (const char* text : {"drive 0.5\nlayer tone\n", "drive 25\nlayer tone\n", "drive hot\nlayer tone\n", "drive\nlayer tone\n"}) {
        std::vector<int16_t> samples;
        std::string err;
        EXPECT_NE(SynthesiseEffect(Recipe("bad" + std::to_string(n++), text), samples, err), 0) << text;
        EXPECT_NE(err, "") << text;
    }
}
