/*
 * Supplies the millisecond tick through a replaceable source. GetTickCount and WaitForTick ask the
 * current source, which is the steady clock until SetTickSource installs another, such as a
 * TestClock that jumps to the deadline instead of sleeping.
 */
#include "app/Tick.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class SteadyClock : public TickSource {
public:
    uint32_t Now() override {
        using namespace std::chrono;
        // The cast keeps the low 32 bits, so the tick wraps to 0 after about 49.7 days.
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void WaitUntil(uint32_t deadline) override {
        uint32_t now = Now();
        if (TickReached(now, deadline)) return;
        // Unsigned subtraction holds across the wrap: now 0xFFFFFFFE and deadline 3 leave 5, which
        // sleeps 3700 microseconds below.
        uint32_t left = deadline - now;
        if (left > 1) {
            // Sleep to about a millisecond before the deadline; the caller's
            // loop polls the rest, so the observed timing stays at ms resolution.
            std::this_thread::sleep_for(std::chrono::microseconds((left - 1) * 1000 - 300));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
};

SteadyClock steadyClock;
std::atomic<TickSource*> currentSource{&steadyClock};

}  // namespace

void TestClock::WaitUntil(uint32_t deadline) {
    if (!TickReached(now_, deadline)) now_ = deadline;
}

// Null brings the steady clock back. Only the pointer is kept, so the source must outlive its use.
void SetTickSource(TickSource* source) { currentSource.store(source ? source : &steadyClock); }

TickSource& CurrentTickSource() { return *currentSource.load(); }

uint32_t GetTickCount() { return currentSource.load()->Now(); }

void WaitForTick(uint32_t deadline) {
    // Fetched once: a wait already running stays with its source when another is installed.
    TickSource& src = CurrentTickSource();
    while (!TickReached(src.Now(), deadline)) src.WaitUntil(deadline);
}
