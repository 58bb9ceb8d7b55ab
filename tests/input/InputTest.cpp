#include <gtest/gtest.h>

#include <vector>

#include "app/WindowFlags.h"
#include "app/WindowHost.h"
#include "input/Input.h"
#include "input/Joystick.h"
#include "input/KeyBindings.h"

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

// An input layer as window creation leaves it: devices listed, the first
// joystick selected when there is one.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeyboardBits = 0;
        TypedChar = 0;
        GraphicsAlive = 1;
        flags.host = &host;
    }
    void TearDown() override {
        SetJoystickSource(nullptr);
        GraphicsAlive = 0;
        KeyboardBits = 0;
        TypedChar = 0;
    }
    void Start(bool withJoystick) {
        SetJoystickSource(withJoystick ? &joystick : nullptr);
        ASSERT_TRUE(input.InitInput());
        if (!input.SelectInputDevice(1)) input.SelectInputDevice(0);
        ASSERT_EQ(input.JoystickInUse, withJoystick);
        input.SetKeyConfig(0);
    }
    // Bits while key is held, and after its release.
    std::pair<InputBits, InputBits> PressAndRelease(int key) {
        input.OnKeyDown(key);
        InputBits held = input.GetInput();
        input.OnKeyUp(key);
        return {held, input.GetInput()};
    }

    RecordingHost host;
    ScriptedJoystick joystick;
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
    EXPECT_EQ(input.GetTypedChar(), 0);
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
