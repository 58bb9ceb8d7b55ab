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

// The keys whose held state is kept: every key bound in any layout, Return
// and Backspace, and the keys of the player's own controls as they are
// bound (added then, never taken out: a place, once given, stays the key's).
// A held key's bit is looked up under the bindings of the moment, so a key
// pressed under one layout and released under another still lets go of what
// it gave.
constexpr int HELD_KEY_LIMIT = 64;
// The key's place in the held-key mask, or -1 for a key that is never bound.
int HeldKeyIndex(int key);
// The key at place index of the held-key mask, or KEY_NONE.
int HeldKeyCode(int index);
// Gives key a place in the held-key mask (nothing when it has one, or when
// the mask is full). Any thread.
void AddHeldKey(int key);
