// Headless race frames per second: whole races on a 64 x 64 ring course with
// the real race display, in window mode and full screen, on a test clock
// (17 ms frames); and the physics of one racing frame alone.
#include <benchmark/benchmark.h>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "base/WindowHost.h"
#include "course/CourseModel.h"
#include "course/Replays.h"
#include "gfx/HeadlessDisplay.h"
#include "race/Car.h"
#include "race/Laps.h"
#include "race/Race.h"
#include "race/RaceProbe.h"
#include "race/Walls.h"
#include "tests/support/GameGlobals.h"

namespace {

// Road inside a ring of walls; a car holding throttle and left circles
// through the start band (right, moving up) and the checkpoint (left, down).
void MakeRingCourse() {
    Course& c = CourseTable.courses[0];
    // The old tile array is freed before the slot is overwritten with a fresh Course, which would
    // lose the pointer to it.
    delete[] c.tiles;
    c = Course{};
    c.width = c.height = 64;
    // One row more than the map is high: rows 0 to 63 hold the course and row 64 is filled with
    // FILLER_TILE.
    c.tiles = new uint16_t[64 * 65];
    for (int row = 0; row <= 64; ++row) {
        for (int col = 0; col < 64; ++col) {
            uint16_t code = 0;
            if (row == 64) {
                code = FILLER_TILE;
            } else if (row == 0 || row == 63 || col == 0 || col == 63) {
                code = 1;
            }
            c.tiles[row * 64 + col] = code;
        }
    }
    c.startColumn = 44;
    c.startRow = 32;
    // The last two numbers give the crossing direction: -1 is up through the start gate, 1 is down
    // through the checkpoint, which checkGate names by its index.
    c.gates[0] = Gate{45, 35, 62, 40, 0, -1};
    c.gates[1] = Gate{1, 35, 45, 40, 0, 1};
    c.checkGate = 1;
    c.timeLimit = 60;
    c.lapExtension = 20;
    CourseTable.courseCount = 1;
    CourseTable.raceLaps = 3;
    CourseTable.roadMask[1] = 1;
}

class BenchProbe : public RaceProbe {
public:
    explicit BenchProbe(TestClock& clock) : clock_(clock) {}
    InputBits ReadInput() override {
        // In the finish phase the button is up, down for one frame, then up again as finishDrawn_
        // runs 0, 1, 2. The press therefore comes as a fresh one, after one finish frame has been
        // drawn.
        if (finish_) return finishDrawn_ == 1 ? INPUT_BUTTON1 : 0;
        return INPUT_UP | INPUT_LEFT;
    }
    void FrameDrawn(const RaceRun&, uint32_t frameStart) override {
        // Moves the clock to the end of the 17 ms frame without waiting, and never back: a frame
        // begun at 1000 ends at 1017, but a clock already at 1020 stays there.
        if (!TickReached(clock_.Now(), frameStart + 17)) clock_.Set(frameStart + 17);
        frames += 1;
        if (finish_) finishDrawn_ += 1;
    }
    void RacingFrameDone(const RaceRun&) override { racingFrames += 1; }
    void FinishPhaseBegins(const RaceRun&) override { finish_ = true; }
    // Clears the finish state alone; the two public counters keep adding up over all the races, as
    // the totals after the loop need.
    void Reset() {
        finish_ = false;
        finishDrawn_ = 0;
    }
    int64_t frames = 0, racingFrames = 0;

private:
    TestClock& clock_;
    bool finish_ = false;
    int finishDrawn_ = 0;
};

void BM_RaceFrames(benchmark::State& state) {
    const bool windowed = state.range(0) != 0;
    MakeRingCourse();
    TestClock clock(1000);
    HeadlessDisplay display(0);
    display.refreshHz = 0;
    WindowHost host;
    GameWindow window(&display, &host, windowed);
    BenchProbe probe(clock);
    // Takes the addresses of window, clock and probe, so it is declared after them and destroyed
    // before them.
    GameGlobals globals(&window, &clock, &probe, SettingsWord.load());
    window.graphics.CreateSurfaces();
    for (auto _ : state) {
        probe.Reset();
        benchmark::DoNotOptimize(RunRace(0, TimeAttack));
    }
    // A rate counter divides the frames of all races by the measured time; the next counter
    // divides by the iterations instead and gives the mean for one race.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(probe.frames), benchmark::Counter::kIsRate);
    state.counters["racing frames"] =
        benchmark::Counter(static_cast<double>(probe.racingFrames) / static_cast<double>(state.iterations()));
    window.graphics.ReleaseSurfaces();
    FreeReplay();
    FreeCourses();
}
BENCHMARK(BM_RaceFrames)->Arg(1)->Arg(0)->ArgName("windowed")->Unit(benchmark::kMillisecond);

// The work of a racing frame without the picture: car, gates, walls, clocks.
void BM_RaceFramePhysics(benchmark::State& state) {
    MakeRingCourse();
    TestClock clock(0);
    SetTickSource(&clock);
    SpeedFactor = 1.0;
    LoadCarTuning(1);
    BuildDirectionTable();
    const Course& course = CourseTable.courses[0];
    RaceRun run;
    // A million laps and 1 << 30 ms, about 12 days of race time, keep the race from running out
    // while the loop is measured.
    run.totalLaps = 1000000;
    run.remainingMs = 1 << 30;
    BuildGateRects(run, course);
    // The centre of the start tile in pixels: 44 * 16 + 8 = 712 and 32 * 16 + 8 = 520.
    run.car.x = run.car.prevX = 712;
    run.car.y = run.car.prevY = 520;
    for (auto _ : state) {
        UpdateCar(run.car, INPUT_UP | INPUT_LEFT, run.state, run.remainingMs);
        TestGates(run, course);
        TestWalls(run.car, course, CourseTable.roadMask);
        UpdateClocks(run);
        benchmark::DoNotOptimize(run.car.x);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The clock is a local variable, so the tick source must let go of it before the function
    // returns.
    SetTickSource(nullptr);
    FreeCourses();
}
BENCHMARK(BM_RaceFramePhysics);

}  // namespace
