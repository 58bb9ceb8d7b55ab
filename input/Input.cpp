// The input layer: the game thread's polls and waits, and the window
// thread's key handlers.
#include "input/Input.h"

#include <cctype>
#include <chrono>
#include <thread>

#include "base/WindowFlags.h"
#include "base/WindowHost.h"
#include "input/Controls.h"
#include "input/KeyBindings.h"

std::atomic<uint8_t> KeyboardBits{0};
std::atomic<uint8_t> TypedChar{0};

namespace {

std::atomic<JoystickSource*> joystickSource{nullptr};

// The busy waits for a release poll this often, so they do not burn a core.
void PollPause() { std::this_thread::sleep_for(std::chrono::microseconds(500)); }

}  // namespace

void SetJoystickSource(JoystickSource* source) { joystickSource.store(source); }
JoystickSource* CurrentJoystickSource() { return joystickSource.load(); }

InputBits JoystickBits(int x, int y, bool button1, bool button2) {
    InputBits bits = 0;
    if (x < 0) bits |= INPUT_LEFT;
    if (x > 0) bits |= INPUT_RIGHT;
    if (y < 0) bits |= INPUT_UP;
    if (y > 0) bits |= INPUT_DOWN;
    if (button1) bits |= INPUT_BUTTON1;
    if (button2) bits |= INPUT_BUTTON2;
    return bits;
}

Input::Input(WindowFlags& flags) : inputFlags_(flags) { InstallLayout(0); }

Input::~Input() = default;

void Input::InstallLayout(int n) {
    const int* keys = KeyLayout(n);
    Controls own = CurrentControls();
    // The retry and pause keys are watched under every layout.
    for (int a : {int{ACTION_RETRY}, int{ACTION_PAUSE}})
        for (int key : own.keys[a])
            if (BindableKey(key)) AddHeldKey(key);
    const bool withOwn = own.on && (n == 0 || n == KEY_LAYOUT_OWN);
    if (!keys && !withOwn) return;
    std::lock_guard<std::mutex> guard(installLock_);
    int count = 0;
    auto bind = [&](int key, InputBits bit) {
        if (key == KEY_NONE || bit == 0 || count >= MAX_BINDINGS) return;
        AddHeldKey(key);
        bindings_[count++].store(key | bit << 16);
    };
    if (withOwn) {
        for (int a = 0; a < ACTION_COUNT; ++a)
            for (int s = 0; s < CONTROL_SLOTS; ++s)
                if (BindableKey(own.keys[a][s])) bind(own.keys[a][s], ActionBit(a));
    }
    if (keys)
        for (int i = 0; i < BOUND_KEY_COUNT; ++i) bind(keys[i], BOUND_KEY_BITS[i]);
    bindingCount_.store(count);
    installedLayout_.store(n);
    padMode_ = withOwn ? (n == KEY_LAYOUT_OWN ? 1 : 2) : 0;
    if (withOwn)
        padControls_ = std::make_unique<Controls>(own);
    else
        padControls_.reset();
}

bool Input::ActionHeld(int action) const {
    if (action < 0 || action >= ACTION_COUNT) return false;
    const Controls controls = CurrentControls();
    const uint64_t held = windowHeld_.load();
    for (int key : controls.keys[action]) {
        const int place = BindableKey(key) ? HeldKeyIndex(key) : -1;
        if (place >= 0 && (held >> place & 1u) != 0) return true;
    }
    // And the pad, when one is read.
    JoystickSource* js = CurrentJoystickSource();
    PadInput pad;
    return inputReady_.load() && JoystickInUse && js && js->PollPad(pad) && PadActionActive(controls, action, pad);
}

void Input::RefreshControls() {
    if (GraphicsAlive.load() == 0) return;
    InstallLayout(installedLayout_.load());
}

int Input::BoundKey(int index) const {
    if (index < 0 || index >= BOUND_KEY_COUNT) return KEY_NONE;
    const int n = bindingCount_.load();
    for (int i = 0; i < n; ++i) {
        int b = bindings_[i].load();
        if ((b >> 16) == BOUND_KEY_BITS[index]) return b & 0xFFFF;
    }
    return KEY_NONE;
}

InputBits Input::KeyBit(int key, bool withBackspace) const {
    if (key == KEY_RETURN) return INPUT_ENTER;
    if (withBackspace && key == KEY_BACKSPACE) return INPUT_BACKSPACE;
    const int n = bindingCount_.load();
    for (int i = 0; i < n; ++i) {
        int b = bindings_[i].load();
        if ((b & 0xFFFF) == key) return static_cast<InputBits>(b >> 16);
    }
    return 0;
}

InputBits Input::HeldBits(uint64_t held, bool withBackspace) const {
    InputBits bits = 0;
    for (int i = 0; held != 0 && i < HELD_KEY_LIMIT; ++i, held >>= 1)
        if (held & 1u) bits |= KeyBit(HeldKeyCode(i), withBackspace);
    return bits;
}

// ---- Device set-up --------------------------------------------------------

bool Input::InitInput() {
    // The keyboard device is the event buffer; joysticks come from the
    // joystick source, first one first.
    int joysticks = 0;
    if (JoystickSource* js = CurrentJoystickSource()) {
        joysticks = js->Count();
        if (joysticks < 0) joysticks = 0;
        if (joysticks > MAX_INPUT_DEVICES - 1) joysticks = MAX_INPUT_DEVICES - 1;
    }
    deviceCount_ = 1 + joysticks;
    deviceHeld_ = 0;
    KeyEvent drop[KeyEventBuffer::CAPACITY];
    keyEvents_.Drain(drop, KeyEventBuffer::CAPACITY);
    keyEvents_.TakeOverflow();
    SelectInputDevice(0);
    inputReady_.store(true);
    return true;
}

