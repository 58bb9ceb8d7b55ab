// The key layouts: which six keys give LEFT, RIGHT, UP, DOWN, BUTTON1 and
// BUTTON2 under each KeyConfig. Return always gives INPUT_ENTER.
#pragma once

#include "input/Input.h"

constexpr int BOUND_KEY_COUNT = 6;
constexpr int KEY_LAYOUT_COUNT = 3;

// The bits of the six bound keys, in matching order.
extern const InputBits BOUND_KEY_BITS[BOUND_KEY_COUNT];

// The six keys of layout n (0 NORMAL, 1 REV1, 2 REV2), or nullptr.
const int* KeyLayout(int n);
