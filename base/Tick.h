// The millisecond tick and the clock seam.
//
// GetTickCount is a wrapping 32-bit count of milliseconds from a steady
// clock. Tests and the headless simulator install a TickSource of their own
// so that whole screens run deterministically.
#pragma once

#include <cstdint>

class TickSource {
public:
    virtual ~TickSource() = default;
    virtual uint32_t Now() = 0;
    // Returns once Now() has reached deadline, or earlier (callers loop).
    // The real clock sleeps until the instant the tick reaches the
    // deadline; a test clock simply moves on to the deadline.
    virtual void WaitUntil(uint32_t deadline) = 0;
};

// A clock that only moves when told to: WaitUntil jumps to the deadline.
class TestClock : public TickSource {
public:
    explicit TestClock(uint32_t start = 0) : now_(start) {}
    uint32_t Now() override { return now_; }
    void WaitUntil(uint32_t deadline) override;
    void Advance(uint32_t ms) { now_ += ms; }
    void Set(uint32_t t) { now_ = t; }

private:
    uint32_t now_;
};

// Installs a tick source for the whole process; nullptr restores the real one.
void SetTickSource(TickSource* source);
TickSource& CurrentTickSource();

uint32_t GetTickCount();

// True when now has reached deadline, across the 32-bit wrap.
inline bool TickReached(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}

// Waits (without any end check) until the tick reaches deadline.
void WaitForTick(uint32_t deadline);
