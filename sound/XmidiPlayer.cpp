/*
 * Plays songs through the XMIDI call table and fades them from a timer thread. Play, Stop, FadeOut
 * and FadeIn set one shared fade state, and XmidiFadeTick moves its level by one step per tick and
 * sends it on as a volume from 0 to 128. fadeLock guards that state, timerLock the timer's run
 * flag. Open starts the timer, and Close joins it before closing the library.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sound/SoundService.h"
#include "sound/XmidiCalls.h"
#include "xmidi.h"

namespace {

const XmidiCalls libraryCalls = {XMIDIOpen, XMIDIClose, XMIDIPlay, XMIDIStop, XMIDISetVolume, XMIDIGetMillisecond};
std::atomic<const XmidiCalls*> currentCalls{&libraryCalls};

// Process-wide fade state, shared by every XmidiPlayer.
constexpr int FADE_TICK_MS = 35;
enum FadeState { FADE_NONE = 0, FADE_OUT = 1, FADE_IN = 2 };

std::recursive_mutex fadeLock;  // the fade state and the player's calls
int fadeState = FADE_NONE;
double fadeLevel = 1.0;
double fadeStep = 0.0;

std::atomic<bool> timerEnabled{true};
std::mutex timerLock;
std::condition_variable timerWake;
std::thread timerThread;
bool timerRunning = false;

void TimerBody() {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(timerLock);
    while (timerRunning) {
        // Counting from the previous deadline, not from the current time, keeps the period from
        // drifting by the time a tick takes.
        next += std::chrono::milliseconds(FADE_TICK_MS);
        if (timerWake.wait_until(lock, next, [] { return !timerRunning; })) break;
        // timerLock is free during the tick, so KillFadeTimer can clear the flag meanwhile.
        lock.unlock();
        XmidiFadeTick();
        lock.lock();
    }
}

void StartFadeTimer() {
    if (!timerEnabled.load()) return;
    std::lock_guard<std::mutex> lock(timerLock);
    // Assigning a new thread over one still joinable would terminate the program, so a running
    // timer is kept.
    if (timerRunning) return;
    timerRunning = true;
    timerThread = std::thread(TimerBody);
}

void KillFadeTimer() {
    {
        // The scope ends before the join because TimerBody must retake timerLock to leave its
        // loop.
        std::lock_guard<std::mutex> lock(timerLock);
        if (!timerRunning) return;
        timerRunning = false;
    }
    timerWake.notify_all();
    if (timerThread.joinable()) timerThread.join();
}

}  // namespace

const XmidiCalls& Xmidi() { return *currentCalls.load(); }
void SetXmidiCalls(const XmidiCalls* calls) { currentCalls.store(calls ? calls : &libraryCalls); }
void SetXmidiFadeTimerEnabled(bool enabled) { timerEnabled = enabled; }

void XmidiFadeTick() {
    std::lock_guard<std::recursive_mutex> guard(fadeLock);
    if (fadeState == FADE_OUT) {
        fadeLevel -= fadeStep;
        // The test is strict: a level of exactly 0 takes one more tick before the song is stopped.
        if (fadeLevel < 0) {
            fadeLevel = 0;
            fadeState = FADE_NONE;
            Xmidi().stop();
        }
        Xmidi().setVolume(static_cast<int>(fadeLevel * 128));
    } else if (fadeState == FADE_IN) {
        fadeLevel += fadeStep;
        if (fadeLevel > 1.0) {
            fadeLevel = 1.0;
            fadeState = FADE_NONE;
        }
        Xmidi().setVolume(static_cast<int>(fadeLevel * 128));
    }
}

XmidiPlayer::~XmidiPlayer() { Close(); }

void XmidiPlayer::Open() {
    if (!opened) {
        Xmidi().open();
        opened = 1;
        stopped = 0;
    }
    // The fade timer: a 35 ms period (the system's timer always offers 1 ms).
    StartFadeTimer();
}

void XmidiPlayer::Close() {
    if (!opened) return;
    // The join must come before fadeLock is taken: a tick may be waiting for that lock, and
    // joining while holding it would deadlock.
    KillFadeTimer();
    std::lock_guard<std::recursive_mutex> guard(fadeLock);
    Xmidi().close();
    opened = 0;
    stopped = 0;
}

void XmidiPlayer::Play(const char* path) {
    if (!opened) return;
    std::lock_guard<std::recursive_mutex> guard(fadeLock);
    // Ends a fade in progress, so that the next tick does not change the new song's volume.
    fadeState = FADE_NONE;
    Xmidi().setVolume(128);
    Xmidi().play(path);
    stopped = 0;
}

void XmidiPlayer::Stop() {
    if (!opened) return;
    std::lock_guard<std::recursive_mutex> guard(fadeLock);
    fadeState = FADE_NONE;
    Xmidi().stop();
    Xmidi().setVolume(0);
    stopped = 1;
}

void XmidiPlayer::FadeOut(int ms) {
    std::lock_guard<std::recursive_mutex> guard(fadeLock);
    // A running fade-out is not restarted, but a running fade-in is replaced and the level jumps
    // to full.
    if (fadeState == FADE_OUT || stopped == 1) return;
    Xmidi().setVolume(128);
    fadeLevel = 1.0;
    fadeState = FADE_OUT;
    // The step is 35 / ms: for 3000 ms about 0.01167, so the level passes 0 on the 86th tick.
    fadeStep = 1.0 / (ms * (1.0 / FADE_TICK_MS));
}

void XmidiPlayer::FadeIn(int ms) {
    std::lock_guard<std::recursive_mutex> guard(fadeLock);
    if (fadeState == FADE_IN || stopped == 1) return;
    Xmidi().setVolume(0);
    fadeLevel = 0.0;
    fadeState = FADE_IN;
    fadeStep = 1.0 / (ms * (1.0 / FADE_TICK_MS));
}

int XmidiPlayer::Time() {
    if (!opened) return -1;
    return static_cast<int>(Xmidi().getMillisecond());
}
