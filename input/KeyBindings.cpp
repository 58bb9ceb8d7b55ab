/*
 * Keeps the three fixed layouts and hands out permanent indexes to the keys whose held state is
 * tracked, each index being the key's bit in a 64-bit held-key mask. The first lookup or addition
 * fills the table from the layouts, and AddHeldKey can append more later. Lookups scan without the
 * lock, so they can run while another thread adds.
 */
#include "input/KeyBindings.h"

#include <atomic>
#include <mutex>

const InputBits BOUND_KEY_BITS[BOUND_KEY_COUNT] = {INPUT_LEFT,  INPUT_RIGHT,   INPUT_UP,
                                                   INPUT_DOWN,  INPUT_BUTTON1, INPUT_BUTTON2};

namespace {

const int layouts[KEY_LAYOUT_COUNT][BOUND_KEY_COUNT] = {
    {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, 'Z', 'X'},
    {'Z', 'C', 'S', 'X', KEY_KP_DECIMAL, KEY_KP_0},
    {'Z', 'C', 'S', 'X', '.', ','},
};

// Append-only: a place is written before the count that shows it.
struct HeldKeys {
    std::atomic<int> codes[HELD_KEY_LIMIT] = {};
    std::atomic<int> count{0};
    std::mutex adding;
    void Add(int key) {
        // Makes the duplicate search and the append one step, so two threads adding the same key
        // cannot give it two places.
        std::lock_guard<std::mutex> guard(adding);
        int n = count.load();
        for (int i = 0; i < n; ++i)
            if (codes[i].load() == key) return;
        if (n < HELD_KEY_LIMIT) {
            codes[n].store(key);
            count.store(n + 1);
        }
    }
};

HeldKeys& HeldKeyTable() {
    static HeldKeys table;
    // Runs once, on the first call. Keys shared by layouts are added once, so 20 additions fill 14
    // places: 'Z' keeps index 4 and Return gets 12.
    static const bool filled = [] {
        for (const auto& layout : layouts)
            for (int key : layout) table.Add(key);
        table.Add(KEY_RETURN);
        table.Add(KEY_BACKSPACE);
        return true;
    }();
    (void)filled;
    return table;
}

static_assert(KEY_LAYOUT_COUNT * BOUND_KEY_COUNT + 2 <= 32, "the layouts leave room for own keys");

}  // namespace

const int* KeyLayout(int n) { return n >= 0 && n < KEY_LAYOUT_COUNT ? layouts[n] : nullptr; }

int HeldKeyIndex(int key) {
    if (key == KEY_NONE) return -1;
    HeldKeys& t = HeldKeyTable();
    int n = t.count.load();
    for (int i = 0; i < n; ++i)
        if (t.codes[i].load() == key) return i;
    return -1;
}

int HeldKeyCode(int index) {
    HeldKeys& t = HeldKeyTable();
    return index >= 0 && index < t.count.load() ? t.codes[index].load() : KEY_NONE;
}

void AddHeldKey(int key) {
    if (key != KEY_NONE) HeldKeyTable().Add(key);
}
