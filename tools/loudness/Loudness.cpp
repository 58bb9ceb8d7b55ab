/*
 * Turns stereo sample buffers into single figures for level, peak, bass content, offset and effect
 * over music. The loudness path runs each channel through two K-weighting filters, averages the
 * squares over windows and converts the result to decibels, while the peak, bass and offset
 * measures read the unweighted samples. Filter state lives in local variables and starts at zero
 * for each channel, so calls do not affect one another; only the interpolation table is kept
 * between calls. Silence is reported as -200 by the decibel measures, which avoids a logarithm of
 * zero.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>

namespace loudness {

namespace {

constexpr double PI = 3.14159265358979323846;

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;  // transposed direct form II

    double Step(double x)
    {
        // The order matters: y needs the old z1, and z1 must take the old z2 before z2 is
        // overwritten. The state belongs to one signal, so every channel needs its own Biquad.
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting for any sample rate, from the analogue
// prototype's corner frequencies, gains and Q by the bilinear transform (at
// 48 kHz they give the coefficients of ITU-R BS.1770).
Biquad KShelf(int rate)
{
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent places the corner exactly at f0 after the bilinear transform. It needs f0 below
    // half the rate, so the shelf needs a rate above about 3364 Hz.
    const double k = std::tan(PI * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    // With these terms the gain is 1 at 0 Hz and vh, about 1.585, at half the sample rate.
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad KHighPass(int rate)
{
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(PI * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    // The taps sum to zero, which removes a constant offset entirely. They are not divided by a0,
    // so the gain at half the sample rate is a0, about 1.005 at 48 kHz.
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

// A second-order low-pass section (bilinear transform of 1 / (s^2 + s/q + 1)).
Biquad LowPass(int rate, double f0, double q)
{
    const double w = 2.0 * PI * f0 / rate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0 = (1.0 - c) / 2.0 / a0;
    f.b1 = (1.0 - c) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

// Takes the sum over both channels, not their average: 0.1 gives -10.691. The -200 floor lies
// below the -70 gate, so silent blocks drop out of the integrated measure.
double Lufs(double meanSquareSum) { return meanSquareSum > 0 ? -0.691 + 10.0 * std::log10(meanSquareSum) : -200.0; }

// Sum over both channels of the mean square of frames [first, first + count).
double MeanSquare(const Stereo& k, size_t first, size_t count)
{
    double sum = 0;
    for (size_t i = first; i < first + count; ++i)
        sum += double(k.l[i]) * k.l[i] + double(k.r[i]) * k.r[i];
    return count ? sum / double(count) : 0.0;
}

// 4x interpolation: a windowed sinc of 12 taps per phase, each phase scaled
// to unit gain at 0 Hz.
constexpr int TP_FACTOR = 4, TP_TAPS = 12;

struct Interpolator {
    double h[TP_FACTOR][TP_TAPS];
    Interpolator()
    {
        const int n = TP_FACTOR * TP_TAPS;
        const double centre = (n - 1) / 2.0;
        for (int p = 0; p < TP_FACTOR; ++p) {
            double sum = 0;
            for (int t = 0; t < TP_TAPS; ++t) {
                const int i = t * TP_FACTOR + p;
                // The centre is 23.5, so x never comes nearer to 0 than 0.125. The four phases
                // therefore fall between the input samples and none of them reproduces a sample
                // itself.
                const double x = (i - centre) / TP_FACTOR;
                const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(PI * x) / (PI * x);
                const double window = 0.5 - 0.5 * std::cos(2.0 * PI * (i + 0.5) / n);
                h[p][t] = sinc * window;
                sum += h[p][t];
            }
            for (int t = 0; t < TP_TAPS; ++t) h[p][t] /= sum;
        }
    }
};

double ChannelTruePeak(const std::vector<float>& x, size_t frames)
{
    static const Interpolator ip;
    double peak = 0;
    // The input samples are checked first because no phase lands on them. This pass also covers
    // the ends of the signal and inputs shorter than 12 frames, where the interpolation loop does
    // not run.
    for (size_t i = 0; i < frames; ++i) peak = std::max(peak, double(std::fabs(x[i])));
    for (size_t i = 0; i + TP_TAPS <= frames; ++i)
        for (int p = 0; p < TP_FACTOR; ++p) {
            double y = 0;
            for (int t = 0; t < TP_TAPS; ++t) y += ip.h[p][t] * x[i + size_t(TP_TAPS - 1 - t)];
            peak = std::max(peak, std::fabs(y));
        }
    return peak;
}

}  // namespace

double Db(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -200.0; }

Stereo KWeighted(const Stereo& s, int rate)
{
    Stereo k;
    const size_t n = s.Frames();
    k.l.resize(n);
    k.r.resize(n);
    for (int c = 0; c < 2; ++c) {
        Biquad shelf = KShelf(rate), high = KHighPass(rate);
        const std::vector<float>& in = c == 0 ? s.l : s.r;
        std::vector<float>& out = c == 0 ? k.l : k.r;
        for (size_t i = 0; i < n; ++i) out[i] = float(high.Step(shelf.Step(in[i])));
    }
    return k;
}

double IntegratedLufs(const Stereo& s, int rate)
{
    const Stereo k = KWeighted(s, rate);
    // At 44100 Hz a block is 17640 frames and a hop 4410. A tail that does not fill a block is not
    // measured, so a signal under 400 ms gives -200.
    const size_t block = size_t(rate) * 4 / 10, hop = size_t(rate) / 10;
    std::vector<double> z;
    for (size_t at = 0; at + block <= k.Frames(); at += hop) z.push_back(MeanSquare(k, at, block));
    double sum = 0;
    size_t count = 0;
    for (double v : z)
        if (Lufs(v) > -70.0) sum += v, ++count;
    if (count == 0) return -200.0;
    // The mean is taken over energies, not decibels. With equal numbers of blocks at -20 and -50
    // it is about -23, the gate becomes -33, and the second pass keeps just the -20 blocks.
    const double relativeGate = Lufs(sum / double(count)) - 10.0;
    sum = 0;
    count = 0;
    for (double v : z)
        if (Lufs(v) > -70.0 && Lufs(v) > relativeGate) sum += v, ++count;
    return count ? Lufs(sum / double(count)) : -200.0;
}

double BlockLufs(const Stereo& s, int rate, size_t first, size_t count)
{
    // The whole signal is filtered before the stretch is cut out, so the filters carry the history
    // before first instead of starting from rest there.
    const Stereo k = KWeighted(s, rate);
    if (first >= k.Frames()) return -200.0;
    count = std::min(count, k.Frames() - first);
    return Lufs(MeanSquare(k, first, count));
}

double TruePeakDb(const Stereo& s)
{
    return Db(std::max(ChannelTruePeak(s.l, s.Frames()), ChannelTruePeak(s.r, s.Frames())));
}

double SamplePeak(const Stereo& s)
{
    double peak = 0;
    for (size_t i = 0; i < s.Frames(); ++i) peak = std::max({peak, double(std::fabs(s.l[i])), double(std::fabs(s.r[i]))});
    return peak;
}

double EnergyShareBelow40Hz(const Stereo& s, int rate)
{
    double low = 0, all = 0;
    for (int c = 0; c < 2; ++c) {
        // These two Q values in cascade make the fourth-order Butterworth response; two sections
        // of equal Q would not.
        Biquad a = LowPass(rate, 40.0, 0.5411961001461969), b = LowPass(rate, 40.0, 1.3065629648763766);
        const std::vector<float>& x = c == 0 ? s.l : s.r;
        for (size_t i = 0; i < s.Frames(); ++i) {
            const double y = b.Step(a.Step(x[i]));
            low += y * y;
            all += double(x[i]) * x[i];
        }
    }
    return all > 0 ? low / all : 0.0;
}

double DcOffset(const Stereo& s)
{
    const size_t n = s.Frames();
    if (n == 0) return 0.0;
    double l = 0, r = 0;
    for (size_t i = 0; i < n; ++i) l += s.l[i], r += s.r[i];
    // Each channel is summed with its sign and compared separately, so opposite offsets do not
    // cancel: means of 0.02 and -0.03 give 0.03.
    return std::max(std::fabs(l), std::fabs(r)) / double(n);
}

double EffectMarginDb(const Stereo& musicK, const Stereo& effectK, size_t at, int rate)
{
    const size_t window = size_t(rate) / 20, hop = std::max<size_t>(1, size_t(rate) / 1000);
    double best = -1, bestMusic = 0;
    for (size_t w = 0; w + window <= effectK.Frames(); w += hop) {
        const double e = MeanSquare(effectK, w, window);
        // Windows that would run past the end of the music are passed over. Starting best at -1
        // lets a silent window count, and the test below then treats silence and no fitting window
        // alike.
        if (e > best && at + w + window <= musicK.Frames()) best = e, bestMusic = MeanSquare(musicK, at + w, window);
    }
    if (best <= 0) return -200.0;
    if (bestMusic <= 0) return 200.0;
    return 10.0 * std::log10(best / bestMusic);
}

}  // namespace loudness
