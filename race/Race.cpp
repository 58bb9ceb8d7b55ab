#include "race/Race.h"

#include <cmath>
#include <new>

#include "app/GameWindow.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "base/WindowHost.h"
#include "course/CourseModel.h"
#include "course/Replays.h"
#include "input/Controls.h"
#include "race/Car.h"
#include "race/FramePacer.h"
#include "race/Laps.h"
#include "race/RaceDisplay.h"
#include "race/RaceProbe.h"
#include "race/ScreenFades.h"
#include "race/Secrets.h"
#include "race/Walls.h"

// Reference frame time divided by the real frame time: 0.5 means frames twice as long, and 1 /
// SpeedFactor is the number of reference frames each one covers.
double SpeedFactor = 1.0;
bool adaptSpeedFactor = false;
FrameStatsType FrameStats;
int freeRunLaps = 3;
int readyBlink = 0;

namespace {

constexpr const char* NO_MEMORY_MESSAGE = KAVRO_TEXT("Messages", "メモリが不足しています。");
// The countdown: READY, then 3, 2, 1 a second apart, GO five seconds in.
constexpr double COUNTDOWN_START = 4.0;
constexpr uint32_t COUNTDOWN_MS = 5000;
// FREE RUN's extra allowance and its cap.
constexpr int64_t FREE_RUN_EXTRA_MS = 70000;
constexpr int64_t FREE_RUN_MAX_MS = 100000;
// After the finish or the time-up the picture runs on until the lap
// clock's millisecond part passes this, then the finish phase begins.
constexpr int FINISH_PHASE_AFTER_MS = 700;
// The closing fade of a finished race: with the GS or NONE finish effect a
// longer fade and a wait, otherwise a shorter fade.
constexpr int CLOSING_FADE_LONG_MS = 350;
constexpr int CLOSING_WAIT_MS = 900;
constexpr int CLOSING_FADE_MS = 250;
constexpr int CLOSING_FADE_STEP = 3;
// The music's fade-out at Escape, and the black screen after it.
constexpr int MUSIC_FADE_MS = 1000;
constexpr int ABANDON_WAIT_MS = 300;

void FrameDrawn(const RaceRun& run, uint32_t frameStart) {
    if (RaceProbe* probe = CurrentRaceProbe()) probe->FrameDrawn(run, frameStart);
}

int32_t InitialAllowance(const Course& course, RaceMode mode) {
    int64_t ms = static_cast<int64_t>(course.timeLimit) * 1000;
    if (mode == FreeRun) {
        ms += FREE_RUN_EXTRA_MS;
        if (ms > FREE_RUN_MAX_MS) ms = FREE_RUN_MAX_MS;
    }
    if (ms > INT32_MAX) ms = INT32_MAX;
    if (ms < INT32_MIN) ms = INT32_MIN;
    return static_cast<int32_t>(ms);
}

int SongFor(int course, RaceMode mode) {
    // The song changes every three courses: in TIME ATTACK courses 0 to 2 get 1, 3 to 5 get 2, and
    // course 12 is back at 1.
    return mode == TimeAttack ? 1 + (course / 3) % 4 : 11 + (course / 3) % 2;
}

// Discards the recording and stops the music after a failed present.
int PresentFailed() {
    FreeReplay();
    RaceStopBgm();
    return -1;
}

// Escape during the countdown or the race.
int Abandon() {
    RaceFadeOutBgm(MUSIC_FADE_MS);
    theGameWindow->graphics.ClearScreen();
    theGameWindow->WaitMs(ABANDON_WAIT_MS);
    theGameWindow->flags.EscapeRequested = false;
    return -1;
}

// The retry and pause keys: a press counts once the key held before has
// been let go.
struct ActionKeys {
    bool retryArmed = false;
    bool pauseArmed = false;
};

bool Pressed(int action, bool& armed) {
    const bool held = theGameWindow->input.ActionHeld(action);
    if (!held) {
        armed = true;
        return false;
    }
    if (!armed) return false;
    armed = false;
    return true;
}

// Ends the race at once for a restart: no fade, no wait.
int Retry() {
    FreeReplay();
    RaceStopBgm();
    theGameWindow->graphics.ClearScreen();
    return RACE_RETRY;
}

enum PauseChoice { PAUSE_RESUME, PAUSE_RETRY, PAUSE_LEAVE, PAUSE_FAILED };

// The PAUSE screen: nothing of the race moves, and its frames count in no
// statistic. Up and Down choose a row, Return or BUTTON2 takes it, the pause
// key resumes, the retry key retries, Escape leaves. The music stops and
// starts its song again on resuming.
PauseChoice PauseRace(RaceRun& run, ActionKeys& keys) {
    RaceStopBgm();
    int cursor = 0;
    InputBits last = RaceGetInput();  // what is held now chooses nothing
    for (int k = 0;; ++k) {
        const uint32_t frameStart = GetTickCount();
        if (DrawPauseFrame(run, cursor) == 0) return PAUSE_FAILED;
        FrameDrawn(run, frameStart);
        if (RaceProbe* probe = CurrentRaceProbe()) probe->PauseFrameDrawn(run, k);
        theGameWindow->flags.WaitUntilTick(frameStart + MIN_FRAME_MS);
        if (theGameWindow->flags.EscapeRequested) return PAUSE_LEAVE;
        if (Pressed(ACTION_RETRY, keys.retryArmed)) return PAUSE_RETRY;
        PauseChoice choice = PAUSE_FAILED;
        if (Pressed(ACTION_PAUSE, keys.pauseArmed)) choice = PAUSE_RESUME;
        const InputBits input = RaceGetInput();
        if (input != last) {
            if (input == INPUT_DOWN) cursor = (cursor + 1) % 3;
            if (input == INPUT_UP) cursor = (cursor + 2) % 3;
            if (input == INPUT_ENTER || input == INPUT_BUTTON2) choice = static_cast<PauseChoice>(cursor);
            last = input;
        }
        if (choice == PAUSE_RESUME) RacePlayBgm(SongFor(run.course, run.mode));
        if (choice != PAUSE_FAILED) return choice;
    }
}

// How a step of the race ends: the race goes on (into the finish phase
// when finishPhase), or RunRace returns result.
struct Step {
    bool done = false;
    int result = 0;
    bool finishPhase = false;
};
constexpr Step GO_ON{};
Step Return(int result) { return Step{true, result, false}; }

// Set-up: the tune, the car on its start, the first picture and the replay
// buffer with its head.
Step SetUpRace(RaceRun& run, const Course& course) {
    LoadCarTuning(CarTune());
    BuildDirectionTable();
    theGameWindow->graphics.ClearScreen();
    run.totalLaps = run.mode == TimeAttack ? RaceLapCount() : ClampLapCount(freeRunLaps);
    run.hints = HintsOn.load();
    run.remainingMs = InitialAllowance(course, run.mode);
    run.car.x = static_cast<double>(course.startColumn * TILE_SIZE + TILE_SIZE / 2);
    run.car.y = static_cast<double>(course.startRow * TILE_SIZE + TILE_SIZE / 2);
    run.car.prevX = run.car.x;
    run.car.prevY = run.car.y;
    SetUpView(run);
    run.lastRecordedX = TruncToInt(run.car.x);
    run.lastRecordedY = TruncToInt(run.car.y);

    FreeReplay();
    if (run.mode == TimeAttack) {
        ReplayBuffer = new (std::nothrow) uint8_t[REPLAY_CAPACITY];
        if (ReplayBuffer == nullptr) {
            ShowMessage(NO_MEMORY_MESSAGE);
            if (theGameWindow->flags.host) theGameWindow->flags.host->PostQuitKey();
            replayLength = 0;
            return Return(-1);
        }
        WriteReplayHead(ReplayBuffer, run.lastRecordedX, run.lastRecordedY);
        replayLength = REPLAY_HEAD_SIZE;
        if (GhostCarOn.load()) LoadGhost(run.course, run.ghost);
    }
    return GO_ON;
}

// READY, 3, 2, 1, with the frame rate measured meanwhile; a restart with
// "Quick Retry" from 2.
Step RunCountdown(RaceRun& run, bool retried, ActionKeys& keys) {
    uint32_t countdownStart = GetTickCount();
    run.raceTicks = COUNTDOWN_START;
    if (retried && QuickRetryOn.load()) {
        // From "2", with its beep: as if the first three seconds had passed.
        RacePlaySe(1);
        run.raceTicks = 1.0;
        countdownStart -= 3000;
    } else {
        RacePlaySe(0);
    }
    keys.retryArmed = !theGameWindow->input.ActionHeld(ACTION_RETRY);
    if (RaceProbe* probe = CurrentRaceProbe()) probe->RaceBegins(run);
    do {
        const uint32_t frameStart = GetTickCount();
        if (DrawCountdownFrame(run) == 0) return Return(PresentFailed());
        FrameDrawn(run, frameStart);
        theGameWindow->flags.WaitUntilTick(frameStart + MIN_FRAME_MS);
        const uint32_t now = GetTickCount();
        const int count = static_cast<int>(std::trunc(run.raceTicks));
        if (static_cast<int32_t>(now - (countdownStart + COUNTDOWN_MS - 1000u * static_cast<uint32_t>(count))) > 0) {
            run.raceTicks -= 1;
            if (run.raceTicks >= 0 && run.raceTicks < 3) RacePlaySe(1);
        }
        AddFrameToAverage(FrameStats, now - frameStart);
        if (theGameWindow->flags.EscapeRequested) {
            FreeReplay();
            return Return(Abandon());
        }
        if (Pressed(ACTION_RETRY, keys.retryArmed)) return Return(Retry());
    } while (std::trunc(run.raceTicks) >= 0);
    return GO_ON;
}

// GO: the speed factor from the countdown, the gates, the music and the
// practice switch.
void StartRacing(RaceRun& run, const Course& course) {
    RacePlaySe(2);
    SpeedFactor = SpeedFactorAtGo(FrameStats);
    BuildGateRects(run, course);
    ResetFrameStats(FrameStats);
    RacePlayBgm(SongFor(run.course, run.mode));
    if (GraphicConfig() != GRAPHIC_NORMAL) {
        SpeedFactor = 1.0;
        adaptSpeedFactor = false;
    } else {
        adaptSpeedFactor = true;
    }
    const uint8_t typed = RaceGetTypedChar();
    const InputBits held = RaceGetInput();
    run.practiceMode = typed == static_cast<uint8_t>(PRACTICE_LETTER) && held == INPUT_LEFT;
}

// One racing frame; done when Escape, the retry key or the PAUSE screen
// ended the race or a present failed.
Step RacingFrame(RaceRun& run, const Course& course, ActionKeys& keys) {
    uint32_t frameStart = GetTickCount();
    InputBits input = RaceGetInput();
    if (theGameWindow->flags.EscapeRequested) {
        if (run.state == Finished) return Return(0);
        return Return(Abandon());
    }
    if (Pressed(ACTION_RETRY, keys.retryArmed)) return Return(Retry());
    if (Pressed(ACTION_PAUSE, keys.pauseArmed)) {
        const PauseChoice choice = PauseRace(run, keys);
        if (choice == PAUSE_FAILED) return Return(PresentFailed());
        if (choice == PAUSE_RETRY) return Return(Retry());
        if (choice == PAUSE_LEAVE) {
            if (run.state == Finished) return Return(0);
            return Return(Abandon());
        }
        // The frame starts now, with the input of now: the pause took no
        // game time.
        frameStart = GetTickCount();
        input = RaceGetInput();
    }
    UpdateCar(run.car, input, run.state, run.remainingMs, CarTuning, SpeedFactor);
    TestGates(run, course, CourseTable.lapTimes);
    TestWalls(run.car, course, CourseTable.roadMask);
    UpdateView(run);
    StepGhost(run.ghost, SpeedFactor);
    UpdateGhostSplit(run.ghost, run.lapsDone, CourseTable.lapTimes);
    if (run.mode == TimeAttack) AppendReplayRecord(run);
    if (DrawRacingFrame(run) == 0) return Return(PresentFailed());
    FrameDrawn(run, frameStart);
    theGameWindow->flags.WaitUntilTick(frameStart + MIN_FRAME_MS);

    AddRacingFrame(FrameStats, GetTickCount() - frameStart);
    ReestimateSpeedFactor(SpeedFactor, adaptSpeedFactor, FrameStats);
    UpdateClocks(run, SpeedFactor);

    run.raceTicks += 1 / SpeedFactor;
    bool finishPhase = false;
    if (run.state == Finished || run.state == TimeUp) {
        run.finishTicks += 1 / SpeedFactor;
        finishPhase = run.lapClock[LAP_MILLIS] > FINISH_PHASE_AFTER_MS;
    }
    if (RaceProbe* probe = CurrentRaceProbe()) probe->RacingFrameDone(run);
    return Step{false, 0, finishPhase};
}

// The picture stays until a control is pressed and released (or Escape).
// 0 when it ended so, -1 after a failed present, RACE_RETRY for the retry
// key.
int RunFinishPhase(RaceRun& run, ActionKeys& keys) {
    if (RaceProbe* probe = CurrentRaceProbe()) probe->FinishPhaseBegins(run);
    RaceWaitInputRelease();
    bool exitArmed = false;
    for (;;) {
        const uint32_t frameStart = GetTickCount();
        if (DrawFinishFrame(run) == 0) {
            RaceStopBgm();
            FreeReplay();
            return -1;
        }
        FrameDrawn(run, frameStart);
        if (Pressed(ACTION_RETRY, keys.retryArmed)) return Retry();
        if (exitArmed && run.finishTicks > 0) break;
        run.finishTicks += 1 / SpeedFactor;
        if (RaceGetInput() != 0) {
            exitArmed = true;
            run.finishTicks = 0;
        }
        if (theGameWindow->flags.EscapeRequested) {
            theGameWindow->flags.EscapeRequested = false;
            break;
        }
    }
    RaceWaitInputRelease();
    return 0;
}

// After the finish phase: a time-up leaves nothing; a finished race gets
// its speed word and the closing fade.
int CloseRace(const RaceRun& run) {
    if (run.state == TimeUp) {
        FreeReplay();
        return -1;
    }
    if (run.mode == TimeAttack && ReplayBuffer != nullptr) WriteReplaySpeed(ReplayBuffer, SpeedFactor);
    if (MusicGsOrNone()) {
        FadeOutScreen(CLOSING_FADE_LONG_MS, CLOSING_FADE_STEP);
        theGameWindow->WaitMs(CLOSING_WAIT_MS);
    } else {
        FadeOutScreen(CLOSING_FADE_MS, CLOSING_FADE_STEP);
    }
    return 0;
}

}  // namespace

