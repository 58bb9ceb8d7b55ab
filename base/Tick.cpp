#include "base/Tick.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class SteadyClock : public TickSource {
public:
    uint32_t Now() override {
        using namespace std::chrono;
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void WaitUntil(uint32_t deadline) override {
        using namespace std::chrono;
        int64_t nowMs = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        uint32_t left = deadline - static_cast<uint32_t>(nowMs);
        if (static_cast<int32_t>(left) <= 0) return;
        // The tick reaches deadline at the first instant of that millisecond:
        // one sleep until then, no polling, and what the caller observes at
        // millisecond resolution is the same.
        steady_clock::time_point at(duration_cast<steady_clock::duration>(milliseconds(nowMs + left)));
        std::this_thread::sleep_until(at);
    }
};

SteadyClock steadyClock;
std::atomic<TickSource*> currentSource{&steadyClock};

}  // namespace

void TestClock::WaitUntil(uint32_t deadline) {
    if (!TickReached(now_, deadline)) now_ = deadline;
}

void SetTickSource(TickSource* source) { currentSource.store(source ? source : &steadyClock); }

TickSource& CurrentTickSource() { return *currentSource.load(); }

uint32_t GetTickCount() { return currentSource.load()->Now(); }

void WaitForTick(uint32_t deadline) {
    TickSource& src = CurrentTickSource();
    while (!TickReached(src.Now(), deadline)) src.WaitUntil(deadline);
}
