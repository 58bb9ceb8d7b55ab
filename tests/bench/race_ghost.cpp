// The cost of the ghost car per racing frame on course 1 of the game's data:
// the whole racing frame with its present to a headless display, without a
// ghost and with one driving 40 px beside the player (its old square
// repaired, the see-through sprite, the panel's ghost lines), in window mode
// and in full screen.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "RaceFrameBench.h"
#include "race/Ghost.h"

namespace {

using bench::LoadData;

// The course 1 race past its first lap, with or without a ghost that follows
// the car 40 px to its right.
struct GhostRace : bench::CourseOneRace {
    GhostRace(bool windowed, bool ghost) : CourseOneRace(windowed) {
        run.lapsDone = 1;
        if (ghost) {
            // A long stream of records that turn the ghost through the 24
            // headings; its place is set beside the car every frame.
            std::vector<uint8_t> s{1, 0xFF, 0xFF, 0xFF, 0xA0, 0x86, 0x01, 0, 0, 0, 0, 0, 0};
            for (int k = 0; k < 30000; ++k) s.insert(s.end(), {0, 0, uint8_t(k % 24)});
            uint32_t laps[3] = {30000, 31000, 29000};
            StartGhost(run.ghost, s.data(), s.size(), laps, 3);
            UpdateGhostSplit(run.ghost, 1, laps);
        }
    }
    void Move(int frame) {
        CourseOneRace::Move(frame);
        if (run.ghost.active) {
            StepGhost(run.ghost, 1.0);
            run.ghost.x = TruncToInt(run.car.x) + 40;
            run.ghost.y = TruncToInt(run.car.y);
        }
    }
};

void BM_RacingFrameGhost(benchmark::State& state) {
    if (!LoadData()) return state.SkipWithError("no data set");
    GhostRace g(state.range(0) == 1, state.range(1) == 1);
    int frame = 0;
    for (auto _ : state) {
        g.Move(++frame);
        DrawRacingFrame(g.run);
    }
    state.SetLabel(std::string(state.range(0) ? "window" : "full screen") + (state.range(1) ? ", ghost" : ", no ghost"));
}

}  // namespace

BENCHMARK(BM_RacingFrameGhost)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->ArgNames({"windowed", "ghost"})
    ->Unit(benchmark::kMicrosecond);
