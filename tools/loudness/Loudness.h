// Measures of rendered music and effects: integrated loudness (EBU R128,
// K-weighted and gated), true peak (4x oversampled), the share of energy
// below 40 Hz, the DC offset, and how far an effect stands above the music
// it is mixed into. Stereo float samples at any rate, full scale = 1.0.
#pragma once

#include <cstddef>
#include <vector>

namespace loudness {

struct Stereo {
    std::vector<float> l, r;
    size_t Frames() const { return l.size() < r.size() ? l.size() : r.size(); }
};

// Integrated loudness in LUFS (400 ms blocks, 75 % overlap, absolute gate
// -70 LUFS, relative gate -10 LU); -200 when every block is gated away.
double IntegratedLufs(const Stereo& s, int rate);

// Loudness of one stretch as one block, ungated (the mean square of the
// K-weighted channels summed), in LUFS; -200 for silence.
double BlockLufs(const Stereo& s, int rate, size_t first, size_t count);

// The K-weighted signal (both stages of the weighting filter), for block
// measures of many windows of the same stretch.
Stereo KWeighted(const Stereo& s, int rate);

// The highest absolute value of the signal upsampled 4 times, in dBTP
// (-200 for silence).
double TruePeakDb(const Stereo& s);

// The highest absolute sample value (0 .. ).
double SamplePeak(const Stereo& s);

// The share (0 .. 1) of the signal's energy below 40 Hz: the energy after a
// fourth-order Butterworth low-pass at 40 Hz over the whole energy.
double EnergyShareBelow40Hz(const Stereo& s, int rate);

// The larger of the two channels' mean values, as a magnitude.
double DcOffset(const Stereo& s);

// How far an effect stands above the music at one place: the 50 ms window
// in which the effect alone is loudest (K-weighted mean square), and the
// music's mean square in that same window; the result is the difference in
// dB. `at` is the effect's first frame in `music`; the K-weighted signals
// are given so that many places share one filtering.
double EffectMarginDb(const Stereo& musicK, const Stereo& effectK, size_t at, int rate);

double Db(double amplitude);  // 20 log10, -200 for 0

}  // namespace loudness
