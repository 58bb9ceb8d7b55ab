#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "base/WindowFlags.h"
#include "base/WindowHost.h"
#include "input/Input.h"
#include "input/Joystick.h"
#include "input/KeyBindings.h"
#include "input/KeyEventBuffer.h"

namespace {

class RecordingHost : public WindowHost {
public:
    void PostCommand(int id) override { commands.push_back(id); }
    void TeardownAndQuit() override { ++teardowns; }
    void EnableKeyConfigMenu(bool on) override { enabled.push_back(on); }
    void CheckKeyConfigMenu(int n) override { checked.push_back(n); }
    std::vector<int> commands, checked;
    std::vector<bool> enabled;
    int teardowns = 0;
};

class ScriptedJoystick : public JoystickSource {
public:
    int Count() override { return attached; }
    bool Poll(int& px, int& py, bool& b1, bool& b2) override {
        if (!plugged) return false;
        px = x, py = y, b1 = button1, b2 = button2;
        return true;
    }
    int attached = 1;
    bool plugged = true;
    int x = 0, y = 0;
    bool button1 = false, button2 = false;
};

// The input globals reset around each test, a recording host and a
// scripted joystick.
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KeyboardBits = 0;
        TypedChar = 0;
        GraphicsAlive = 1;
    }
    void TearDown() override {
        SetJoystickSource(nullptr);
        GraphicsAlive = 0;
        KeyboardBits = 0;
        TypedChar = 0;
    }
    // Devices listed as window creation lists them, the first joystick
    // selected when there is one.
    void StartDevices(Input& in, bool withJoystick) {
        SetJoystickSource(withJoystick ? &joystick : nullptr);
        ASSERT_TRUE(in.InitInput());
        if (!in.SelectInputDevice(1)) in.SelectInputDevice(0);
        ASSERT_EQ(in.JoystickInUse, withJoystick);
    }
    RecordingHost host;
    ScriptedJoystick joystick;
};

// An input layer as window creation leaves it.
class InputTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        flags.host = &host;
    }
    void Start(bool withJoystick) {
        StartDevices(input, withJoystick);
        input.SetKeyConfig(0);
    }
    // Bits while key is held, and after its release.
    std::pair<InputBits, InputBits> PressAndRelease(int key) {
        input.OnKeyDown(key);
        InputBits held = input.GetInput();
        input.OnKeyUp(key);
        return {held, input.GetInput()};
    }

    WindowFlags flags;
    Input input{flags};
};

struct KeyCase {
    int key;
    InputBits bit;
};

}  // namespace

TEST_F(InputTest, EveryLayoutWithEitherMechanism) {
    const KeyCase layouts[3][7] = {
        {{KEY_LEFT, INPUT_LEFT}, {KEY_RIGHT, INPUT_RIGHT}, {KEY_UP, INPUT_UP}, {KEY_DOWN, INPUT_DOWN},
         {'Z', INPUT_BUTTON1}, {'X', INPUT_BUTTON2}, {KEY_RETURN, INPUT_ENTER}},
        {{'Z', INPUT_LEFT}, {'C', INPUT_RIGHT}, {'S', INPUT_UP}, {'X', INPUT_DOWN},
         {KEY_KP_DECIMAL, INPUT_BUTTON1}, {KEY_KP_0, INPUT_BUTTON2}, {KEY_RETURN, INPUT_ENTER}},
        {{'Z', INPUT_LEFT}, {'C', INPUT_RIGHT}, {'S', INPUT_UP}, {'X', INPUT_DOWN},
         {'.', INPUT_BUTTON1}, {',', INPUT_BUTTON2}, {KEY_RETURN, INPUT_ENTER}},
    };
    // Keys bound in none of the layouts' places give nothing.
    const int unbound[3][3] = {{'C', KEY_KP_0, '.'}, {KEY_LEFT, '.', ','}, {KEY_LEFT, KEY_KP_0, 'A'}};
    for (bool withJoystick : {false, true}) {
        Start(withJoystick);
        for (int n = 0; n < 3; ++n) {
            input.SetKeyConfig(n);
            for (const KeyCase& c : layouts[n]) {
                auto [held, released] = PressAndRelease(c.key);
                EXPECT_EQ(held, c.bit) << "layout " << n << " key " << c.key << " joystick " << withJoystick;
                EXPECT_EQ(released, 0) << "layout " << n << " key " << c.key;
            }
            for (int key : unbound[n]) EXPECT_EQ(PressAndRelease(key).first, 0) << n << " " << key;
        }
        input.ShutdownInput();
    }
}

