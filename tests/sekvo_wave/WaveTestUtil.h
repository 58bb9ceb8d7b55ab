// Small WAVE files and offline measurements for the wave player tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace wavetest {

using Bytes = std::vector<uint8_t>;

inline void Le(Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A PCM WAVE image; fmtExtra adds bytes to the "fmt " chunk.
inline Bytes WaveImage(int rate, int channels, int bits, const Bytes& data, int fmtExtra = 0) {
    Bytes b = {'R', 'I', 'F', 'F'};
    Le(b, uint32_t(4 + 8 + 16 + fmtExtra + 8 + data.size()), 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Le(b, 16 + fmtExtra, 4);
    Le(b, 1, 2);
    Le(b, channels, 2);
    Le(b, rate, 4);
    Le(b, rate * channels * bits / 8, 4);
    Le(b, channels * bits / 8, 2);
    Le(b, bits, 2);
    for (int i = 0; i < fmtExtra; ++i) b.push_back(0);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Le(b, uint32_t(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A 16-bit mono sine of the given frequency and length.
inline Bytes Sine16(int rate, double hz, int frames, double amplitude = 0.5) {
    Bytes d;
    for (int i = 0; i < frames; ++i) {
        int16_t v = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
        Le(d, uint16_t(v), 2);
    }
    return d;
}

inline std::string WriteTemp(const std::string& name, const Bytes& b) {
    // Test processes run in parallel: every process has names of its own.
    std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return path;
}

struct Levels {
    double left = 0, right = 0;
};

inline double Db(double ratio) { return 20 * std::log10(ratio); }

// RMS of each channel of an interleaved 16-bit stereo stream.
inline Levels Rms(const std::vector<int16_t>& s) {
    double l = 0, r = 0;
    size_t n = s.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        l += double(s[2 * i]) * s[2 * i];
        r += double(s[2 * i + 1]) * s[2 * i + 1];
    }
    return {std::sqrt(l / n), std::sqrt(r / n)};
}

// Frequency of the left channel from its rising zero crossings.
inline double Frequency(const std::vector<int16_t>& s, int rate) {
    int first = -1, last = -1, count = 0;
    for (size_t i = 1; i < s.size() / 2; ++i) {
        if (s[2 * (i - 1)] < 0 && s[2 * i] >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++count;
        }
    }
    if (count < 2) return 0;
    return double(count - 1) * rate / (last - first);
}

}  // namespace wavetest
