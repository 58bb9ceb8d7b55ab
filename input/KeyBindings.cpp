#include "input/KeyBindings.h"

const InputBits BOUND_KEY_BITS[BOUND_KEY_COUNT] = {INPUT_LEFT,  INPUT_RIGHT,   INPUT_UP,
                                                   INPUT_DOWN,  INPUT_BUTTON1, INPUT_BUTTON2};

namespace {

const int layouts[KEY_LAYOUT_COUNT][BOUND_KEY_COUNT] = {
    {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, 'Z', 'X'},
    {'Z', 'C', 'S', 'X', KEY_KP_DECIMAL, KEY_KP_0},
    {'Z', 'C', 'S', 'X', '.', ','},
};

}  // namespace

const int* KeyLayout(int n) { return n >= 0 && n < KEY_LAYOUT_COUNT ? layouts[n] : nullptr; }