TEST_F(InputTest, BackspaceShowsOnlyWithAJoystick) {
    Start(false);
    EXPECT_EQ(PressAndRelease(KEY_BACKSPACE).first, 0);
    input.ShutdownInput();
    Start(true);
    auto [held, released] = PressAndRelease(KEY_BACKSPACE);
    EXPECT_EQ(held, INPUT_BACKSPACE);
    EXPECT_EQ(released, 0);
}

TEST_F(InputTest, HeldKeysCombineAndReleaseSeparately) {
    Start(false);
    input.OnKeyDown(KEY_LEFT);
    input.OnKeyDown('Z');
    EXPECT_EQ(input.GetInput(), INPUT_LEFT | INPUT_BUTTON1);
    input.OnKeyDown(KEY_LEFT, true);  // auto-repeat
    input.OnKeyDown(KEY_LEFT, true);
    input.OnKeyUp(KEY_LEFT);
    EXPECT_EQ(input.GetInput(), INPUT_BUTTON1);
    EXPECT_EQ(input.GetInput(), INPUT_BUTTON1);  // the state stays between polls
    input.OnKeyUp('Z');
    EXPECT_EQ(input.GetInput(), 0);
}

TEST_F(InputTest, JoystickGivesDirectionsAndButtonsBesideTheKeyboard) {
    Start(true);
    struct Case {
        int x, y;
        bool b1, b2;
        InputBits bits;
    };
    const Case cases[] = {
        {0, 0, false, false, 0},       {-1, 0, false, false, INPUT_LEFT}, {1000, 0, false, false, INPUT_RIGHT},
        {0, -3, false, false, INPUT_UP}, {0, 1, false, false, INPUT_DOWN},
        {-1000, 1000, true, true, INPUT_LEFT | INPUT_DOWN | INPUT_BUTTON1 | INPUT_BUTTON2},
    };
    for (const Case& c : cases) {
        joystick.x = c.x, joystick.y = c.y, joystick.button1 = c.b1, joystick.button2 = c.b2;
        EXPECT_EQ(input.GetInput(), c.bits) << c.x << "," << c.y;
    }
    // Return on the keyboard and button 2 both select; the layout does not
    // change the joystick.
    input.SetKeyConfig(2);
    joystick.x = joystick.y = 0, joystick.button1 = false, joystick.button2 = true;
    input.OnKeyDown(KEY_RETURN);
    EXPECT_EQ(input.GetInput(), INPUT_ENTER | INPUT_BUTTON2);
    input.OnKeyUp(KEY_RETURN);
    // Unplugged: the keyboard still works.
    joystick.plugged = false;
    input.OnKeyDown('Z');
    EXPECT_EQ(input.GetInput(), INPUT_LEFT);
    input.OnKeyUp('Z');
    EXPECT_EQ(input.GetInput(), 0);
}

TEST_F(InputTest, NoJoystickAttachedMeansTheKeyboardDevice) {
    joystick.attached = 0;
    SetJoystickSource(&joystick);
    ASSERT_TRUE(input.InitInput());
    EXPECT_FALSE(input.SelectInputDevice(1));
    EXPECT_TRUE(input.SelectInputDevice(0));
    EXPECT_FALSE(input.JoystickInUse);
    joystick.attached = 40;  // at most nine joysticks are listed
    input.InitInput();
    EXPECT_EQ(input.InputDeviceCount(), MAX_INPUT_DEVICES);
}

TEST_F(InputTest, WithoutDevicesGetInputIsZero) {
    input.OnKeyDown(KEY_LEFT);
    EXPECT_EQ(input.GetInput(), 0);  // InitInput not run
    Start(false);
    input.ShutdownInput();
    EXPECT_EQ(input.GetInput(), 0);
    input.OnKeyUp(KEY_LEFT);
}

