// Joystick and game-controller mapping shared by the joystick back-ends:
// which axis and button of a device gives which part of the joystick state
// the input layer reads. Pure functions, no device needed.
#pragma once

// A raw axis value (-32768..32767) on -1000..1000, 0 inside the dead zone of
// half the range; outside it the rest of the range is spread over 0..1000
// again, so a full deflection still reads 1000.
int ScaleJoystickAxis(int raw);

// The joystick state the input layer reads: axes -1000..1000 after the dead
// zone, buttons 1 and 2.
struct JoystickReading {
    int x = 0, y = 0;
    bool button1 = false, button2 = false;
};

// SDL's game-controller numbering (SDL_GameControllerAxis and
// SDL_GameControllerButton); the SDL back-end checks them against SDL's own
// header. Face buttons are named by position, as on an Xbox pad: A south,
// B east.
constexpr int PAD_AXIS_LEFTX = 0;
constexpr int PAD_AXIS_LEFTY = 1;
constexpr int PAD_AXIS_COUNT = 6;
constexpr int PAD_BUTTON_A = 0;
constexpr int PAD_BUTTON_B = 1;
constexpr int PAD_BUTTON_DPAD_UP = 11;
constexpr int PAD_BUTTON_DPAD_DOWN = 12;
constexpr int PAD_BUTTON_DPAD_LEFT = 13;
constexpr int PAD_BUTTON_DPAD_RIGHT = 14;
constexpr int PAD_BUTTON_COUNT = 21;

// A game controller (a pad SDL has a mapping for): raw axis values and
// buttons in SDL's numbering.
struct PadState {
    int axes[PAD_AXIS_COUNT] = {};
    bool buttons[PAD_BUTTON_COUNT] = {};
};

// The left stick steers; the d-pad steers as the stick does, at full
// deflection, and takes over its axis while one of its two directions is
// held. Button 1 is the south face button (A), button 2 the east one (B).
JoystickReading ReadPad(const PadState& pad);

// A joystick SDL has no mapping for, read as a plain joystick: axes 0 (X)
// and 1 (Y), buttons 0 (button 1) and 1 (button 2), where the device has
// them.
struct RawJoystickState {
    int axisCount = 0;
    int axes[2] = {};
    int buttonCount = 0;
    bool buttons[2] = {};
};
JoystickReading ReadRawJoystick(const RawJoystickState& joystick);