int RunRace(int courseIndex, RaceMode mode) { return RunRace(courseIndex, mode, false); }

int RunRaceWithRetries(int course, RaceMode mode, int* retries) {
    int r = RunRace(course, mode, false);
    int n = 0;
    while (r == RACE_RETRY) {
        ++n;
        r = RunRace(course, mode, true);
    }
    if (retries) *retries = n;
    return r;
}

int RunRace(int courseIndex, RaceMode mode, bool retried) {
    if (courseIndex < 0 || courseIndex >= CourseTable.courseCount || courseIndex >= MAX_COURSES) return -1;
    const Course& course = CourseTable.courses[courseIndex];
    if (course.tiles == nullptr) return -1;

    RaceRun run;
    run.course = courseIndex;
    run.mode = mode;
    if (Step s = SetUpRace(run, course); s.done) return s.result;
    ActionKeys keys;
    if (Step s = RunCountdown(run, retried, keys); s.done) return s.result;
    StartRacing(run, course);
    // A pause key held at GO (the practice letter may be the same key)
    // counts once released.
    keys.pauseArmed = !theGameWindow->input.ActionHeld(ACTION_PAUSE);
    for (Step s; !s.finishPhase;) {
        s = RacingFrame(run, course, keys);
        if (s.done) return s.result;
    }
    if (int r = RunFinishPhase(run, keys); r != 0) return r;
    return CloseRace(run);
}