TEST_F(InputTest, LostEventsResyncTheKeyboardDevice) {
    Start(false);
    // Far more events than the buffer holds, with Left held at the end.
    for (int i = 0; i < 40; ++i) {
        input.OnKeyDown('Z');
        input.OnKeyUp('Z');
    }
    input.OnKeyDown(KEY_LEFT);
    input.OnKeyDown(KEY_BACKSPACE);
    EXPECT_EQ(input.GetInput(), INPUT_LEFT);
    input.OnKeyUp(KEY_LEFT);
    EXPECT_EQ(input.GetInput(), 0);
}

// The buffer holds exactly CAPACITY events: one more is refused and noted,
// and none of those held is lost or overwritten.
TEST(KeyEventBuffer, HoldsItsCapacityAndRefusesTheNextOne) {
    KeyEventBuffer buffer;
    const int n = int(KeyEventBuffer::CAPACITY);
    for (int round = 0; round < 3; ++round) {  // the ring wraps in later rounds
        SCOPED_TRACE(round);
        for (int i = 0; i < n; ++i) ASSERT_TRUE(buffer.Push(KeyEvent{100 + i, i % 2 == 0})) << i;
        EXPECT_FALSE(buffer.TakeOverflow());
        EXPECT_FALSE(buffer.Push(KeyEvent{999, true}));
        EXPECT_TRUE(buffer.TakeOverflow());
        EXPECT_FALSE(buffer.TakeOverflow());  // reported once
        KeyEvent out[2 * KeyEventBuffer::CAPACITY];
        ASSERT_EQ(buffer.Drain(out, 2 * n), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].key, 100 + i);
            EXPECT_EQ(out[i].down, i % 2 == 0);
        }
        EXPECT_FALSE(buffer.Pending());
        // A partial drain leaves the rest in order.
        ASSERT_TRUE(buffer.Push(KeyEvent{1, true}));
        ASSERT_TRUE(buffer.Push(KeyEvent{2, false}));
        ASSERT_EQ(buffer.Drain(out, 1), 1);
        EXPECT_EQ(out[0].key, 1);
        ASSERT_EQ(buffer.Drain(out, 4), 1);
        EXPECT_EQ(out[0].key, 2);
    }
}

TEST_F(InputTest, SpecialKeys) {
    Start(false);
    input.OnKeyDown(KEY_ESCAPE);
    EXPECT_TRUE(flags.EscapeRequested);
    EXPECT_EQ(KeyboardBits.load(), 0);
    EXPECT_EQ(input.GetInput(), 0);
    input.OnKeyUp(KEY_ESCAPE);

    flags.Windowed = true;
    input.OnKeyDown(KEY_F4);
    flags.Windowed = false;
    input.OnKeyDown(KEY_F4);
    EXPECT_EQ(host.commands, (std::vector<int>{ID_FULL_SCREEN, ID_WINDOW_MODE}));
    EXPECT_EQ(host.teardowns, 0);

    input.OnKeyDown(KEY_F12);
    EXPECT_EQ(host.teardowns, 1);
    EXPECT_EQ(input.GetInput(), 0);
}

TEST_F(InputTest, TypedCharacters) {
    Start(false);
    input.OnChar('a');
    EXPECT_EQ(input.GetTypedChar(), 'A');
    input.OnChar('!');
    EXPECT_EQ(input.GetTypedChar(), 'A');
    for (uint32_t ch : {uint32_t('7'), uint32_t(' '), uint32_t('-'), uint32_t('Q')}) {
        input.OnChar(ch);
        EXPECT_EQ(input.GetTypedChar(), ch);
    }
    input.OnChar('\r');
    input.OnChar(0xE9);  // non-ASCII
    input.OnChar(0x1F600);
    EXPECT_EQ(input.GetTypedChar(), 'Q');
    input.OnKeyUp(KEY_F4);  // any release clears it
    // An assertion, so that a kept character fails here instead of hanging the wait below.
    ASSERT_EQ(input.GetTypedChar(), 0);
    input.WaitCharRelease();
}

