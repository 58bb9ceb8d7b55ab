// A small hand-made course and a scripted race harness for the race tests.
//
// The course is 64 x 64 tiles, road (code 0) inside a ring of wall tiles
// (code 1). The car starts at tile (44, 32), facing up. Rows 35-40 form a
// band: its right part from column 45 is the start gate (crossed moving up),
// its left part the checkpoint (crossed moving down). A car that holds
// throttle and left from GO drives a circle of about 200 px radius to the
// left of and below the start (x 517-928, y 392-805) through both: the
// first lap ends within the first turn, then one lap per turn.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/GameWindow.h"
#include "base/Tick.h"
#include "base/WindowHost.h"
#include "course/CourseModel.h"
#include "gfx/HeadlessDisplay.h"
#include "race/RaceProbe.h"
#include "tests/support/GameGlobals.h"

constexpr uint16_t ROAD = 0;
constexpr uint16_t WALL = 1;

// Fills course c of CourseTable with the ring course (and the road mask).
void MakeRingCourse(int c = 0, int timeLimit = 60, int lapExtension = 20);
void FreeTestCourses();

enum class RacePhase { Countdown, Racing, Finish };

struct SoundEvent {
    RaceSoundCall call;
    int a, b, c;
    uint32_t tick;
    RacePhase phase;
    int frame;  // racing frames completed before the call
};

// Scripts a race: input per racing frame, frame lengths, hooks at the end of
// frames; records the sounds. The finish phase is left with one press.
class TestProbe : public RaceProbe {
public:
    explicit TestProbe(TestClock& clock) : clock_(&clock) {}

    InputBits ReadInput() override;
    uint8_t ReadTypedChar() override { return typed; }
    void RaceBegins(const RaceRun& run) override;
    void FrameDrawn(const RaceRun& run, uint32_t frameStart) override;
    void RacingFrameDone(const RaceRun& run) override;
    void PauseFrameDrawn(const RaceRun& run, int k) override {
        if (onPauseFrame) onPauseFrame(run, k);
    }
    void FinishPhaseBegins(const RaceRun& run) override;
    void Sound(RaceSoundCall call, int a, int b, int c) override;

    // Input of racing frame k (also read once at GO with k = 0).
    std::function<InputBits(int k)> input = [](int) -> InputBits { return 0; };
    // Length of frame k of a phase, in ms.
    std::function<uint32_t(RacePhase, int k)> frameMs = [](RacePhase, int) -> uint32_t { return 17; };
    std::function<void(const RaceRun&, int k)> onCountdownFrame;
    std::function<void(const RaceRun&, int k)> onRacingFrame;
    std::function<void(const RaceRun&, int k)> onPauseFrame;
    // Finish phase: the answer to input read n (from the first read of the
    // phase on) when framesDrawn finish frames have been drawn; when unset,
    // BUTTON1 on the read after the first finish frame and 0 otherwise.
    std::function<InputBits(int n, int framesDrawn)> finishInput;
    std::function<void(const RaceRun&, int k)> onFinishFrame;
    uint8_t typed = 0;

    RacePhase phase = RacePhase::Countdown;
    std::vector<int> racesBegun;  // the course of every race begun
    std::vector<int> countdownFramesOfRace;  // per race begun
    int countdownFrames = 0, racingFrames = 0, finishFrames = 0, finishReads = 0;
    RaceRun last;  // as the last racing frame left it
    std::vector<RaceRun> history;  // every racing frame, when keepHistory
    bool keepHistory = false;
    std::vector<SoundEvent> sounds;

    int Count(RaceSoundCall call, int a) const;

private:
    TestClock* clock_;
};

// A headless game window on a test clock, with a probe installed; restores
// everything when it goes. In window mode Present makes every frame last at
// least 13 ms; full screen (with a display that never waits for a refresh)
// adds no time but converts every frame through the palette, which is slower.
class RaceHarness {
public:
    explicit RaceHarness(bool windowed = true);
    ~RaceHarness();

    TestClock clock{1000};
    HeadlessDisplay display{0};
    WindowHost host;
    GameWindow window;
    TestProbe probe{clock};
    GameGlobals globals{&window, &clock, &probe};
};

// A drive that holds throttle and left from GO: a circle, one lap a turn.
inline InputBits Circle(int) { return INPUT_UP | INPUT_LEFT; }
