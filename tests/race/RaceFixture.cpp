/*
 * Builds the walled ring course in the global CourseTable and scripts a race on a test clock. The
 * race calls into the probe, whose phase moves from Countdown to Racing at the first input read
 * and to Finish when the race announces it. Drawn frames push the clock on, and the hooks let a
 * test act between frames. Courses and the replay are globals with separate cleanup:
 * FreeTestCourses for the first, the harness destructor for the second.
 */
#include "RaceFixture.h"

#include "base/Settings.h"
#include "course/Replays.h"

void MakeRingCourse(int c, int timeLimit, int lapExtension) {
    Course& course = CourseTable.courses[c];
    // Tiles of an earlier call go first, because the reset below would lose the pointer; a test
    // can thus rebuild a course with other limits.
    delete[] course.tiles;
    course = Course{};
    course.width = 64;
    course.height = 64;
    course.tiles = new uint16_t[64 * 65];
    for (int row = 0; row <= 64; ++row) {
        for (int col = 0; col < 64; ++col) {
            uint16_t code = ROAD;
            if (row == 64) {
                code = FILLER_TILE;
            } else if (row == 0 || row == 63 || col == 0 || col == 63) {
                code = WALL;
            }
            course.tiles[row * 64 + col] = code;
        }
    }
    course.startColumn = 44;
    course.startRow = 32;
    course.gates[0] = Gate{45, 35, 62, 40, 0, -1};
    course.gates[1] = Gate{1, 35, 45, 40, 0, 1};
    course.checkGate = 1;
    course.timeLimit = timeLimit;
    course.lapExtension = lapExtension;
    if (CourseTable.courseCount < c + 1) CourseTable.courseCount = c + 1;
    for (uint8_t& m : CourseTable.roadMask) m = 0;
    CourseTable.roadMask[WALL] = 1;
    CourseTable.raceLaps = 3;
}

void FreeTestCourses() {
    FreeCourses();
    CourseTable.courseCount = 0;
}

InputBits TestProbe::ReadInput() {
    // racingFrames is still 0 here, so input(0) answers both this read and that of the first
    // racing frame.
    if (phase == RacePhase::Countdown) phase = RacePhase::Racing;  // the read at GO
    if (phase == RacePhase::Finish) {
        const int n = finishReads++;
        if (finishInput) return finishInput(n, finishFrames);
        return finishFrames == 1 ? INPUT_BUTTON1 : 0;
    }
    return input(racingFrames);
}

void TestProbe::RaceBegins(const RaceRun& run) {
    phase = RacePhase::Countdown;
    racesBegun.push_back(run.course);
    countdownFramesOfRace.push_back(0);
}

void TestProbe::FrameDrawn(const RaceRun& run, uint32_t frameStart) {
    int k = phase == RacePhase::Countdown ? countdownFrames : phase == RacePhase::Racing ? racingFrames : finishFrames;
    const uint32_t end = frameStart + frameMs(phase, k);
    // The clock only moves forward: a frame that already took longer than frameMs keeps its real
    // length.
    if (!TickReached(clock_->Now(), end)) clock_->Set(end);
    if (phase == RacePhase::Countdown) {
        countdownFrames += 1;
        if (!countdownFramesOfRace.empty()) countdownFramesOfRace.back() += 1;
        if (onCountdownFrame) onCountdownFrame(run, k);
    } else if (phase == RacePhase::Finish) {
        finishFrames += 1;
        if (onFinishFrame) onFinishFrame(run, k);
    }
}

void TestProbe::RacingFrameDone(const RaceRun& run) {
    last = run;
    if (keepHistory) history.push_back(run);
    int k = racingFrames;
    // Counted before the hook runs, so inside it racingFrames is already k + 1.
    racingFrames += 1;
    if (onRacingFrame) onRacingFrame(run, k);
}

void TestProbe::FinishPhaseBegins(const RaceRun& run) {
    last = run;
    phase = RacePhase::Finish;
}

void TestProbe::Sound(RaceSoundCall call, int a, int b, int c) {
    sounds.push_back(SoundEvent{call, a, b, c, clock_->Now(), phase, racingFrames});
}

int TestProbe::Count(RaceSoundCall call, int a) const {
    int n = 0;
    for (const SoundEvent& e : sounds) n += (e.call == call && e.a == a) ? 1 : 0;
    return n;
}

RaceHarness::RaceHarness(bool windowed) : window(&display, &host, windowed) {
    display.refreshHz = 0;
    window.graphics.CreateSurfaces();
    // The frames as described: without the player's hints.
    HintsOn = false;
}

RaceHarness::~RaceHarness() {
    HintsOn = true;
    window.graphics.ReleaseSurfaces();
    FreeReplay();
}
