// The race picture's cost per racing frame on course 1 of the game's data:
// the incremental repair (shifted copy, strips, old sprite and message
// tiles) against a full redraw of the 896 playfield tiles, both without the
// present, and the whole racing frame with its present to a headless
// display, in window mode and in full screen.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/Messages.h"
#include "app/Tick.h"
#include "app/WindowHost.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/RoadMask.h"
#include "gfx/HeadlessDisplay.h"
#include "race/RaceDisplay.h"
#include "race/RaceState.h"

namespace {

bool LoadData() {
    static int state = 0;
    if (state) return state > 0;
    namespace fs = std::filesystem;
    fs::path records = fs::temp_directory_path() / ("kavro-bench-rd-" + std::to_string(::getpid()));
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
    explicit Game(bool windowed) : window(&display, &host, windowed) {
        SetTickSource(&clock);
        display.refreshHz = 0;
        theGameWindow = &window;
        GraphicsAlive = 1;
        BitmapSet set = StartupBitmapSet();
        window.CreateSurfaces();
        window.LoadBitmapSet(&set);
        const Course& c = CourseTable.courses[0];
        run.totalLaps = 3;
        run.raceTicks = 300;
        run.remainingMs = 50000;
        run.car.x = c.startColumn * 16 + 8;
        run.car.y = c.startRow * 16 + 8;
        SetUpView(run);
    }
    ~Game() {
        GraphicsAlive = 0;
        window.ReleaseSurfaces();
        theGameWindow = nullptr;
        SetTickSource(nullptr);
    }
    // The car sweeps up and down the map's middle at 6 px a frame, so the
    // view scrolls every frame.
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
    }
};

void BM_IncrementalRepair(benchmark::State& state) {
    if (!LoadData()) return state.SkipWithError("no data set");
    Game g(state.range(0) == 1);
    const Course& c = CourseTable.courses[0];
    Rect playfield{0, 0, PLAYFIELD_W, PLAYFIELD_H};
    int frame = 0;
    for (auto _ : state) {
        g.Move(++frame);
        GameWindow& w = g.window;
        w.ScrollFromFront(playfield, g.run.scrollX - g.run.lastScrollX, g.run.scrollY - g.run.lastScrollY);
        DrawExposedStrips(c, g.run.lastScrollX, g.run.lastScrollY, g.run.scrollX - g.run.lastScrollX,
                          g.run.scrollY - g.run.lastScrollY);
        RedrawTileBlock(c, g.run.lastSpriteX + g.run.lastScrollX, g.run.lastSpriteY + g.run.lastScrollY,
                        g.run.scrollX, g.run.scrollY);
        RestoreMessageArea(c, g.run.lastScrollX, g.run.lastScrollY, g.run.scrollX, g.run.scrollY);
        g.run.lastScrollX = g.run.scrollX;
        g.run.lastScrollY = g.run.scrollY;
        g.run.lastSpriteX = g.run.carScreenX - 8;
        g.run.lastSpriteY = g.run.carScreenY - 8;
        benchmark::DoNotOptimize(w.Back().pixels.data());
    }
    state.SetLabel(state.range(0) ? "window" : "full screen");
}

void BM_FullRedraw(benchmark::State& state) {
    if (!LoadData()) return state.SkipWithError("no data set");
    Game g(state.range(0) == 1);
    const Course& c = CourseTable.courses[0];
    int frame = 0;
    for (auto _ : state) {
        g.Move(++frame);
        DrawFullView(c, g.run.scrollX / 16, g.run.scrollY / 16);
        benchmark::DoNotOptimize(g.window.Back().pixels.data());
    }
    state.SetLabel(state.range(0) ? "window" : "full screen");
}

void BM_RacingFrameWithPresent(benchmark::State& state) {
    if (!LoadData()) return state.SkipWithError("no data set");
    Game g(state.range(0) == 1);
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
