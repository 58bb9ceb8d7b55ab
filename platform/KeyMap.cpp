/*
 * Translates Qt key codes to the game's, testing the keypad first because it shares codes such as
 * Qt::Key_0 with the main keys.
 */
#include "platform/KeyMap.h"

#include "input/Input.h"

int MapQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad && qtKey == Qt::Key_0) return KEY_KP_0;
    // The decimal key reports a period or comma by keyboard layout, and Delete when Num Lock is
    // off.
    if (keypad && (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma || qtKey == Qt::Key_Delete)) {
        return KEY_KP_DECIMAL;
    }
    // Qt numbers A to Z and 0 to 9 consecutively, so Qt::Key_C is 2 past Qt::Key_A and gives 'C'.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Period: return '.';
    case Qt::Key_Comma: return ',';
    case Qt::Key_Escape: return KEY_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KEY_RETURN;
    case Qt::Key_Backspace: return KEY_BACKSPACE;
    case Qt::Key_Left: return KEY_LEFT;
    case Qt::Key_Right: return KEY_RIGHT;
    case Qt::Key_Up: return KEY_UP;
    case Qt::Key_Down: return KEY_DOWN;
    case Qt::Key_F4: return KEY_F4;
    case Qt::Key_F12: return KEY_F12;
    case Qt::Key_Insert: return keypad ? KEY_KP_0 : KEY_NONE;  // keypad 0 without Num Lock
    default: return KEY_NONE;
    }
}
