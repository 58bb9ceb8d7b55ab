// The output chain: the 30 Hz high-pass against DC, the true-peak limiter
// at -1.5 dB, the volume ramp; and the volume law.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Loudness.h"
#include "OutputChain.h"
#include "VolumeTaper.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int RATE = 44100;

struct Signal {
    std::vector<float> l, r;
};

Signal Sine(double hz, double amplitude, double seconds, double offset = 0.0, double phase = 0.0)
{
    Signal s;
    for (int i = 0; i < int(seconds * RATE); ++i) {
        const float v = float(offset + amplitude * std::sin(2 * PI * hz * i / RATE + phase));
        s.l.push_back(v);
        s.r.push_back(v);
    }
    return s;
}

// Through one chain in blocks of 64 frames, as the synthesizers render.
Signal Through(Signal s, dsp::OutputChain& chain)
{
    for (size_t at = 0; at < s.l.size(); at += 64) {
        const int n = int(std::min<size_t>(64, s.l.size() - at));
        chain.Process(&s.l[at], &s.r[at], n);
    }
    return s;
}

Signal Through(const Signal& s)
{
    dsp::OutputChain chain(RATE);
    return Through(s, chain);
}

double Peak(const std::vector<float>& x, size_t from)
{
    double p = 0;
    for (size_t i = from; i < x.size(); ++i) p = std::max(p, double(std::fabs(x[i])));
    return p;
}

double Mean(const std::vector<float>& x, size_t from)
{
    double m = 0;
    for (size_t i = from; i < x.size(); ++i) m += x[i];
    return m / double(x.size() - from);
}

loudness::Stereo AsStereo(const Signal& s, size_t from)
{
    loudness::Stereo t;
    t.l.assign(s.l.begin() + long(from), s.l.end());
    t.r.assign(s.r.begin() + long(from), s.r.end());
    return t;
}

}  // namespace

// A second-order Butterworth high-pass at 30 Hz passes |H|^2 = 1/(1+(30/f)^4):
// 3.01 dB down at 30 Hz, 19.1 dB at 10 Hz, nothing measurable at 1 kHz; a
// constant offset (0 Hz) goes entirely. Each tone is measured after a second
// of settling.
TEST(OutputChain, TakesOutDcAndTheLowestTonesOnly)
{
    struct Case {
        double hz;
        double db;
    };
    for (const Case c : {Case{1000, 0.0}, Case{30, -3.01}, Case{10, -19.14}}) {
        SCOPED_TRACE(c.hz);
        const Signal out = Through(Sine(c.hz, 0.5, 3.0, 0.25));
        EXPECT_NEAR(20 * std::log10(Peak(out.l, RATE) / 0.5), c.db, 0.05);
        EXPECT_LT(std::fabs(Mean(out.l, RATE)), 1e-4) << "a DC offset is left";
    }
}

// Under the ceiling the chain is only a delay: a -6 dBFS tone at 8 kHz comes
// out sample for sample DELAY frames late. The high-pass shifts its phase by
// about sqrt(2) x 30 / 8000 rad, which moves a sample by at most 0.5 x 0.0053;
// one frame off the delay would move it by up to 0.5 x 2 pi x 8000 / 44100.
TEST(OutputChain, BelowTheCeilingDelaysWithoutChangingTheLevel)
{
    const Signal in = Sine(8000, 0.5, 1.0);
    const Signal out = Through(in);
    double worst = 0;
    for (size_t i = RATE / 2; i < in.l.size(); ++i)
        worst = std::max(worst, double(std::fabs(out.l[i] - in.l[i - dsp::OutputChain::DELAY])));
    EXPECT_LT(worst, 0.0035);
}

// Above it the true peak (measured by the meter, 4x interpolated) stays at or
// under -1.5 dB: a tone 6 dB over full scale, and a tone at a quarter of the
// rate whose samples fall 45 degrees off its crests, so they read 3 dB under
// its true peak of 0 dBFS and only the interpolated peak shows it.
TEST(OutputChain, HoldsTheTruePeakUnderTheCeiling)
{
    const Signal loud = Through(Sine(1000, 2.0, 1.0));
    EXPECT_LE(loudness::TruePeakDb(AsStereo(loud, RATE / 10)), -1.4);
    EXPECT_GT(Peak(loud.l, RATE / 10), std::pow(10.0, -2.0 / 20)) << "limited more than it needed";
    const Signal between = Through(Sine(RATE / 4.0, 1.0, 1.0, 0.0, PI / 4));
    EXPECT_LE(loudness::TruePeakDb(AsStereo(between, RATE / 10)), -1.4);
}

// After a burst the gain comes back (80 ms time constant): a quiet tone a
// second later has its own level again.
TEST(OutputChain, RecoversAfterALoudBurst)
{
    Signal s = Sine(1000, 2.0, 0.2);
    const Signal quiet = Sine(1000, 0.25, 1.2);
    s.l.insert(s.l.end(), quiet.l.begin(), quiet.l.end());
    s.r.insert(s.r.end(), quiet.r.begin(), quiet.r.end());
    const Signal out = Through(s);
    EXPECT_NEAR(Peak(out.l, out.l.size() - RATE / 10), 0.25, 0.0025);
}

