// What every rendered block of a synthesizer passes through before it
// leaves SEKVO or XMIDI (both libraries compile this file in): a high-pass
// at 30 Hz that takes out any DC offset of the SoundFont's samples, then a
// look-ahead limiter that keeps the true peak (the signal between the
// samples too) under a ceiling of -1.5 dB. Below the ceiling the limiter
// passes the samples unchanged, DELAY frames late (0.8 ms at 44100 Hz).
#pragma once

namespace dsp {

class OutputChain {
public:
    explicit OutputChain(int rate = 44100);
    // Forgets all history (the next block starts from silence).
    void Reset();
    // Filters `frames` frames of left and right in place.
    void Process(float* left, float* right, int frames);
    // The gain put on the input (the player's volume), reached by a ramp
    // over RAMP frames so that a step of the volume does not click. Reset
    // leaves it as it is.
    void SetGain(double gain) { gainTarget_ = gain; }

    static constexpr int RAMP = 64;
    static constexpr int LOOKAHEAD = 32;  // frames the gain may fall ahead of a peak
    static constexpr int TAPS = 8;        // interpolation taps per channel
    static constexpr int DELAY = LOOKAHEAD - 1 + TAPS / 2;  // frames of latency

private:
    struct HighPass {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    double Filter(HighPass& f, double x) const;
    double PeakAround(const float* history, int newest) const;

    double b0_, b1_, b2_, a1_, a2_;  // the high-pass
    double release_;                 // the gain's recovery per frame
    HighPass hpL_, hpR_;
    float histL_[TAPS], histR_[TAPS];  // the newest input frames, a ring
    int hist_ = 0;
    float delayL_[DELAY + 1], delayR_[DELAY + 1];  // input frames waiting for their gain
    int delay_ = 0;
    double need_[LOOKAHEAD];  // the gain each of the last frames needs
    double held_[LOOKAHEAD];  // the smoothed gain of the last frames
    double heldSum_ = 0;
    int ring_ = 0;
    double gain_ = 1.0;
    double gainTarget_ = 1.0, gainNow_ = 1.0;
};

}  // namespace dsp