TEST_F(InputTest, KeyConfigOnlyWhileTheGraphicsLive) {
    Start(false);
    GraphicsAlive = 0;
    input.SetKeyConfig(1);
    EXPECT_EQ(input.BoundKey(0), KEY_LEFT);
    GraphicsAlive = 1;
    input.SetKeyConfig(3);
    input.SetKeyConfig(-1);
    EXPECT_EQ(input.BoundKey(0), KEY_LEFT);
    input.SetKeyConfig(1);
    EXPECT_EQ(input.BoundKey(4), KEY_KP_DECIMAL);

    input.EnableKeyConfigMenu(0);
    input.EnableKeyConfigMenu(1);
    input.CheckKeyConfigMenu(2);
    EXPECT_EQ(host.enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(host.checked, (std::vector<int>{2}));
    flags.host = nullptr;
    input.EnableKeyConfigMenu(1);  // no menu: nothing
}

TEST_F(InputTest, WaitsEndTheGameThreadWhenAsked) {
    Start(false);
    input.WaitInputRelease();  // nothing held: returns
    input.OnKeyDown(KEY_UP);
    input.GetInput();
    flags.EndRequested = true;
    EXPECT_THROW(input.WaitInputRelease(), GameThreadExit);
    input.OnChar('A');
    EXPECT_THROW(input.WaitCharRelease(), GameThreadExit);
}

TEST(JoystickBitsTable, DeadZoneReadsZero) {
    EXPECT_EQ(JoystickBits(0, 0, false, false), 0);
    EXPECT_EQ(JoystickBits(-1, 1, false, true), INPUT_LEFT | INPUT_DOWN | INPUT_BUTTON2);
}

TEST(JoystickAxis, ScaledWithADeadZoneOfHalfTheRange) {
    struct Case {
        int raw, scaled;
    };
    const Case cases[] = {{0, 0},         {16000, 0},      {-16383, 0},   {16384, 0},
                          {16417, 2},     {-16417, -2},    {32767, 1000}, {-32768, -1000},
                          {24576, 500},   {-100000, -1000}};
    for (const Case& c : cases) EXPECT_EQ(ScaleJoystickAxis(c.raw), c.scaled) << c.raw;
}

// ---- Keys held across a focus loss or a change of layout -------------------

TEST_F(InputTest, AutoRepeatOfF4AndF12DoesNothing) {
    Start(false);
    flags.Windowed = true;
    input.OnKeyDown(KEY_F4);
    for (int i = 0; i < 30; ++i) input.OnKeyDown(KEY_F4, true);  // held for a second
    EXPECT_EQ(host.commands, (std::vector<int>{ID_FULL_SCREEN}));
    input.OnKeyUp(KEY_F4);
    input.OnKeyDown(KEY_F4);  // a new press acts again
    EXPECT_EQ(host.commands, (std::vector<int>{ID_FULL_SCREEN, ID_FULL_SCREEN}));

    input.OnKeyDown(KEY_F12, true);
    EXPECT_EQ(host.teardowns, 0);
    input.OnKeyDown(KEY_F12);
    EXPECT_EQ(host.teardowns, 1);
    EXPECT_EQ(input.GetInput(), 0);
}

namespace {

// The key layout changes as the game modes change it: the player's layout
// just before a race, NORMAL right after it.
struct LayoutChangeCase {
    const char* name;
    int pressLayout;   // installed when the key goes down
    int key;
    InputBits pressed;  // what the key gives then
    int releaseLayout;  // installed while it is held, and at its release
    InputBits heldAfter;  // what the still-held key gives under the new layout
};

}  // namespace

TEST_F(InputTest, AReleaseUnderAnotherLayoutClearsWhatThePressGave) {
    const LayoutChangeCase cases[] = {
        // Escape from a REV1/REV2 race while holding throttle S: the TIME
        // ATTACK screen (NORMAL) waits for every key to be released.
        {"S held out of a REV1 race", KEYS_REV1, 'S', INPUT_UP, KEYS_NORMAL, 0},
        {"S held out of a REV2 race", KEYS_REV2, 'S', INPUT_UP, KEYS_NORMAL, 0},
        {"keypad 0 held out of a REV1 race", KEYS_REV1, KEY_KP_0, INPUT_BUTTON2, KEYS_NORMAL, 0},
        // START chosen with X (NORMAL's BUTTON2) and held into a REV1/REV2
        // race, where X is DOWN.
        {"X held into a REV1 race", KEYS_NORMAL, 'X', INPUT_BUTTON2, KEYS_REV1, INPUT_DOWN},
        {"X held into a REV2 race", KEYS_NORMAL, 'X', INPUT_BUTTON2, KEYS_REV2, INPUT_DOWN},
        {"Z held into a REV2 race", KEYS_NORMAL, 'Z', INPUT_BUTTON1, KEYS_REV2, INPUT_LEFT},
        {"Return held into a race", KEYS_NORMAL, KEY_RETURN, INPUT_ENTER, KEYS_REV1, INPUT_ENTER},
    };
    for (bool withJoystick : {false, true}) {
        for (const LayoutChangeCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withJoystick ? ", with a joystick" : ", keyboard device"));
            Start(withJoystick);
            input.SetKeyConfig(c.pressLayout);
            input.OnKeyDown(c.key);
            EXPECT_EQ(input.GetInput(), c.pressed);
            input.SetKeyConfig(c.releaseLayout);
            input.OnKeyDown(c.key, true);  // auto-repeat while held
            EXPECT_EQ(input.GetInput(), c.heldAfter);
            input.OnKeyUp(c.key);
            EXPECT_EQ(input.GetInput(), 0) << "the release lets go of everything the key gave";
            EXPECT_EQ(KeyboardBits.load(), 0);
            // The new layout works as usual afterwards.
            const int* keys = KeyLayout(c.releaseLayout);
            auto [held, released] = PressAndRelease(keys[2]);
            EXPECT_EQ(held, INPUT_UP);
            EXPECT_EQ(released, 0);
            input.ShutdownInput();
        }
    }
}

