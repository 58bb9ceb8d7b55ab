// The player's own controls: every game action bound to keys and to pad
// buttons and axes, kept as one settings value. Off, the game uses the
// three key layouts and the fixed joystick mapping as they are; on, a race
// reads only these bindings, and the menus read them beside the NORMAL keys
// and the fixed joystick mapping (so Return and the arrows always work
// there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/Input.h"

// The game actions, in the order of the controls dialog. The first six give
// the bits LEFT, RIGHT, UP, DOWN, BUTTON1, BUTTON2; retry and pause are kept
// in the settings but give no bit yet.
enum GameAction : int {
    ACTION_LEFT,
    ACTION_RIGHT,
    ACTION_THROTTLE,
    ACTION_BRAKE,
    ACTION_BUTTON1,
    ACTION_BUTTON2,
    ACTION_RETRY,
    ACTION_PAUSE,
    ACTION_COUNT
};
// The bit of an action (0 for retry and pause, and for other values).
InputBits ActionBit(int action);
// The dialog's name of an action ("Steer left"), or "".
const char* ActionLabel(int action);

// A pad control: a button, or one direction of an axis. Numbers are the
// device's (SDL's game-controller numbering for a known pad, the raw
// joystick's otherwise).
enum PadControlKind : int { PAD_NONE, PAD_BUTTON, PAD_AXIS_MINUS, PAD_AXIS_PLUS };
constexpr int PAD_INPUT_AXES = 8;
constexpr int PAD_INPUT_BUTTONS = 32;
struct PadControl {
    int kind = PAD_NONE;
    int index = 0;  // 0..PAD_INPUT_AXES-1 or 0..PAD_INPUT_BUTTONS-1
    bool operator==(const PadControl&) const = default;
};

// Two keys and two pad controls per action.
constexpr int CONTROL_SLOTS = 2;
struct Controls {
    bool on = false;
    int keys[ACTION_COUNT][CONTROL_SLOTS] = {};
    PadControl pad[ACTION_COUNT][CONTROL_SLOTS] = {};
    bool operator==(const Controls&) const = default;
};

// A described key layout (0 NORMAL, 1 REV1, 2 REV2) as controls (off): its
// six keys, Space for retry, P for pause, and the joystick's mapping on the
// pad (stick and d-pad steer, buttons 0 and 1). Other n: NORMAL.
Controls PresetControls(int n);

// The settings value and its text: "on=1 left=KEY,KEY,PAD,PAD ...", a key
// by its code in decimal (0 none), a pad control "b3", "a1-", "a1+" or "-".
constexpr const char* CONTROLS_VALUE = "Controls";
std::string FormatControls(const Controls& controls);
// Reads a stored text; fields it does not know, keys that cannot be bound
// and broken fields are skipped (their slots stay empty), so nothing it
// holds can make a binding the game cannot use. false (and NORMAL, off)
// for a text that is no controls value at all.
bool ParseControls(std::string_view text, Controls& out);

// Keys the controls dialog can bind: letters, digits, the arrows, the
// keypad, Space, Tab, Shift, Ctrl, Alt and a few signs. Never Return,
// Backspace, Escape, F4 or F12, which keep their own meaning.
bool BindableKey(int key);
// A key's name in the game's bitmap font, for hints on the screens ("Z",
// "@L" for the left arrow, "NUM0", "SPACE"), or "" for KEY_NONE.
const char* KeyScreenName(int key);
// A key's name in the dialog ("Left arrow", "Num 0", "Comma").
const char* KeyLabel(int key);

// The state of a pad as the own controls read it.
struct PadInput {
    int axisCount = 0;
    int axes[PAD_INPUT_AXES] = {};  // raw, -32768..32767
    int buttonCount = 0;
    bool buttons[PAD_INPUT_BUTTONS] = {};
};
// The bits the controls give for a pad state (an axis counts past half its
// range, as the joystick's dead zone has it).
InputBits PadBits(const Controls& controls, const PadInput& pad);
// True when a pad control bound to action (any action, retry and pause too)
// is active in pad.
bool PadActionActive(const Controls& controls, int action, const PadInput& pad);
// The first control a pad shows moving away from rest (a pressed button, or
// an axis past half its range), for binding; false when none.
bool FirstActivePadControl(const PadInput& pad, const PadInput& rest, PadControl& out);

// The controls in force (any thread; a copy under a lock).
Controls CurrentControls();
void SetCurrentControls(const Controls& controls);

// The key layout a race installs: KEY_LAYOUT_OWN when the own controls are
// on, else the KeyConfig given.
constexpr int KEY_LAYOUT_OWN = 3;
int RaceKeyLayout(int keyConfig);
