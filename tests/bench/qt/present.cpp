// The presentation step itself: a presented 640x480 frame to the image Qt
// shows. ScaleFrame alone (the one pass: palette look-up, whole-factor
// scaling, the write), and the real window's repaint under the offscreen
// platform, in a window and full screen at 1920x1080 (factor 2, centred),
// with every pixel changed and with nothing changed. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <vector>

#include "gfx/ChangedCells.h"
#include "gfx/FrameScale.h"
#include "platform/MainWindow.h"

namespace {

std::vector<uint32_t> TestFrame(bool indexed) {
    std::vector<uint32_t> f(SCREEN_WIDTH * SCREEN_HEIGHT);
    for (size_t i = 0; i < f.size(); ++i) f[i] = indexed ? uint32_t(i * 7) & 0xFF : uint32_t(i * 2654435761u) & 0xFFFFFF;
    return f;
}

void Palette(uint32_t out[256]) {
    for (int i = 0; i < 256; ++i) out[i] = uint32_t(i * 0x010305) & 0xFFFFFF;
}

void Report(benchmark::State& state, std::chrono::steady_clock::duration spent, double frameMs) {
    double us = std::chrono::duration<double, std::micro>(spent).count() / double(state.iterations());
    state.counters["us_per_frame"] = us;
    state.counters["share_of_frame_pct"] = us / (frameMs * 1000.0) * 100.0;
}

// Arg: 1 window (factor 1, RGB), 0 full screen (factor 2, palette).
void BM_ScaleFrame(benchmark::State& state) {
    const bool windowed = state.range(0) == 1;
    std::vector<uint32_t> src = TestFrame(!windowed);
    uint32_t palette[256];
    Palette(palette);
    QImage target(1920, 1080, QImage::Format_RGB32);
    const int k = windowed ? 1 : FrameScaleFactor(1920, 1080);
    const int x = (1920 - SCREEN_WIDTH * k) / 2, y = (1080 - SCREEN_HEIGHT * k) / 2;
    auto* origin = reinterpret_cast<uint32_t*>(target.bits() + y * target.bytesPerLine()) + x;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ScaleFrame(src.data(), windowed ? nullptr : palette, k, 0, 0, SCREEN_WIDTH * k,
                   SCREEN_HEIGHT * k, origin, target.bytesPerLine() / 4);
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::steady_clock::now() - start, windowed ? 13.0 : 1000.0 / 60);
    state.SetLabel(windowed ? "window, 640x480" : "full screen, 1280x960 in 1920x1080, palette");
}
BENCHMARK(BM_ScaleFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The window's own path: hand-over and a synchronous repaint of what changed.
// Args: window (1) / full screen (0); every pixel changed (1) / nothing (0).
void BM_WindowPresent(benchmark::State& state) {
    const bool windowed = state.range(0) == 1, changedAll = state.range(1) == 1;
    MainWindow window(windowed);
    if (windowed) {
        window.ShowForMode();
    } else {
        window.resize(1920, 1080);
        window.show();
    }
    QCoreApplication::processEvents();
    std::vector<uint32_t> src = TestFrame(!windowed);
    uint32_t palette[256];
    Palette(palette);
    ChangedCells all, none;
    all.SetAll();
    window.PresentFrame(PresentedFrame{src.data(), windowed ? nullptr : palette, &all});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        window.PresentFrame(PresentedFrame{src.data(), windowed ? nullptr : palette, changedAll ? &all : &none});
        QCoreApplication::processEvents();  // the queued hand-over asks for the repaint
        QCoreApplication::processEvents();  // the repaint
    }
    Report(state, std::chrono::steady_clock::now() - start, windowed ? 13.0 : 1000.0 / 60);
    state.counters["repaints"] = double(window.FramesPainted());
    state.SetLabel(std::string(windowed ? "window" : "full screen 1920x1080") +
                   (changedAll ? ", all changed" : ", unchanged"));
    window.ReleaseFrame();
}
BENCHMARK(BM_WindowPresent)->Args({1, 1})->Args({0, 1})->Args({1, 0})->Args({0, 0})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