TEST_F(InputTest, ARepeatAfterARealReleaseHoldsTheKeyAgain) {
    // The window system may deliver a repeat's release as a real one; the
    // press that follows, marked a repeat or not, holds the key again.
    for (bool withJoystick : {false, true}) {
        SCOPED_TRACE(withJoystick ? "with a joystick" : "keyboard device");
        Start(withJoystick);
        input.OnKeyDown(KEY_UP);
        EXPECT_EQ(input.GetInput(), INPUT_UP);
        input.OnKeyUp(KEY_UP);
        input.OnKeyDown(KEY_UP, true);
        EXPECT_EQ(input.GetInput(), INPUT_UP);
        input.OnKeyUp(KEY_UP);
        EXPECT_EQ(input.GetInput(), 0);
        input.OnKeyUp(KEY_UP);  // a second release changes nothing
        EXPECT_EQ(input.GetInput(), 0);
        input.ShutdownInput();
    }
}

TEST_F(InputTest, ALayoutChangeBetweenPollsKeepsTheEventsInOrder) {
    Start(false);
    // Pressed and released under REV1, never polled in between; the poll
    // comes after NORMAL is back.
    input.SetKeyConfig(KEYS_REV1);
    input.OnKeyDown('C');
    input.OnKeyDown('S');
    input.OnKeyUp('C');
    input.SetKeyConfig(KEYS_NORMAL);
    EXPECT_EQ(input.GetInput(), 0);
    input.SetKeyConfig(KEYS_REV1);
    EXPECT_EQ(input.GetInput(), INPUT_UP) << "S is still held";
    input.OnKeyUp('S');
    EXPECT_EQ(input.GetInput(), 0);
}

