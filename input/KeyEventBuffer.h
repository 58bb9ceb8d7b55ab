// The keyboard device's event buffer: up to 32 key events, written by the
// window thread and read by the game thread's keyboard poll, without a lock
// (one writer, one reader).
#pragma once

#include <atomic>
#include <cstdint>

struct KeyEvent {
    int key = 0;
    bool down = false;
};

// The key of an event that lets go of every key at once: the window lost
// the focus, and the releases go to another window.
constexpr int KEY_EVENT_ALL_UP = -1;

class KeyEventBuffer {
public:
    static constexpr uint32_t CAPACITY = 32;

    // Window thread. A full buffer loses the event and notes the overflow.
    bool Push(KeyEvent e);
    // Game thread: takes up to max events, oldest first.
    int Drain(KeyEvent* out, int max);
    // Any thread: true while events wait to be drained.
    bool Pending() const { return head_.load(std::memory_order_acquire) != tail_.load(std::memory_order_acquire); }
    // Game thread: true once after events were lost.
    bool TakeOverflow() { return overflow_.exchange(false); }

private:
    KeyEvent events_[CAPACITY];
    std::atomic<uint32_t> head_{0}, tail_{0};
    std::atomic<bool> overflow_{false};
};