// The recovery follows the 80 ms time constant: a burst 6 dB over full scale
// needs a gain of g0 = 0.8414 / 2 (the ceiling over its true peak of 2.0), and
// t after the burst the gain is 1 - (1 - g0) e^(-t / 80 ms), seen on a quiet
// tone that follows it. Each reading is the tone's peak over the 2 ms up to t
// (the gain rises by under 1 % of the way in that time).
TEST(OutputChain, RecoversAlongItsReleaseTime)
{
    const double g0 = std::pow(10.0, -1.5 / 20) / 2.0;
    Signal s = Sine(1000, 2.0, 0.2);  // 200 whole cycles: the tone goes on in phase
    const Signal quiet = Sine(1000, 0.25, 0.4);
    s.l.insert(s.l.end(), quiet.l.begin(), quiet.l.end());
    s.r.insert(s.r.end(), quiet.r.begin(), quiet.r.end());
    const Signal out = Through(s);
    for (double t : {0.010, 0.080, 0.240}) {
        SCOPED_TRACE(t);
        const size_t end = size_t(0.2 * RATE) + size_t(dsp::OutputChain::DELAY) + size_t(t * RATE);
        double peak = 0;
        for (size_t i = end - RATE / 500; i < end; ++i) peak = std::max(peak, double(std::fabs(out.l[i])));
        EXPECT_NEAR(peak / 0.25, 1.0 - (1.0 - g0) * std::exp(-t / 0.08), 0.02);
    }
}

// The two channels share one gain: a peak on one channel alone is held under
// the ceiling, and the other channel falls with it, so the picture does not
// lean to one side.
TEST(OutputChain, OneLoudChannelIsLimitedAndTakesTheOtherAlong)
{
    for (bool loudRight : {false, true}) {
        SCOPED_TRACE(loudRight ? "right" : "left");
        const Signal loud = Sine(1000, 2.0, 1.0), soft = Sine(1000, 0.5, 1.0);
        Signal in;
        in.l = loudRight ? soft.l : loud.l;
        in.r = loudRight ? loud.r : soft.r;
        const Signal out = Through(in);
        const std::vector<float>& loudOut = loudRight ? out.r : out.l;
        const std::vector<float>& softOut = loudRight ? out.l : out.r;
        EXPECT_LE(loudness::TruePeakDb(AsStereo(out, RATE / 10)), -1.4);
        EXPECT_NEAR(Peak(softOut, RATE / 10) / Peak(loudOut, RATE / 10), 0.25, 0.005);
    }
}

// Reset forgets everything: what was playing does not come out of the delay
// line or ring on in the high-pass, and the next block starts from silence.
// The gain set before stays.
TEST(OutputChain, ResetStartsFromSilence)
{
    dsp::OutputChain chain(RATE);
    chain.SetGain(0.5);
    Through(Sine(1000, 0.5, 0.1, 0.3), chain);
    chain.Reset();
    Signal silence;
    silence.l.assign(256, 0.0f);
    silence.r = silence.l;
    const Signal after = Through(silence, chain);
    EXPECT_EQ(Peak(after.l, 0), 0.0);
    EXPECT_EQ(Peak(after.r, 0), 0.0);
    // An impulse after Reset comes out DELAY frames late at the gain set.
    Signal one = silence;
    one.l[0] = one.r[0] = 0.5f;
    const Signal out = Through(one, chain);
    EXPECT_NEAR(out.l[dsp::OutputChain::DELAY], 0.25, 0.0025);
}

// A new gain is reached over RAMP frames, in even steps, and then held.
TEST(OutputChain, RampsToANewGain)
{
    Signal impulse;
    impulse.l.assign(dsp::OutputChain::RAMP + 400, 0.0f);
    impulse.r = impulse.l;
    // The gain reached by frame k is what a unit impulse there comes out with,
    // DELAY frames later (the high-pass is nearly transparent for one frame).
    for (int k : {0, dsp::OutputChain::RAMP / 2 - 1, dsp::OutputChain::RAMP - 1, dsp::OutputChain::RAMP + 200}) {
        SCOPED_TRACE(k);
        dsp::OutputChain c(RATE);
        c.SetGain(0.25);
        Signal one = impulse;
        one.l[size_t(k)] = one.r[size_t(k)] = 0.5f;
        const Signal out = Through(one, c);
        const double expected = 1.0 - 0.75 * std::min(1.0, (k + 1.0) / dsp::OutputChain::RAMP);
        EXPECT_NEAR(out.l[size_t(k + dsp::OutputChain::DELAY)] / 0.5, expected, 0.01);
    }
}

// The volume law: linear in decibels over 96 dB, so a share of 0.5 is 48 dB
// down and 110/128 (four ticks into a one-second fade) is 13.5 dB down;
// silent at 0 and below, full at 1 and above.
TEST(VolumeTaper, FallsEvenlyInDecibels)
{
    struct Case {
        double share;
        double gain;
    };
    const Case cases[] = {
        {1.0, 1.0},
        {1.3, 1.0},
        {0.5, std::pow(10.0, -48.0 / 20)},
        {110.0 / 128, std::pow(10.0, -96.0 * 18 / 128 / 20)},
        {1.0 / 128, std::pow(10.0, -96.0 * 127 / 128 / 20)},
        {0.0, 0.0},
        {-0.2, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(dsp::TaperGain(c.share), c.gain, 1e-9 + c.gain * 1e-9) << c.share;
}