TEST_F(InputTest, HeldKeyTableCoversEveryBoundKey) {
    for (int n = 0; n < KEY_LAYOUT_COUNT; ++n)
        for (int i = 0; i < BOUND_KEY_COUNT; ++i) {
            int key = KeyLayout(n)[i];
            int place = HeldKeyIndex(key);
            ASSERT_GE(place, 0) << key;
            EXPECT_EQ(HeldKeyCode(place), key);
        }
    EXPECT_GE(HeldKeyIndex(KEY_RETURN), 0);
    EXPECT_GE(HeldKeyIndex(KEY_BACKSPACE), 0);
    EXPECT_EQ(HeldKeyIndex(KEY_F4), -1);
    EXPECT_EQ(HeldKeyIndex('A'), -1);
    EXPECT_EQ(HeldKeyIndex(KEY_NONE), -1);
    EXPECT_EQ(HeldKeyCode(-1), KEY_NONE);
    EXPECT_EQ(HeldKeyCode(HELD_KEY_LIMIT), KEY_NONE);
}

namespace {

// A whole game window, for the window thread's focus handling.
class FocusTest : public InputFixture {
protected:
    void Start(bool withJoystick) {
        window = std::make_unique<GameWindow>(nullptr, &host, true);
        StartDevices(window->input, withJoystick);
    }
    std::unique_ptr<GameWindow> window;
};

}  // namespace

TEST_F(FocusTest, KeysHeldWhenTheFocusGoesAreLetGo) {
    for (bool withJoystick : {false, true}) {
        SCOPED_TRACE(withJoystick ? "with a joystick" : "keyboard device");
        Start(withJoystick);
        GameWindow& w = *window;
        w.input.OnKeyDown(KEY_LEFT);
        w.input.OnKeyDown('X');
        w.input.OnChar('x');
        EXPECT_EQ(w.input.GetInput(), INPUT_LEFT | INPUT_BUTTON2);
        // Alt-Tab: the releases go to the other window.
        w.SetActive(false);
        EXPECT_FALSE(w.flags.Active.load());
        ASSERT_EQ(w.input.GetInput(), 0);
        EXPECT_EQ(KeyboardBits.load(), 0);
        EXPECT_EQ(w.input.GetTypedChar(), 0);
        w.input.WaitInputRelease();  // returns: nothing is held
        w.SetActive(true);
        EXPECT_EQ(w.input.GetInput(), 0);
        // Still held when the focus comes back: its next repeat holds it again.
        w.input.OnKeyDown(KEY_LEFT, true);
        EXPECT_EQ(w.input.GetInput(), INPUT_LEFT);
        w.input.OnKeyUp(KEY_LEFT);
        EXPECT_EQ(w.input.GetInput(), 0);
        // Keys work as before.
        w.input.OnKeyDown('Z');
        EXPECT_EQ(w.input.GetInput(), INPUT_BUTTON1);
        w.input.OnKeyUp('Z');
        EXPECT_EQ(w.input.GetInput(), 0);
        w.input.ShutdownInput();
    }
}

TEST_F(FocusTest, TheDeviceLetsGoInTheOrderOfItsEvents) {
    Start(false);
    GameWindow& w = *window;
    // Left held, the focus lost and won back, then Z pressed, all before the
    // game thread's next poll: only Z is held.
    w.input.OnKeyDown(KEY_LEFT);
    w.SetActive(false);
    w.SetActive(true);
    w.input.OnKeyDown('Z');
    EXPECT_EQ(w.input.GetInput(), INPUT_BUTTON1);
    w.input.OnKeyUp('Z');
    EXPECT_EQ(w.input.GetInput(), 0);
    // With the event buffer full when the focus goes, the device still lets go.
    w.input.OnKeyDown(KEY_UP);
    EXPECT_EQ(w.input.GetInput(), INPUT_UP);
    for (int i = 0; i < 40; ++i) w.input.OnKeyDown(KEY_RETURN, i > 0);
    for (int i = 0; i < 40; ++i) {
        w.input.OnKeyDown('X');
        w.input.OnKeyUp('X');
    }
    w.SetActive(false);
    EXPECT_EQ(w.input.GetInput(), 0);
}

namespace {

InputBits PadBits(const PadState& pad) {
    JoystickReading r = ReadPad(pad);
    return JoystickBits(r.x, r.y, r.button1, r.button2);
}

}  // namespace

