/*
 * Turns a Qt key code and its modifiers into one code of the input layer by a chain of tests in
 * which the first match returns. Keypad keys are tested first because Qt gives them the same codes
 * as the main keys, told apart only by the keypad modifier. What no test claims ends as KEY_NONE.
 */
#include "platform/KeyMap.h"

#include "input/Input.h"

int MapQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad && qtKey == Qt::Key_0) return KEY_KP_0;
    if (keypad && (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma || qtKey == Qt::Key_Delete)) {
        return KEY_KP_DECIMAL;
    }
    // Needs KEY_KP_1 and the eight codes after it to be consecutive: keypad 7 gives KEY_KP_1 + 6.
    if (keypad && qtKey >= Qt::Key_1 && qtKey <= Qt::Key_9) return KEY_KP_1 + (qtKey - Qt::Key_1);
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Plus: return KEY_KP_PLUS;
        case Qt::Key_Minus: return KEY_KP_MINUS;
        case Qt::Key_Asterisk: return KEY_KP_MULTIPLY;
        case Qt::Key_Slash: return KEY_KP_DIVIDE;
        // Keypad Enter and, without Num Lock, the keypad's arrows, Home and End go on to the
        // shared switch below.
        default: break;
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Period: return '.';
    case Qt::Key_Comma: return ',';
    // Only the player's own controls bind these.
    case Qt::Key_Space: return ' ';
    case Qt::Key_Slash: return '/';
    case Qt::Key_Semicolon: return ';';
    case Qt::Key_Minus: return '-';
    case Qt::Key_Equal: return '=';
    case Qt::Key_Tab: return KEY_TAB;
    case Qt::Key_Shift: return KEY_SHIFT;
    case Qt::Key_Control: return KEY_CONTROL;
    case Qt::Key_Alt: return KEY_ALT;
    case Qt::Key_Home: return KEY_HOME;
    case Qt::Key_End: return KEY_END;
    case Qt::Key_PageUp: return KEY_PAGE_UP;
    case Qt::Key_PageDown: return KEY_PAGE_DOWN;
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
