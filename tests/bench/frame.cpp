// The cost of one race frame in the graphics layer: the playfield scrolled
// from the last frame, two exposed strips of tiles, seven 4x4 tile blocks,
// the car sprite and the panel texts, presented to the headless display; in
// window mode and in full screen (palette applied), beside a plain copy of
// a 640x480 frame as the floor. The counter share_of_13ms_pct is the frame's
// share of the 13 ms window-mode frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/Messages.h"
#include "base/Tick.h"
#include "base/WindowFlags.h"
#include "gfx/Graphics.h"
#include "gfx/HeadlessDisplay.h"

namespace {

// Stores x low byte first, as BMP header fields need whatever the host's byte order. The caller
// must have sized v to hold at + 4 bytes.
void Le32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

// An 8-bit picture whose table holds colours (salt, i, 255 - i) for 1..count.
std::vector<uint8_t> Bmp8(int w, int h, int count, int salt) {
    // BMP rows are padded to 4 bytes, so a width of 5 gives a stride of 8. The colour table
    // follows the 14-byte file header and 40-byte info header; with 50 colours the pixels start at
    // 54 + 200 = 254.
    size_t stride = (size_t(w) + 3) / 4 * 4, table = 54, pixels = table + 4 * size_t(count);
    std::vector<uint8_t> f(pixels + stride * h, 0);
    // Fields not set here stay zero from the fill above, which for the compression field means
    // plain uncompressed pixels. The positive height means rows are stored bottom up, so y = 0 is
    // the lowest line.
    f[0] = 'B', f[1] = 'M';
    Le32(f, 2, uint32_t(f.size()));
    Le32(f, 10, uint32_t(pixels));
    Le32(f, 14, 40);
    Le32(f, 18, uint32_t(w));
    Le32(f, 22, uint32_t(h));
    f[26] = 1, f[28] = 8;
    Le32(f, 46, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        // Table entries are stored blue, green, red, reserved, hence the reverse of the order
        // (salt, i, 255 - i).
        f[table + 4 * i] = uint8_t(255 - i);
        f[table + 4 * i + 1] = uint8_t(i);
        f[table + 4 * i + 2] = uint8_t(salt);
    }
    f[table] = f[table + 1] = f[table + 2] = 0;  // entry 0 black: the key
    // The modulo keeps each index inside the table: with 50 colours, x = 10, y = 0 gives 70 % 50 =
    // 20.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f[pixels + stride * y + x] = uint8_t((x * 7 + y * 3) % count);
    return f;
}

// Owns what a frame needs: clock, display, graphics and a scratch folder of generated bitmaps. The
// constructor does all the slow work, so a benchmark builds it before starting its timer.
struct Scene {
    TestClock clock{0};
    WindowFlags flags;
    HeadlessDisplay display{1};
    std::unique_ptr<Graphics> g;
    std::filesystem::path dir;

