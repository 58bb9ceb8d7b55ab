// Input: the InputBits every screen reads once per frame, the key bindings
// of the three layouts, the window thread's key handlers, the keyboard event
// buffer the game thread polls, and the joystick.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "input/KeyEventBuffer.h"

struct WindowFlags;
struct PadInput;
struct Controls;

using InputBits = uint8_t;
constexpr InputBits INPUT_BUTTON1 = 0x01;
constexpr InputBits INPUT_BUTTON2 = 0x02;
constexpr InputBits INPUT_ENTER = 0x04;
constexpr InputBits INPUT_BACKSPACE = 0x08;
constexpr InputBits INPUT_DOWN = 0x10;
constexpr InputBits INPUT_UP = 0x20;
constexpr InputBits INPUT_LEFT = 0x40;
constexpr InputBits INPUT_RIGHT = 0x80;

// Platform-neutral key codes. Letters and digits are their upper-case ASCII
// codes ('A'..'Z', '0'..'9'), '.' and ',' the main keyboard's keys; the
// others are below. The Qt side maps QKeyEvent::key() onto these.
enum KeyCode : int {
    KEY_NONE = 0,
    KEY_ESCAPE = 0x100,
    KEY_RETURN,
    KEY_BACKSPACE,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_UP,
    KEY_DOWN,
    KEY_F4,
    KEY_F12,
    KEY_KP_0,
    KEY_KP_DECIMAL,
    // Only for the player's own controls ("Space" is ' ').
    KEY_TAB,
    KEY_SHIFT,
    KEY_CONTROL,
    KEY_ALT,
    KEY_HOME,
    KEY_END,
    KEY_PAGE_UP,
    KEY_PAGE_DOWN,
    KEY_KP_1,  // KEY_KP_1 .. KEY_KP_9 in a row
    KEY_KP_9 = KEY_KP_1 + 8,
    KEY_KP_PLUS,
    KEY_KP_MINUS,
    KEY_KP_MULTIPLY,
    KEY_KP_DIVIDE,
};

// The window's key state under the bindings of its last key event (window
// thread); GetInput derives the same bits from the held keys at read time.
extern std::atomic<uint8_t> KeyboardBits;
extern std::atomic<uint8_t> TypedChar;

// The joystick behind the input layer (SDL2 in the program, scripted in tests).
class JoystickSource {
public:
    virtual ~JoystickSource() = default;
    virtual int Count() = 0;  // attached joysticks
    // State of the first joystick: axes -1000..1000 after the dead zone.
    virtual bool Poll(int& x, int& y, bool& button1, bool& button2) = 0;
    // Its raw axes and buttons, for the player's own pad bindings; false
    // when the source cannot tell them (the own pad bindings then read as
    // the fixed mapping does).
    virtual bool PollPad(PadInput& /*pad*/) { return false; }
};
void SetJoystickSource(JoystickSource* source);  // nullptr: none
JoystickSource* CurrentJoystickSource();

// The joystick's bits: X < 0 LEFT, X > 0 RIGHT, Y < 0 UP, Y > 0 DOWN,
// button 1 BUTTON1, button 2 BUTTON2.
InputBits JoystickBits(int x, int y, bool button1, bool button2);

// At most this many devices: the keyboard and up to nine joysticks.
constexpr int MAX_INPUT_DEVICES = 10;

class Input {
public:
    explicit Input(WindowFlags& flags);
    ~Input();

    // Device set-up at window creation and shutdown at Teardown.
    bool InitInput();
    bool SelectInputDevice(int n);
    bool AcquireInput();
    void ShutdownInput();

    // Game thread.
    InputBits GetInput();
    void WaitInputRelease();
    uint8_t GetTypedChar();
    void WaitCharRelease();
    void SetKeyConfig(int n);
    void EnableKeyConfigMenu(int on);
    void CheckKeyConfigMenu(int n);

    // Window thread: key and character events of the window. F4 and F12
    // act on their first press only, not on auto-repeat.
    void OnKeyDown(int key, bool autoRepeat = false);
    void OnKeyUp(int key);
    void OnChar(uint32_t ch);
    // Window thread: the window lost the focus, so the releases of the keys
    // held now go elsewhere. Lets go of every key and the typed character;
    // the keyboard device lets go through its event buffer.
    void ReleaseAllKeys();

    // Set by SelectInputDevice: true when a joystick (device 1 or later) is
    // selected.
    bool JoystickInUse = false;

    // Devices listed by InitInput (0 before and after Teardown).
    int InputDeviceCount() const { return deviceCount_; }
    bool InputReady() const { return inputReady_.load(); }
    // True while key events wait for the game thread's next keyboard poll.
    bool KeyEventsPending() const { return keyEvents_.Pending(); }
    // The key bound to LEFT, RIGHT, UP, DOWN, BUTTON1, BUTTON2 (index 0-5):
    // the first one that gives the bit.
    int BoundKey(int index) const;
    // The player's own controls changed (any thread): the layout installed
    // now is installed again with them.
    void RefreshControls();
    // True while a key bound to the action (retry, pause) is held, by the
    // window's key state, or one of its pad controls is active on the
    // joystick in use. The keys of these actions are read whether or not
    // the own controls are in force: no layout has them.
    bool ActionHeld(int action) const;

protected:
    // The bit of key under the current bindings, with Return and, when
    // withBackspace, Backspace.
    InputBits KeyBit(int key, bool withBackspace) const;
    // The bits of a held-key mask under the current bindings.
    InputBits HeldBits(uint64_t held, bool withBackspace) const;
    InputBits PollKeyboardDevice();
    InputBits PollJoystick();
    void InstallLayout(int n);

    WindowFlags& inputFlags_;
    // The bound keys, first match first: key | bit << 16. A layout's six;
    // the own controls' keys in a race; in the menus with own controls on,
    // theirs and then the NORMAL six.
    static constexpr int MAX_BINDINGS = 6 + 6 * 2;
    std::atomic<int> bindings_[MAX_BINDINGS] = {};
    std::atomic<int> bindingCount_{0};
    std::atomic<int> installedLayout_{0};
    // The own controls on the pad: 0 none (fixed mapping), 1 only them (a
    // race), 2 beside the fixed mapping (menus). Guarded by installLock_
    // with the controls they come from (the game thread's joystick poll
    // takes it too).
    int padMode_ = 0;
    mutable std::mutex installLock_;
    std::unique_ptr<Controls> padControls_;
    KeyEventBuffer keyEvents_;
    // Held-key masks (see HeldKeyIndex): as the window's key handlers saw
    // them (written by the window thread), and as the keyboard device's
    // events left them (game thread).
    std::atomic<uint64_t> windowHeld_{0};
    uint64_t deviceHeld_ = 0;
    std::atomic<bool> inputReady_{false};
    int deviceCount_ = 0;
    int selectedDevice_ = 0;
};
