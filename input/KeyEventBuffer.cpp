/*
 * Passes key events from one writer to one reader through a ring whose head and tail counters run
 * on freely and are cut to a slot by % CAPACITY.
 */
#include "input/KeyEventBuffer.h"

bool KeyEventBuffer::Push(KeyEvent e) {
    uint32_t head = head_.load(std::memory_order_relaxed);
    // The unsigned difference stays right when the counters wrap round.
    if (head - tail_.load(std::memory_order_acquire) >= CAPACITY) {
        overflow_.store(true);
        return false;
    }
    events_[head % CAPACITY] = e;
    // Released after the slot is written, so a reader that sees the new head also sees the event.
    head_.store(head + 1, std::memory_order_release);
    return true;
}

int KeyEventBuffer::Drain(KeyEvent* out, int max) {
    uint32_t tail = tail_.load(std::memory_order_relaxed);
    uint32_t head = head_.load(std::memory_order_acquire);
    int n = 0;
    while (tail != head && n < max) out[n++] = events_[tail++ % CAPACITY];
    tail_.store(tail, std::memory_order_release);
    return n;
}
