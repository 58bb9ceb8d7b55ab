// Hidden inputs of this implementation, kept in one place.
#pragma once

#include "input/Input.h"

// Typed at GO (the last letter key pressed) while only LEFT is held, it
// starts a practice run: no lap completes and the allowance never falls.
constexpr char PRACTICE_LETTER = 'P';

// The six single-direction inputs that unlock the hidden functions of the
// TIME ATTACK screen, in order.
constexpr InputBits TIME_ATTACK_SECRET[6] = {INPUT_UP,   INPUT_UP,   INPUT_DOWN,
                                             INPUT_DOWN, INPUT_LEFT, INPUT_RIGHT};
