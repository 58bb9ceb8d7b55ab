#include <sys/prctl.h>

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
// A fade runs (fadeState is not FADE_NONE): the timer ticks only then, and
// sleeps without a deadline while nothing fades.
std::atomic<bool> fadeRunning{false};

// Under fadeLock.
void SetFadeState(int state) {
    fadeState = state;
    bool running = state != FADE_NONE;
    if (fadeRunning.exchange(running) == running || !running) return;
    // Taken so that the wake cannot fall between the timer's test and its sleep.
    { std::lock_guard<std::mutex> lock(timerLock); }
    timerWake.notify_all();
}

void TimerBody() {
    // The ticks stay on one 35 ms grid from the timer's start, as a periodic
    // timer's do, and a late tick is made up at once. While nothing fades the
    // thread sleeps without a deadline: the grid points it sleeps through
    // are ticks that would do nothing.
    using namespace std::chrono;
    prctl(PR_SET_NAME, "xmidi-fade", 0, 0, 0);  // so measurements can find it
    const milliseconds period(FADE_TICK_MS);
    auto next = steady_clock::now() + period;
    std::unique_lock<std::mutex> lock(timerLock);
    while (timerRunning) {
        if (!fadeRunning.load()) {
            timerWake.wait(lock, [] { return !timerRunning || fadeRunning.load(); });
            if (!timerRunning) break;
            auto now = steady_clock::now();
            if (next <= now) next += period * ((now - next) / period + 1);
        }
        if (timerWake.wait_until(lock, next, [] { return !timerRunning; })) break;
        next += period;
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
        if (fadeLevel < 0) {
            fadeLevel = 0;
            SetFadeState(FADE_NONE);
            Xmidi().stop();
        }
        Xmidi().setVolume(static_cast<int>(fadeLevel * 128));
    } else if (fadeState == FADE_IN) {
        fadeLevel += fadeStep;
        if (fadeLevel > 1.0) {
            fadeLevel = 1.0;
            SetFadeState(FADE_NONE);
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
    // The fade timer: a 35 ms period while a fade runs (the system's timer
    // always offers 1 ms).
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
    SetFadeState(FADE_NONE);
    Xmidi().setVolume(128);
    Xmidi().play(path);
    stopped = 0;
}

void XmidiPlayer::Stop() {
    if (!opened) return;
    std::lock_guard<std::recursive_mutex> guard(fadeLock);
    SetFadeState(FADE_NONE);
    Xmidi().stop();
    Xmidi().setVolume(0);
    stopped = 1;
}

void XmidiPlayer::FadeOut(int ms) {
    std::lock_guard<std::recursive_mutex> guard(fadeLock);
    if (fadeState == FADE_OUT || stopped == 1) return;
    Xmidi().setVolume(128);
    fadeLevel = 1.0;
    fadeStep = 1.0 / (ms * (1.0 / FADE_TICK_MS));
    SetFadeState(FADE_OUT);
}

void XmidiPlayer::FadeIn(int ms) {
    std::lock_guard<std::recursive_mutex> guard(fadeLock);
    if (fadeState == FADE_IN || stopped == 1) return;
    Xmidi().setVolume(0);
    fadeLevel = 0.0;
    fadeStep = 1.0 / (ms * (1.0 / FADE_TICK_MS));
    SetFadeState(FADE_IN);
}

int XmidiPlayer::Time() {
    if (!opened) return -1;
    return static_cast<int>(Xmidi().getMillisecond());
}