bool Input::SelectInputDevice(int n) {
    if (n < 0 || n >= deviceCount_) return false;
    selectedDevice_ = n;
    JoystickInUse = n >= 1;
    AcquireInput();
    return true;
}

bool Input::AcquireInput() { return true; }

void Input::ShutdownInput() {
    inputReady_.store(false);
    deviceCount_ = 0;
    selectedDevice_ = 0;
    deviceHeld_ = 0;
}

// ---- Game thread ----------------------------------------------------------

InputBits Input::PollKeyboardDevice() {
    if (!inputReady_.load()) return 0;
    KeyEvent events[KeyEventBuffer::CAPACITY];
    int n = keyEvents_.Drain(events, KeyEventBuffer::CAPACITY);
    for (int i = 0; i < n; ++i) {
        if (events[i].key == KEY_EVENT_ALL_UP) {
            deviceHeld_ = 0;
            continue;
        }
        int place = HeldKeyIndex(events[i].key);
        if (place < 0) continue;
        if (events[i].down)
            deviceHeld_ |= uint64_t{1} << place;
        else
            deviceHeld_ &= ~(uint64_t{1} << place);
    }
    // Lost events: the window's own key state has seen every event.
    if (keyEvents_.TakeOverflow()) deviceHeld_ = windowHeld_.load();
    // The bits follow the bindings of the moment, so a release under another
    // layout than its press still clears what the press gave.
    return HeldBits(deviceHeld_, false);
}

InputBits Input::PollJoystick() {
    JoystickSource* js = CurrentJoystickSource();
    if (!inputReady_.load() || !js) return 0;
    {
        std::lock_guard<std::mutex> guard(installLock_);
        PadInput pad;
        if (padMode_ != 0 && padControls_ && js->PollPad(pad)) {
            InputBits bits = PadBits(*padControls_, pad);
            if (padMode_ == 1) return bits;
            int x = 0, y = 0;
            bool b1 = false, b2 = false;
            if (js->Poll(x, y, b1, b2)) bits |= JoystickBits(x, y, b1, b2);
            return bits;
        }
    }
    int x = 0, y = 0;
    bool b1 = false, b2 = false;
    if (!js->Poll(x, y, b1, b2)) return 0;
    return JoystickBits(x, y, b1, b2);
}

InputBits Input::GetInput() {
    if (JoystickInUse) return static_cast<InputBits>(PollJoystick() | HeldBits(windowHeld_.load(), true));
    return PollKeyboardDevice();
}

void Input::WaitInputRelease() {
    for (;;) {
        inputFlags_.CheckEnd();
        if (GetInput() == 0) return;
        PollPause();
    }
}

uint8_t Input::GetTypedChar() { return TypedChar.load(); }

void Input::WaitCharRelease() {
    for (;;) {
        inputFlags_.CheckEnd();
        if (TypedChar.load() == 0) return;
        PollPause();
    }
}

void Input::SetKeyConfig(int n) {
    if (GraphicsAlive.load() == 0) return;
    InstallLayout(n);
}

void Input::EnableKeyConfigMenu(int on) {
    if (inputFlags_.host) inputFlags_.host->EnableKeyConfigMenu(on == 1);
}

void Input::CheckKeyConfigMenu(int n) {
    if (inputFlags_.host) inputFlags_.host->CheckKeyConfigMenu(n);
}

// ---- Window thread --------------------------------------------------------

void Input::OnKeyDown(int key, bool autoRepeat) {
    if (key == KEY_ESCAPE) inputFlags_.EscapeRequested.store(true);
    if (key == KEY_F4) {
        // Held down, F4 would rebuild the window at the key-repeat rate.
        if (autoRepeat) return;
        if (inputFlags_.host)
            inputFlags_.host->PostCommand(inputFlags_.Windowed ? ID_FULL_SCREEN : ID_WINDOW_MODE);
        return;
    }
    if (key == KEY_F12) {
        if (autoRepeat) return;
        // Teardown may destroy this window: nothing of it is touched after.
        if (inputFlags_.host) inputFlags_.host->TeardownAndQuit();
        return;
    }
    int place = HeldKeyIndex(key);
    if (place < 0) return;
    uint64_t before = windowHeld_.fetch_or(uint64_t{1} << place);
    KeyboardBits.store(HeldBits(windowHeld_.load(), true));
    // The keyboard device reports changes of state, not the repeats: a key
    // goes down for it when it was not held, whether or not the window
    // system calls the press a repeat (a repeat's release may have come as
    // a real one, or the focus came back with the key held).
    if ((before & (uint64_t{1} << place)) == 0) keyEvents_.Push(KeyEvent{key, true});
}

void Input::OnKeyUp(int key) {
    int place = HeldKeyIndex(key);
    if (place >= 0) windowHeld_.fetch_and(~(uint64_t{1} << place));
    KeyboardBits.store(HeldBits(windowHeld_.load(), true));
    TypedChar.store(0);
    if (place >= 0) keyEvents_.Push(KeyEvent{key, false});
}

void Input::ReleaseAllKeys() {
    windowHeld_.store(0);
    KeyboardBits.store(0);
    TypedChar.store(0);
    // A full buffer notes the overflow instead, and the poll then takes the
    // window's state, which is empty now.
    keyEvents_.Push(KeyEvent{KEY_EVENT_ALL_UP, false});
}

void Input::OnChar(uint32_t ch) {
    if (ch == '\r' || ch >= 0x80) return;
    int c = std::toupper(static_cast<int>(ch));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-')
        TypedChar.store(static_cast<uint8_t>(c));
}
