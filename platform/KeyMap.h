// Qt key events to the input layer's key codes. Keys are taken by
// QKeyEvent::key(), which does not change with Shift.
#pragma once

#include <Qt>

// The KeyCode of a Qt key, or KEY_NONE for a key the game does not use.
int MapQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
