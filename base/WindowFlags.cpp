#include "base/WindowFlags.h"

#include "base/Tick.h"

std::atomic<int> GraphicsAlive{0};

void WindowFlags::WaitUntilTick(uint32_t deadline) const {
    TickSource& src = CurrentTickSource();
    for (;;) {
        CheckEnd();
        uint32_t now = src.Now();
        if (TickReached(now, deadline)) return;
        // Slices of at most 5 ms keep the reaction to EndRequested quick.
        uint32_t slice = deadline - now > 5 ? now + 5 : deadline;
        src.WaitUntil(slice);
    }
}
