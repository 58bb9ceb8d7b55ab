// The mixer's cost: 32 wave buffers sounding at once plus the built-in
// synthesizer playing a dense song, rendered offline. Reported as the time
// for one second of output, which is the share of real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Mixer.h"
#include "TestApi.h"
#include "sekvo.h"

namespace {

void Le(std::vector<uint8_t>& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& b) {
    std::string path = "/tmp/kavro_bench_" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return path;
}

// A 20-second 16-bit mono tone at 22050 Hz.
std::string ToneFile(int k) {
    std::vector<uint8_t> d;
    const int rate = 22050, frames = rate * 20;
    for (int i = 0; i < frames; ++i) Le(d, uint16_t(int16_t(8000 * std::sin(i * (0.05 + 0.01 * k)))), 2);
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    Le(b, uint32_t(36 + d.size()), 4);
    for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
    Le(b, 16, 4);
    Le(b, 1, 2);
    Le(b, 1, 2);
    Le(b, rate, 4);
    Le(b, rate * 2, 4);
    Le(b, 2, 2);
    Le(b, 16, 2);
    for (char c : std::string("data")) b.push_back(uint8_t(c));
    Le(b, uint32_t(d.size()), 4);
    b.insert(b.end(), d.begin(), d.end());
    return WriteFile("tone" + std::to_string(k) + ".wav", b);
}

// Sixteen channels of chords, a note every 50 ms on each, for a minute.
std::string DenseSong() {
    std::vector<uint8_t> t;
    for (int ch = 0; ch < 16; ++ch) {
        t.insert(t.end(), {0x00, uint8_t(0xC0 | ch), uint8_t(ch * 5)});
    }
    for (int step = 0; step < 1200; ++step) {
        for (int ch = 0; ch < 16; ++ch) {
            uint8_t note = uint8_t(48 + (step * 7 + ch * 3) % 36);
            t.insert(t.end(), {0x00, uint8_t(0x90 | ch), note, 90});
        }
        t.insert(t.end(), {0x0A, 0x80, uint8_t(48 + (step * 7) % 36), 0});  // 10 ticks = 50 ms at 96/500 ms
        for (int ch = 1; ch < 16; ++ch) t.insert(t.end(), {0x00, uint8_t(0x80 | ch), uint8_t(48 + (step * 7 + ch * 3) % 36), 0});
    }
    t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(t.size() >> s));
    b.insert(b.end(), t.begin(), t.end());
    return WriteFile("dense.mid", b);
}

void BM_Mix32VoicesAndSynth(benchmark::State& state) {
    sekvo::TestUseSimulatedTimer(true);
    sekvo::TestUseOfflineAudio(true);
    if (svInit(-1) != SV_OK) {
        state.SkipWithError("no built-in synthesizer");
        return;
    }
    svInitWave(nullptr, 0);
    for (int k = 0; k < 32; ++k) svLoadWaveFile(k, ToneFile(k).c_str());
    const bool withSong = state.range(0) != 0;
    if (withSong) {
        svLoadMID(DenseSong().c_str(), 0);
        svPlay(0);
    }
    const int rate = sekvo::MixerSampleRate();
    std::vector<int16_t> out(size_t(rate) * 2);
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 32; ++k) svPlayWave(k);
        state.ResumeTiming();
        for (int ms = 0; ms < 1000; ms += 10) {  // one second: the ticks and the audio they belong to
            sekvo::SekvoTickForTest(10);
            sekvo::MixerRenderOffline(out.data() + size_t(ms) * rate / 1000 * 2, rate / 100);
        }
    }
    state.counters["share_of_real_time"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    svEnd();
}
// Arg 0: the 32 wave voices over a silent synthesizer; 1: with the dense song.
BENCHMARK(BM_Mix32VoicesAndSynth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
