// What the race-frame benchmarks share: the game's own data loaded once, and
// a race run on course 1 drawn to a headless display, whose car sweeps up and
// down the map's middle.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/AppLifecycle.h"
#include "app/GameWindow.h"
#include "base/Messages.h"
#include "base/Tick.h"
#include "base/WindowHost.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/RoadMask.h"
#include "gfx/HeadlessDisplay.h"
#include "race/RaceDisplay.h"
#include "race/RaceRun.h"
#include "tests/support/GameGlobals.h"

namespace bench {

// The road mask and the courses of the built data set, once per program;
// false when they cannot be read. The records go to a scratch folder.
inline bool LoadData() {
    static int state = 0;
    if (state) return state > 0;
    namespace fs = std::filesystem;
    fs::path records = fs::temp_directory_path() / ("kavro-bench-data-" + std::to_string(::getpid()));
    fs::create_directories(records);
    SetMessageSink([](int, const char*) {});
    SetupPaths(KAVRO_BINARY_DIR);
    recordDir = records.string();
    bool ok = LoadRoadMask(ROAD_MASK_FILE) == 0 && LoadCourses(RECORD_FILE) == 0;
    fs::remove_all(records);
    state = ok ? 1 : -1;
    return ok;
}

// A three-lap race run on course 1 with its first view drawn, in window mode
// or full screen, on a test clock.
struct CourseOneRace {
    TestClock clock{0};
    HeadlessDisplay display{0};
    WindowHost host;
    GameWindow window;
    GameGlobals globals{&window, &clock, nullptr, SettingsWord.load()};
    RaceRun run;
    explicit CourseOneRace(bool windowed) : window(&display, &host, windowed) {
        display.refreshHz = 0;
        BitmapSet set = StartupBitmapSet();
        window.graphics.CreateSurfaces();
        window.graphics.LoadBitmapSet(&set);
        const Course& c = CourseTable.courses[0];
        run.totalLaps = 3;
        run.raceTicks = 300;
        run.remainingMs = 50000;
        run.car.x = c.startColumn * 16 + 8;
        run.car.y = c.startRow * 16 + 8;
        SetUpView(run);
    }
    ~CourseOneRace() { window.graphics.ReleaseSurfaces(); }
    CourseOneRace(const CourseOneRace&) = delete;
    CourseOneRace& operator=(const CourseOneRace&) = delete;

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

}  // namespace bench
