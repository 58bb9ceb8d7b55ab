// The cost of the ghost car per racing frame on course 1 of the game's data:
// the whole racing frame with its present to a headless display, without a
// ghost and with one driving 40 px beside the player (its old square
// repaired, the see-through sprite, the panel's ghost lines), in window mode
// and in full screen.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/Messages.h"
#include "app/Tick.h"
#include "app/WindowHost.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/RoadMask.h"
#include "gfx/HeadlessDisplay.h"
#include "race/Ghost.h"
#include "race/RaceDisplay.h"
#include "race/RaceState.h"

namespace {

bool LoadData() {
    static int state = 0;
    if (state) return state > 0;
    namespace fs = std::filesystem;
    fs::path records = fs::temp_directory_path() / ("kavro-bench-ghost-" + std::to_string(::getpid()));
    fs::create_directories(records);
    SetMessageSink([](int, const char*) {});
    SetupPaths(KAVRO_BINARY_DIR);
    recordDir = records.string();
    bool ok = LoadRoadMask(ROAD_MASK_FILE) == 0 && LoadCourses(RECORD_FILE) == 0;
    fs::remove_all(records);
    state = ok ? 1 : -1;
    return ok;
}

struct Game {
    TestClock clock{0};
    HeadlessDisplay display{0};
    WindowHost host;
    GameWindow window;
    RaceRun run;
    Game(bool windowed, bool ghost) : window(&display, &host, windowed) {
        SetTickSource(&clock);
        display.refreshHz = 0;
        theGameWindow = &window;
        GraphicsAlive = 1;
        BitmapSet set = StartupBitmapSet();
        window.CreateSurfaces();
        window.LoadBitmapSet(&set);
        const Course& c = CourseTable.courses[0];
        run.totalLaps = 3;
        run.lapsDone = 1;
        run.raceTicks = 300;
        run.remainingMs = 50000;
        run.car.x = c.startColumn * 16 + 8;
        run.car.y = c.startRow * 16 + 8;
        SetUpView(run);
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
    ~Game() {
        GraphicsAlive = 0;
        window.ReleaseSurfaces();
        theGameWindow = nullptr;
        SetTickSource(nullptr);
    }
    // The car sweeps up and down the map's middle at 6 px a frame, so the
    // view scrolls every frame; the ghost follows 40 px to its right.
    void Move(int frame) {
        const Course& c = CourseTable.courses[0];
        int span = c.height * 16 - 64;
        int p = (frame * 6) % (2 * span);
        double y = 32 + (p < span ? p : 2 * span - p);
        run.car.vy = y < run.car.y ? 6 : -6;
        run.car.vx = 0;
        run.car.y = y;
        run.car.x = c.width * 8;
        UpdateView(run);
        if (run.ghost.active) {
            StepGhost(run.ghost, 1.0);
            run.ghost.x = TruncToInt(run.car.x) + 40;
            run.ghost.y = TruncToInt(run.car.y);
        }
    }
};

void BM_RacingFrameGhost(benchmark::State& state) {
    if (!LoadData()) return state.SkipWithError("no data set");
    Game g(state.range(0) == 1, state.range(1) == 1);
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
