/*
 * Holds the option values as process-wide atomics and swaps single fields of SettingsWord.
 */
#include "base/Settings.h"

std::atomic<uint32_t> SettingsWord{MODE_DEFAULT};
std::atomic<bool> GhostCarOn{true};
std::atomic<int> WindowSizeChoice{0};
std::atomic<bool> HintsOn{true};
std::atomic<bool> QuickRetryOn{true};

void SetModeField(int shift, uint32_t mask, uint32_t value) {
    uint32_t old = SettingsWord.load();
    uint32_t next;
    do {
        // When another thread got in first, old is reloaded and next rebuilt, so that change
        // survives. Tune 2 turns 0x40 into 0x80.
        next = (old & ~(mask << shift)) | ((value & mask) << shift);
    } while (!SettingsWord.compare_exchange_weak(old, next));
}