TEST(PadMapping, FaceButtonsDpadAndLeftStickGiveTheBits) {
    struct Case {
        const char* what;
        std::vector<int> buttons;  // held, in SDL's game-controller numbering
        int leftX, leftY;
        InputBits bits;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0, 0},
        {"south (A): button 1", {PAD_BUTTON_A}, 0, 0, INPUT_BUTTON1},
        {"east (B): button 2, throttle and select", {PAD_BUTTON_B}, 0, 0, INPUT_BUTTON2},
        {"west, north, back, guide, start, shoulders", {2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 0, 0},
        {"misc, paddles, touchpad", {15, 16, 17, 18, 19, 20}, 0, 0, 0},
        {"d-pad up", {PAD_BUTTON_DPAD_UP}, 0, 0, INPUT_UP},
        {"d-pad down", {PAD_BUTTON_DPAD_DOWN}, 0, 0, INPUT_DOWN},
        {"d-pad left", {PAD_BUTTON_DPAD_LEFT}, 0, 0, INPUT_LEFT},
        {"d-pad right", {PAD_BUTTON_DPAD_RIGHT}, 0, 0, INPUT_RIGHT},
        {"d-pad up-left with both buttons", {PAD_BUTTON_DPAD_UP, PAD_BUTTON_DPAD_LEFT, PAD_BUTTON_A, PAD_BUTTON_B},
         0, 0, INPUT_UP | INPUT_LEFT | INPUT_BUTTON1 | INPUT_BUTTON2},
        {"stick full left and down", {}, -32768, 32767, INPUT_LEFT | INPUT_DOWN},
        {"stick inside the dead zone", {}, 16000, -16000, 0},
        {"stick just outside it", {}, 16500, -16500, INPUT_RIGHT | INPUT_UP},
        {"d-pad right over the stick held left", {PAD_BUTTON_DPAD_RIGHT}, -32768, 0, INPUT_RIGHT},
        {"d-pad left and right at once: the stick", {PAD_BUTTON_DPAD_LEFT, PAD_BUTTON_DPAD_RIGHT}, 0, -32768, INPUT_UP},
    };
    for (const Case& c : cases) {
        PadState pad;
        for (int b : c.buttons) pad.buttons[b] = true;
        pad.axes[PAD_AXIS_LEFTX] = c.leftX;
        pad.axes[PAD_AXIS_LEFTY] = c.leftY;
        EXPECT_EQ(PadBits(pad), c.bits) << c.what;
    }
    // The right stick and the triggers steer nothing.
    PadState pad;
    for (int a = 2; a < PAD_AXIS_COUNT; ++a) pad.axes[a] = 32767;
    EXPECT_EQ(PadBits(pad), 0);
    // Full deflection on the d-pad reads as a full stick.
    pad = PadState{};
    pad.buttons[PAD_BUTTON_DPAD_LEFT] = pad.buttons[PAD_BUTTON_DPAD_DOWN] = true;
    JoystickReading r = ReadPad(pad);
    EXPECT_EQ(r.x, -1000);
    EXPECT_EQ(r.y, 1000);
}

TEST(PadMapping, RawJoysticksReadTheirFirstAxesAndButtons) {
    struct Case {
        const char* what;
        RawJoystickState state;
        JoystickReading reading;
    };
    const Case cases[] = {
        {"centred", {2, {0, 0}, 2, {false, false}}, {0, 0, false, false}},
        {"full deflection and both buttons", {2, {-32768, 32767}, 2, {true, true}}, {-1000, 1000, true, true}},
        {"button 0 is button 1", {2, {0, 0}, 2, {true, false}}, {0, 0, true, false}},
        {"one axis, one button", {1, {32767, 32767}, 1, {true, true}}, {1000, 0, true, false}},
        {"no axes, no buttons", {0, {32767, 32767}, 0, {true, true}}, {0, 0, false, false}},
    };
    for (const Case& c : cases) {
        JoystickReading r = ReadRawJoystick(c.state);
        EXPECT_EQ(r.x, c.reading.x) << c.what;
        EXPECT_EQ(r.y, c.reading.y) << c.what;
        EXPECT_EQ(r.button1, c.reading.button1) << c.what;
        EXPECT_EQ(r.button2, c.reading.button2) << c.what;
    }
}
