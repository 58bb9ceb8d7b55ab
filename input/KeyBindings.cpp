/*
 * Holds the three key layouts and builds from them, on first use, one list without duplicates that
 * gives each key its place in the held-key mask.
 */
#include "input/KeyBindings.h"

const InputBits BOUND_KEY_BITS[BOUND_KEY_COUNT] = {INPUT_LEFT,  INPUT_RIGHT,   INPUT_UP,
                                                   INPUT_DOWN,  INPUT_BUTTON1, INPUT_BUTTON2};

namespace {

// Columns follow BOUND_KEY_BITS, so reordering one means reordering the other.
const int layouts[KEY_LAYOUT_COUNT][BOUND_KEY_COUNT] = {
    {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, 'Z', 'X'},
    {'Z', 'C', 'S', 'X', KEY_KP_DECIMAL, KEY_KP_0},
    {'Z', 'C', 'S', 'X', '.', ','},
};

struct HeldKeys {
    int codes[HELD_KEY_LIMIT] = {};
    int count = 0;
    void Add(int key) {
        // 'Z' and 'X' stand in all three layouts but get one place each, that of their first
        // entry: 4 and 5.
        for (int i = 0; i < count; ++i)
            if (codes[i] == key) return;
        if (count < HELD_KEY_LIMIT) codes[count++] = key;
    }
};

const HeldKeys& HeldKeyTable() {
    static const HeldKeys table = [] {
        HeldKeys t;
        for (const auto& layout : layouts)
            for (int key : layout) t.Add(key);
        t.Add(KEY_RETURN);
        t.Add(KEY_BACKSPACE);
        return t;
    }();
    return table;
}

// Counts the worst case with no key shared: 3 * 6 + 2 = 20 places.
static_assert(KEY_LAYOUT_COUNT * BOUND_KEY_COUNT + 2 <= HELD_KEY_LIMIT, "the held-key mask is one word");

}  // namespace

const int* KeyLayout(int n) { return n >= 0 && n < KEY_LAYOUT_COUNT ? layouts[n] : nullptr; }

int HeldKeyIndex(int key) {
    if (key == KEY_NONE) return -1;
    const HeldKeys& t = HeldKeyTable();
    for (int i = 0; i < t.count; ++i)
        if (t.codes[i] == key) return i;
    return -1;
}

int HeldKeyCode(int index) {
    const HeldKeys& t = HeldKeyTable();
    return index >= 0 && index < t.count ? t.codes[index] : KEY_NONE;
}