    explicit Scene(bool windowed) {
        SetTickSource(&clock);  // the window-mode wait and the refresh cost nothing
        display.refreshHz = 0;
        flags.Windowed = windowed;
        g = std::make_unique<Graphics>(flags, &display);
        g->CreateSurfaces();
        dir = std::filesystem::temp_directory_path() / ("kavro-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const char* names[4] = {"kavro.bmp", "font1.bmp", "road5.bmp", "medal_d.bmp"};
        // Array order is slot order, which SelectBitmap in RaceFrame relies on. Slot 2 at 512x256
        // holds 32 x 16 = 512 tiles of 16x16, matching the % 512 there.
        const int sizes[4][2] = {{256, 256}, {256, 96}, {512, 256}, {64, 64}};
        BitmapSet set;
        for (int i = 0; i < 4; ++i) {
            std::string path = (dir / names[i]).string();
            std::vector<uint8_t> f = Bmp8(sizes[i][0], sizes[i][1], 50, 40 * i);
            FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(f.data(), 1, f.size(), out);
            std::fclose(out);
            set.entries[i] = {path, sizes[i][0], sizes[i][1]};
        }
        set.count = 4;
        if (!g->LoadBitmapSet(&set)) std::fprintf(stderr, "bench: LoadBitmapSet failed\n");
    }
    ~Scene() {
        g.reset();
        // The tick source points at this object's clock, so it is unset before the clock is
        // destroyed.
        SetTickSource(nullptr);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void RaceFrame(int frame) {
        Graphics& gw = *g;
        // dx runs through 1 to 3 and dy through 2 down to -2, so frame 4 scrolls by (2, -2) and
        // the pattern repeats every 15 frames.
        int dx = 1 + frame % 3, dy = 2 - frame % 5;
        gw.SelectBitmap(2);  // road tiles
        gw.ScrollFromFront(Rect{0, 0, 512, 448}, dx, dy);
        // The right column and bottom row are redrawn whichever way the scroll went, so the work
        // stays at 28 + 32 tiles a frame.
        for (int row = 0; row < 28; ++row) gw.DrawTile16(0, 496, row * 16, (row * 5 + frame) % 512);
        for (int col = 0; col < 32; ++col) gw.DrawTile16(0, col * 16, 432, (col * 3 + frame) % 512);
        for (int block = 0; block < 7; ++block)
            for (int i = 0; i < 16; ++i)
                gw.DrawTile16(0, 40 + block * 64 + (i % 4) * 16, 100 + (block % 3) * 90 + (i / 4) * 16,
                              (block * 16 + i) % 512);
        gw.SelectBitmap(0);  // car sheet
        // At (240, 208) the 32x32 sprite is centred on (256, 224), the middle of the 512x448
        // playfield.
        gw.DrawTile32Keyed(0, 240, 208, frame % 24, 0);
        gw.DrawText(520, 40, "TIME", 7, 1, 16);
        gw.DrawText(520, 60, "01:23.45", 2, 1, 16);
        gw.DrawText(520, 100, "LAP 2/5", 7, 1, 16);
        gw.DrawText(520, 140, "BEST", 7, 1, 16);
        gw.DrawText(520, 160, "00:41.07", 7, 1, 16);
        gw.DrawText(520, 200, "REST", 7, 0, 16);
        gw.DrawText(520, 220, "00:12.34", 2, 0, 16);
        gw.Present();
    }
};

// Gives the mean over all iterations, so it must be called after the timing loop; 130 us a frame
// reports as 1 percent.
void Report(benchmark::State& state, std::chrono::steady_clock::duration spent) {
    double us = std::chrono::duration<double, std::micro>(spent).count() / double(state.iterations());
    state.counters["us_per_frame"] = us;
    state.counters["share_of_13ms_pct"] = us / 13000.0 * 100.0;
}

void BM_RaceFrame(benchmark::State& state) {
    SetMessageSink([](int, const char* text) { std::fprintf(stderr, "bench: %s\n", text); });
    Scene scene(state.range(0) == 1);
    int frame = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) scene.RaceFrame(frame++);
    Report(state, std::chrono::steady_clock::now() - start);
    state.SetLabel(state.range(0) == 1 ? "window" : "full screen");
    SetMessageSink(nullptr);
}
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Nothing is drawn between presents, so the gap to BM_RaceFrame is roughly the cost of drawing.
void BM_PresentOnly(benchmark::State& state) {
    Scene scene(state.range(0) == 1);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) scene.g->Present();
    Report(state, std::chrono::steady_clock::now() - start);
    state.SetLabel(state.range(0) == 1 ? "window" : "full screen");
}
BENCHMARK(BM_PresentOnly)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PlainCopy640x480(benchmark::State& state) {
    // Both vectors are written here, so their memory is already touched before timing starts.
    std::vector<uint32_t> a(SCREEN_WIDTH * SCREEN_HEIGHT, 1), b(SCREEN_WIDTH * SCREEN_HEIGHT);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::steady_clock::now() - start);
}
BENCHMARK(BM_PlainCopy640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
