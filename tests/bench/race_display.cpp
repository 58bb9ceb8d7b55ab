// The race picture's cost per racing frame on course 1 of the game's data:
// the incremental repair (shifted copy, strips, old sprite and message
// tiles) against a full redraw of the 896 playfield tiles, both without the
// present, and the whole racing frame with its present to a headless
// display, in window mode and in full screen.
#include <benchmark/benchmark.h>

#include "RaceFrameBench.h"

namespace {

using bench::CourseOneRace;
using bench::LoadData;

void BM_IncrementalRepair(benchmark::State& state) {
    if (!LoadData()) return state.SkipWithError("no data set");
    CourseOneRace g(state.range(0) == 1);
    const Course& c = CourseTable.courses[0];
    Rect playfield{0, 0, PLAYFIELD_W, PLAYFIELD_H};
    int frame = 0;
    for (auto _ : state) {
        g.Move(++frame);
        GameWindow& w = g.window;
        w.graphics.ScrollFromFront(playfield, g.run.scrollX - g.run.lastScrollX, g.run.scrollY - g.run.lastScrollY);
        DrawExposedStrips(c, g.run.lastScrollX, g.run.lastScrollY, g.run.scrollX - g.run.lastScrollX,
                          g.run.scrollY - g.run.lastScrollY);
        RedrawTileBlock(c, g.run.lastSpriteX + g.run.lastScrollX, g.run.lastSpriteY + g.run.lastScrollY,
                        g.run.scrollX, g.run.scrollY);
        RestoreMessageArea(c, g.run.lastScrollX, g.run.lastScrollY, g.run.scrollX, g.run.scrollY);
        g.run.lastScrollX = g.run.scrollX;
        g.run.lastScrollY = g.run.scrollY;
        g.run.lastSpriteX = g.run.carScreenX - 8;
        g.run.lastSpriteY = g.run.carScreenY - 8;
        benchmark::DoNotOptimize(w.graphics.Back().pixels.data());
    }
    state.SetLabel(state.range(0) ? "window" : "full screen");
}

void BM_FullRedraw(benchmark::State& state) {
    if (!LoadData()) return state.SkipWithError("no data set");
    CourseOneRace g(state.range(0) == 1);
    const Course& c = CourseTable.courses[0];
    int frame = 0;
    for (auto _ : state) {
        g.Move(++frame);
        DrawFullView(c, g.run.scrollX / 16, g.run.scrollY / 16);
        benchmark::DoNotOptimize(g.window.graphics.Back().pixels.data());
    }
    state.SetLabel(state.range(0) ? "window" : "full screen");
}

void BM_RacingFrameWithPresent(benchmark::State& state) {
    if (!LoadData()) return state.SkipWithError("no data set");
    CourseOneRace g(state.range(0) == 1);
    int frame = 0;
    for (auto _ : state) {
        g.Move(++frame);
        DrawRacingFrame(g.run);
    }
    state.SetLabel(state.range(0) ? "window" : "full screen");
}

}  // namespace

BENCHMARK(BM_IncrementalRepair)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RacingFrameWithPresent)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
