#include "OutputChain.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace dsp {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double CUTOFF_HZ = 30.0;
constexpr double CEILING = 0.8413951416451951;  // -1.5 dB
constexpr double RELEASE_S = 0.08;

// Interpolation at a quarter, half and three quarters of the way between the
// two middle frames of eight: a Hann-windowed sinc, each phase summing to 1.
struct Phases {
    double h[3][OutputChain::TAPS];
    Phases()
    {
        for (int p = 0; p < 3; ++p) {
            const double frac = (p + 1) / 4.0;
            double sum = 0;
            for (int t = 0; t < OutputChain::TAPS; ++t) {
                const double x = t - (OutputChain::TAPS / 2 - 1) - frac;  // distance from the point
                const double sinc = std::sin(PI * x) / (PI * x);
                const double window = 0.5 + 0.5 * std::cos(PI * x / (OutputChain::TAPS / 2));
                h[p][t] = sinc * window;
                sum += h[p][t];
            }
            for (double& v : h[p]) v /= sum;
        }
    }
};

const Phases& InterpolationPhases()
{
    static const Phases phases;
    return phases;
}

}  // namespace

OutputChain::OutputChain(int rate)
{
    // Second-order Butterworth high-pass by the bilinear transform.
    const double w = 2.0 * PI * CUTOFF_HZ / rate;
    const double alpha = std::sin(w) / (2.0 * std::sqrt(0.5)), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    b0_ = (1.0 + c) / 2.0 / a0;
    b1_ = -(1.0 + c) / a0;
    b2_ = b0_;
    a1_ = -2.0 * c / a0;
    a2_ = (1.0 - alpha) / a0;
    release_ = 1.0 - std::exp(-1.0 / (RELEASE_S * rate));
    InterpolationPhases();
    Reset();
}

void OutputChain::Reset()
{
    hpL_ = hpR_ = HighPass{};
    std::fill(std::begin(histL_), std::end(histL_), 0.0f);
    std::fill(std::begin(histR_), std::end(histR_), 0.0f);
    std::fill(std::begin(delayL_), std::end(delayL_), 0.0f);
    std::fill(std::begin(delayR_), std::end(delayR_), 0.0f);
    std::fill(std::begin(need_), std::end(need_), 1.0);
    std::fill(std::begin(held_), std::end(held_), 1.0);
    heldSum_ = LOOKAHEAD;
    hist_ = delay_ = ring_ = 0;
    gain_ = 1.0;
}

double OutputChain::Filter(HighPass& f, double x) const
{
    const double y = b0_ * x + b1_ * f.x1 + b2_ * f.x2 - a1_ * f.y1 - a2_ * f.y2;
    f.x2 = f.x1;
    f.x1 = x;
    f.y2 = f.y1;
    f.y1 = y;
    return y;
}

// The largest magnitude at the frame TAPS/2 - 1 back from the newest and
// between it and the next one.
double OutputChain::PeakAround(const float* history, int newest) const
{
    const Phases& ph = InterpolationPhases();
    double frame[TAPS];
    for (int t = 0; t < TAPS; ++t) frame[t] = history[(newest + 1 + t) % TAPS];  // oldest first
    double peak = std::fabs(frame[TAPS / 2 - 1]);
    for (int p = 0; p < 3; ++p) {
        double y = 0;
        for (int t = 0; t < TAPS; ++t) y += ph.h[p][t] * frame[t];
        peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

void OutputChain::Process(float* left, float* right, int frames)
{
    const double gainStep = (gainTarget_ - gainNow_) / RAMP;
    for (int i = 0; i < frames; ++i) {
        if (gainNow_ != gainTarget_)
            gainNow_ = std::fabs(gainTarget_ - gainNow_) <= std::fabs(gainStep) ? gainTarget_ : gainNow_ + gainStep;
        const float l = float(Filter(hpL_, left[i] * gainNow_)), r = float(Filter(hpR_, right[i] * gainNow_));
        histL_[hist_] = l;
        histR_[hist_] = r;
        const double peak = std::max(PeakAround(histL_, hist_), PeakAround(histR_, hist_));
        hist_ = (hist_ + 1) % TAPS;

        // The gain holds the lowest need of the look-ahead, recovers slowly,
        // and is averaged over the look-ahead so that it falls smoothly.
        need_[ring_] = peak > CEILING ? CEILING / peak : 1.0;
        double lowest = 1.0;
        for (double v : need_) lowest = std::min(lowest, v);
        gain_ = std::min(lowest, gain_ + (1.0 - gain_) * release_);
        heldSum_ += gain_ - held_[ring_];
        held_[ring_] = gain_;
        ring_ = (ring_ + 1) % LOOKAHEAD;
        double smooth = heldSum_ / LOOKAHEAD;
        if (ring_ == 0) {  // take the rounding out of the running sum now and then
            heldSum_ = 0;
            for (double v : held_) heldSum_ += v;
            smooth = heldSum_ / LOOKAHEAD;
        }
        if (smooth > 1.0) smooth = 1.0;

        delayL_[delay_] = l;
        delayR_[delay_] = r;
        delay_ = (delay_ + 1) % (DELAY + 1);
        // The oldest frame of the delay line is DELAY frames old.
        left[i] = float(delayL_[delay_] * smooth);
        right[i] = float(delayR_[delay_] * smooth);
    }
}

}  // namespace dsp
