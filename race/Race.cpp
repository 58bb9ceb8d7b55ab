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
#include "race/Laps.h"
#include "race/RaceDisplay.h"
#include "race/RaceProbe.h"
#include "race/ScreenFades.h"
#include "race/Secrets.h"
#include "race/Walls.h"

double SpeedFactor = 1.0;
bool adaptSpeedFactor = false;
FrameStatsType FrameStats;
int freeRunLaps = 3;
int readyBlink = 0;

namespace {

constexpr const char* NO_MEMORY_MESSAGE = KAVRO_TEXT("Messages", "メモリが不足しています。");

void FrameDrawn(const RaceRun& run, uint32_t frameStart) {
    if (RaceProbe* probe = CurrentRaceProbe()) probe->FrameDrawn(run, frameStart);
}

// Running average of the frame durations since the last reset.
void AddFrameToAverage(uint32_t ft) {
    FrameStats.avgCount += 1;
    FrameStats.avgFrameMs =
        (static_cast<double>(FrameStats.avgCount - 1) * FrameStats.avgFrameMs + static_cast<double>(ft)) /
        static_cast<double>(FrameStats.avgCount);
}

int32_t InitialAllowance(const Course& course, RaceMode mode) {
    int64_t ms = static_cast<int64_t>(course.timeLimit) * 1000;
    if (mode == FreeRun) {
        ms += 70000;
        if (ms > 100000) ms = 100000;
    }
    if (ms > INT32_MAX) ms = INT32_MAX;
    if (ms < INT32_MIN) ms = INT32_MIN;
    return static_cast<int32_t>(ms);
}

int SongFor(int course, RaceMode mode) {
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
    RaceFadeOutBgm(1000);
    theGameWindow->graphics.ClearScreen();
    theGameWindow->WaitMs(300);
    theGameWindow->flags.EscapeRequested = false;
    return -1;
}

// The retry key: a press, once the key held at the start has been let go.
bool RetryPressed(bool& armed) {
    const bool held = theGameWindow->input.ActionHeld(ACTION_RETRY);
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

bool PausePressed(bool& armed) {
    const bool held = theGameWindow->input.ActionHeld(ACTION_PAUSE);
    if (!held) {
        armed = true;
        return false;
    }
    if (!armed) return false;
    armed = false;
    return true;
}

enum PauseChoice { PAUSE_RESUME, PAUSE_RETRY, PAUSE_LEAVE, PAUSE_FAILED };

// The PAUSE screen: nothing of the race moves, and its frames count in no
// statistic. Up and Down choose a row, Return or BUTTON2 takes it, the pause
// key resumes, the retry key retries, Escape leaves. The music stops and
// starts its song again on resuming.
PauseChoice PauseRace(RaceRun& run, bool& pauseArmed, bool& retryArmed, int song) {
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
        if (RetryPressed(retryArmed)) return PAUSE_RETRY;
        PauseChoice choice = PAUSE_FAILED;
        if (PausePressed(pauseArmed)) choice = PAUSE_RESUME;
        const InputBits input = RaceGetInput();
        if (input != last) {
            if (input == INPUT_DOWN) cursor = (cursor + 1) % 3;
            if (input == INPUT_UP) cursor = (cursor + 2) % 3;
            if (input == INPUT_ENTER || input == INPUT_BUTTON2) choice = static_cast<PauseChoice>(cursor);
            last = input;
        }
        if (choice == PAUSE_RESUME) RacePlayBgm(song);
        if (choice != PAUSE_FAILED) return choice;
    }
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

    // Set-up.
    LoadCarTuning(CarTune());
    BuildDirectionTable();
    theGameWindow->graphics.ClearScreen();
    run.totalLaps = mode == TimeAttack ? RaceLapCount() : ClampLapCount(freeRunLaps);
    run.hints = HintsOn.load();
    run.remainingMs = InitialAllowance(course, mode);
    run.car.x = static_cast<double>(course.startColumn * 16 + 8);
    run.car.y = static_cast<double>(course.startRow * 16 + 8);
    run.car.prevX = run.car.x;
    run.car.prevY = run.car.y;
    SetUpView(run);
    run.lastRecordedX = TruncToInt(run.car.x);
    run.lastRecordedY = TruncToInt(run.car.y);

    FreeReplay();
    if (mode == TimeAttack) {
        ReplayBuffer = new (std::nothrow) uint8_t[REPLAY_CAPACITY];
        if (ReplayBuffer == nullptr) {
            ShowMessage(NO_MEMORY_MESSAGE);
            if (theGameWindow->flags.host) theGameWindow->flags.host->PostQuitKey();
            replayLength = 0;
            return -1;
        }
        WriteReplayHead(ReplayBuffer, run.lastRecordedX, run.lastRecordedY);
        replayLength = REPLAY_HEAD_SIZE;
        if (GhostCarOn.load()) LoadGhost(courseIndex, run.ghost);
    }

    uint32_t countdownStart = GetTickCount();
    run.raceTicks = 4.0;
    if (retried && QuickRetryOn.load()) {
        // From "2", with its beep: as if the first three seconds had passed.
        RacePlaySe(1);
        run.raceTicks = 1.0;
        countdownStart -= 3000;
    } else {
        RacePlaySe(0);
    }
    bool retryArmed = !theGameWindow->input.ActionHeld(ACTION_RETRY);
    if (RaceProbe* probe = CurrentRaceProbe()) probe->RaceBegins(run);

    // Countdown: READY, 3, 2, 1; the frame rate is measured meanwhile.
    do {
        const uint32_t frameStart = GetTickCount();
        if (DrawCountdownFrame(run) == 0) return PresentFailed();
        FrameDrawn(run, frameStart);
        theGameWindow->flags.WaitUntilTick(frameStart + MIN_FRAME_MS);
        const uint32_t now = GetTickCount();
        const int count = static_cast<int>(std::trunc(run.raceTicks));
        if (static_cast<int32_t>(now - (countdownStart + 5000u - 1000u * static_cast<uint32_t>(count))) > 0) {
            run.raceTicks -= 1;
            if (run.raceTicks >= 0 && run.raceTicks < 3) RacePlaySe(1);
        }
        AddFrameToAverage(now - frameStart);
        if (theGameWindow->flags.EscapeRequested) {
            FreeReplay();
            return Abandon();
        }
        if (RetryPressed(retryArmed)) return Retry();
    } while (std::trunc(run.raceTicks) >= 0);

    // GO.
    RacePlaySe(2);
    SpeedFactor = REF_FRAME_MS / FrameStats.avgFrameMs;
    if (SpeedFactor <= 0.46) SpeedFactor = 0.46;
    BuildGateRects(run, course);
    FrameStats.avgFrameMs = 0;
    FrameStats.avgCount = 0;
    FrameStats.maxFrameMs = 0;
    FrameStats.minFrameMs = 50000;
    FrameStats.jamCount = 0;
    RacePlayBgm(SongFor(courseIndex, mode));
    if (GraphicConfig() != GRAPHIC_NORMAL) {
        SpeedFactor = 1.0;
        adaptSpeedFactor = false;
    } else {
        adaptSpeedFactor = true;
    }
    {
        const uint8_t typed = RaceGetTypedChar();
        const InputBits held = RaceGetInput();
        run.practiceMode = typed == static_cast<uint8_t>(PRACTICE_LETTER) && held == INPUT_LEFT;
    }
    // A pause key held at GO (the practice letter may be the same key)
    // counts once released.
    bool pauseArmed = !theGameWindow->input.ActionHeld(ACTION_PAUSE);

    // Racing frames until the finish phase.
    for (;;) {
        uint32_t frameStart = GetTickCount();
        InputBits input = RaceGetInput();
        if (theGameWindow->flags.EscapeRequested) {
            if (run.state == Finished) return 0;
            return Abandon();
        }
        if (RetryPressed(retryArmed)) return Retry();
        if (PausePressed(pauseArmed)) {
            const PauseChoice choice = PauseRace(run, pauseArmed, retryArmed, SongFor(courseIndex, mode));
            if (choice == PAUSE_FAILED) return PresentFailed();
            if (choice == PAUSE_RETRY) return Retry();
            if (choice == PAUSE_LEAVE) {
                if (run.state == Finished) return 0;
                return Abandon();
            }
            // The frame starts now, with the input of now: the pause took no
            // game time.
            frameStart = GetTickCount();
            input = RaceGetInput();
        }
        UpdateCar(run.car, input, run.state, run.remainingMs);
        TestGates(run, course);
        TestWalls(run.car, course, CourseTable.roadMask);
        UpdateView(run);
        StepGhost(run.ghost, SpeedFactor);
        UpdateGhostSplit(run.ghost, run.lapsDone, CourseTable.lapTimes);
        if (mode == TimeAttack) AppendReplayRecord(run);
        if (DrawRacingFrame(run) == 0) return PresentFailed();
        FrameDrawn(run, frameStart);
        theGameWindow->flags.WaitUntilTick(frameStart + MIN_FRAME_MS);

        const uint32_t ft = GetTickCount() - frameStart;
        AddFrameToAverage(ft);
        if (ft > FrameStats.maxFrameMs) FrameStats.maxFrameMs = ft;
        if (ft < FrameStats.minFrameMs) FrameStats.minFrameMs = ft;

        if (FrameStats.avgCount > 15 && adaptSpeedFactor) {
            double t = REF_FRAME_MS / FrameStats.avgFrameMs;
            if (t <= 0.2) t = 0.2;
            if (SpeedFactor - t > 1.2) {
                FrameStats.jamCount += 1;
            } else {
                SpeedFactor = t;
            }
            FrameStats.avgCount = 0;
            FrameStats.avgFrameMs = 0;
        }

        UpdateClocks(run);

        run.raceTicks += 1 / SpeedFactor;
        bool finishPhase = false;
        if (run.state == Finished || run.state == TimeUp) {
            run.finishTicks += 1 / SpeedFactor;
            finishPhase = run.lapClock[LAP_MILLIS] > 700;
        }
        if (RaceProbe* probe = CurrentRaceProbe()) probe->RacingFrameDone(run);
        if (finishPhase) break;
    }

    // Finish phase: the picture stays until a control is pressed and released.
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
        if (RetryPressed(retryArmed)) return Retry();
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

    if (run.state == TimeUp) {
        FreeReplay();
        return -1;
    }
    if (mode == TimeAttack && ReplayBuffer != nullptr) WriteReplaySpeed(ReplayBuffer, SpeedFactor);
    if (MusicGsOrNone()) {
        FadeOutScreen(350, 3);
        theGameWindow->WaitMs(900);
    } else {
        FadeOutScreen(250, 3);
    }
    return 0;
}
