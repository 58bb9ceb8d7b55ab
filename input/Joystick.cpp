/*
 * Turns a snapshot of a mapped pad or a plain joystick into a JoystickReading, with both readers
 * sending stick values through ScaleJoystickAxis and keeping no state between calls.
 */
#include "input/Joystick.h"

int ScaleJoystickAxis(int raw) {
    if (raw < -32768) raw = -32768;
    if (raw > 32767) raw = 32767;
    // Each side has its own divisor so that -32768 and 32767 both reach full deflection. 24576
    // gives 750 here and (750 - 500) * 2 = 500 below.
    int v = raw * 1000 / (raw < 0 ? 32768 : 32767);
    int magnitude = v < 0 ? -v : v;
    if (magnitude < 500) return 0;
    int scaled = (magnitude - 500) * 2;
    return v < 0 ? -scaled : scaled;
}

namespace {

// One axis of the pad: the d-pad's direction when exactly one of its two is
// held, else the stick.
int PadAxis(int stick, bool negative, bool positive) {
    // Both directions held cancel out and leave the axis to the stick.
    if (negative && !positive) return -1000;
    if (positive && !negative) return 1000;
    return ScaleJoystickAxis(stick);
}

}  // namespace

JoystickReading ReadPad(const PadState& pad) {
    JoystickReading r;
    r.x = PadAxis(pad.axes[PAD_AXIS_LEFTX], pad.buttons[PAD_BUTTON_DPAD_LEFT], pad.buttons[PAD_BUTTON_DPAD_RIGHT]);
    r.y = PadAxis(pad.axes[PAD_AXIS_LEFTY], pad.buttons[PAD_BUTTON_DPAD_UP], pad.buttons[PAD_BUTTON_DPAD_DOWN]);
    r.button1 = pad.buttons[PAD_BUTTON_A];
    r.button2 = pad.buttons[PAD_BUTTON_B];
    return r;
}

JoystickReading ReadRawJoystick(const RawJoystickState& joystick) {
    JoystickReading r;
    // An axis or button the device lacks keeps its default of 0 or false.
    if (joystick.axisCount > 0) r.x = ScaleJoystickAxis(joystick.axes[0]);
    if (joystick.axisCount > 1) r.y = ScaleJoystickAxis(joystick.axes[1]);
    if (joystick.buttonCount > 0) r.button1 = joystick.buttons[0];
    if (joystick.buttonCount > 1) r.button2 = joystick.buttons[1];
    return r;
}
