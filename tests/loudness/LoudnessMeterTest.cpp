// The meter against signals whose figures follow from their definition:
// EBU Tech 3341's sine cases, a sine between its samples, a 20 Hz and a
// 1 kHz tone for the low end, a constant for DC, a burst over a bed for the
// effect margin.
#include <gtest/gtest.h>

#include <cmath>

#include "Loudness.h"

using namespace loudness;

namespace {

constexpr double PI = 3.14159265358979323846;

// A sine on both channels: pieces of (seconds, dBFS amplitude).
Stereo Sine(int rate, double hz, std::vector<std::pair<double, double>> pieces, double phase = 0)
{
    Stereo s;
    size_t i = 0;
    for (auto [seconds, dbfs] : pieces) {
        const double a = std::pow(10.0, dbfs / 20.0);
        for (size_t n = size_t(seconds * rate); n > 0; --n, ++i) {
            const float v = float(a * std::sin(2 * PI * hz * double(i) / rate + phase));
            s.l.push_back(v);
            s.r.push_back(v);
        }
    }
    return s;
}

}  // namespace

// A 1 kHz sine of amplitude A on both channels has a mean square of A^2/2
// per channel, A^2 for the pair. The K-weighting lifts 1 kHz by the 0.691 dB
// that the loudness formula's -0.691 takes off again, so the reading is
// 10 log10(A^2) = the sine's level in dBFS: -23 dBFS gives -23.0 LUFS
// (Tech 3341 case 1), -33 gives -33.0 (case 2), -20 gives -20.0. Cases 3 and
// 4 add quiet stretches that the gates must leave out. The same at 44.1 kHz,
// where the filter is derived again for the rate.
TEST(LoudnessMeter, ReadsTheTech3341SineCases)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> pieces;
        double lufs;
    };
    const Case cases[] = {
        {"case 1: -23 dBFS, 20 s", {{20, -23}}, -23.0},
        {"case 2: -33 dBFS, 20 s", {{20, -33}}, -33.0},
        {"-20 dBFS, 20 s", {{20, -20}}, -20.0},
        {"case 3: relative gate", {{10, -36}, {60, -23}, {10, -36}}, -23.0},
        {"case 4: both gates", {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}}, -23.0},
    };
    for (int rate : {48000, 44100})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            EXPECT_NEAR(IntegratedLufs(Sine(rate, 1000, c.pieces), rate), c.lufs, 0.1);
        }
    Stereo silence;
    silence.l.assign(48000, 0.0f);
    silence.r = silence.l;
    EXPECT_EQ(IntegratedLufs(silence, 48000), -200.0);
}

// A sine at a quarter of the rate, 45 degrees out of phase with the samples,
// never has a sample above A sin(45 deg): its sample peak is 3.01 dB under its
// true peak, which the 4x interpolation finds (to within its ripple). A sine
// on the samples' grid peak reads its own amplitude.
TEST(LoudnessMeter, FindsThePeakBetweenSamples)
{
    const Stereo between = Sine(48000, 12000, {{1, -6}}, PI / 4);
    EXPECT_NEAR(Db(SamplePeak(between)), -6.0 - 3.01, 0.01);
    EXPECT_NEAR(TruePeakDb(between), -6.0, 0.3);
    const Stereo onGrid = Sine(48000, 1000, {{1, -6}}, 0);
    EXPECT_NEAR(TruePeakDb(onGrid), -6.0, 0.05);
}

// A fourth-order Butterworth low-pass at 40 Hz passes |H|^2 = 1/(1+(f/40)^8):
// 20 Hz keeps 0.996 of its energy, 1 kHz about 6.6e-12, an equal-energy mix of
// the two half of 0.996.
TEST(LoudnessMeter, TellsTheEnergyBelow40Hz)
{
    const int rate = 44100;
    const Stereo low = Sine(rate, 20, {{4, -10}}), high = Sine(rate, 1000, {{4, -10}});
    EXPECT_NEAR(EnergyShareBelow40Hz(low, rate), 1.0 / (1.0 + std::pow(0.5, 8)), 0.01);
    EXPECT_LT(EnergyShareBelow40Hz(high, rate), 1e-5);  // the onset step alone
    Stereo mix = low;
    for (size_t i = 0; i < mix.l.size(); ++i) mix.l[i] += high.l[i], mix.r[i] += high.r[i];
    EXPECT_NEAR(EnergyShareBelow40Hz(mix, rate), 0.5 / (1.0 + std::pow(0.5, 8)), 0.01);
}

// The offset is a magnitude, of whichever channel has the larger one; the
// true peak too is the higher of the two channels, each one alone.
TEST(LoudnessMeter, MeasuresDcAsTheLargerChannelMean)
{
    Stereo s = Sine(44100, 440, {{1, -6}});  // a whole number of cycles: mean 0
    EXPECT_LT(DcOffset(s), 1e-5);
    struct Case {
        double left, right, dc;
    };
    for (const Case c : {Case{0, 0.002, 0.002}, Case{-0.003, 0.001, 0.003}, Case{0.001, -0.004, 0.004}}) {
        Stereo t = s;
        for (float& v : t.l) v += float(c.left);
        for (float& v : t.r) v += float(c.right);
        EXPECT_NEAR(DcOffset(t), c.dc, 1e-5) << c.left << " " << c.right;
    }
}

TEST(LoudnessMeter, TakesTheTruePeakOfEitherChannel)
{
    const Stereo tone = Sine(48000, 1000, {{1, -6}});
    for (bool right : {false, true}) {
        Stereo s = tone;
        std::fill(right ? s.l.begin() : s.r.begin(), right ? s.l.end() : s.r.end(), 0.0f);
        EXPECT_NEAR(TruePeakDb(s), -6.0, 0.05) << (right ? "right" : "left");
        EXPECT_NEAR(Db(SamplePeak(s)), -6.0, 0.05) << (right ? "right" : "left");
    }
}

// A 1 kHz burst of 80 ms, 6 dB above a 1 kHz bed: its loudest 50 ms stand
// 20 log10(2) = 6.02 dB above the bed, wherever it starts; where the bed is
// silent the margin is unbounded.
TEST(LoudnessMeter, GivesTheEffectMarginInItsLoudestFiftyMs)
{
    const int rate = 44100;
    const Stereo bed = KWeighted(Sine(rate, 1000, {{2, -26}}), rate);
    const Stereo burst = KWeighted(Sine(rate, 1000, {{0.08, -20}, {0.2, -200}}), rate);
    for (size_t at : {size_t(4410), size_t(30000)}) EXPECT_NEAR(EffectMarginDb(bed, burst, at, rate), 6.02, 0.1) << at;
    Stereo quiet = bed;
    std::fill(quiet.l.begin(), quiet.l.end(), 0.0f);
    std::fill(quiet.r.begin(), quiet.r.end(), 0.0f);
    EXPECT_GT(EffectMarginDb(quiet, burst, 4410, rate), 100.0);
}
