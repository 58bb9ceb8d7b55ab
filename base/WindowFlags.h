// What the window thread and the game thread share about the game window,
// and the way the game thread is ended.
//
// The flags are written by one side and read by the other without a lock.
// When EndRequested is seen inside Present, WaitMs, WaitInputRelease or
// WaitCharRelease, the game thread ends by throwing GameThreadExit, which
// GameThreadMain catches: nothing of the game runs after Teardown.
#pragma once

#include <atomic>
#include <cstdint>

class WindowHost;

// Thrown only on the game thread, caught only by GameThreadMain.
struct GameThreadExit {};

// 1 from the end of a successful window creation until Teardown.
extern std::atomic<int> GraphicsAlive;

struct WindowFlags {
    std::atomic<bool> EndRequested{false};
    std::atomic<bool> EscapeRequested{false};
    std::atomic<bool> Active{true};
    bool Windowed = true;
    // The real window (Qt) or a test double; never null while the window lives.
    WindowHost* host = nullptr;

    // Ends the game thread when EndRequested is set.
    void CheckEnd() const {
        if (EndRequested.load()) throw GameThreadExit{};
    }
    // Waits until the tick reaches deadline, ending the game thread as soon
    // as EndRequested is set. Sleeps in short slices, polls near the end.
    void WaitUntilTick(uint32_t deadline) const;
};
