// The player's own controls: the stored text, the presets, what the keys
// and the pad give in a race and in the menus, and the help lines written
// in the keys of the binding.
#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "base/WindowFlags.h"
#include "input/Controls.h"
#include "input/Input.h"
#include "input/Joystick.h"
#include "input/KeyBindings.h"
#include "input/KeyHints.h"

namespace {

// Characters the bitmap font draws, and the icon letters after "@".
bool Drawable(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '@') {
            if (i + 1 >= text.size() || std::string("ABUDLR").find(text[i + 1]) == std::string::npos) return false;
            ++i;
        } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::string(":/-<>.").find(c) != std::string::npos)) {
            return false;
        }
    }
    return true;
}

constexpr int PAD_BUTTON_X_Y = 3;  // the Y button of a known pad

class Pad : public JoystickSource {
public:
    int Count() override { return 1; }
    bool Poll(int& x, int& y, bool& b1, bool& b2) override {
        x = y = 0;
        b1 = fixedButton1;
        b2 = false;
        return true;
    }
    bool PollPad(PadInput& p) override {
        p = pad;
        return true;
    }
    PadInput pad;
    bool fixedButton1 = false;
};

class OwnControls : public ::testing::Test {
protected:
    void SetUp() override {
        GraphicsAlive = 1;
        SetCurrentControls(PresetControls(0));
    }
    void TearDown() override {
        SetJoystickSource(nullptr);
        SetCurrentControls(PresetControls(0));
        GraphicsAlive = 0;
        KeyboardBits = 0;
    }
    InputBits Held(int key) {
        input.OnKeyDown(key);
        InputBits bits = input.GetInput();
        input.OnKeyUp(key);
        return bits;
    }
    WindowFlags flags;
    Input input{flags};
};

}  // namespace

TEST(Controls, PresetsAreTheThreeLayoutsOff) {
    for (int n = 0; n < KEY_LAYOUT_COUNT; ++n) {
        Controls c = PresetControls(n);
        EXPECT_FALSE(c.on);
        for (int a = 0; a < BOUND_KEY_COUNT; ++a) {
            EXPECT_EQ(c.keys[a][0], KeyLayout(n)[a]) << n << " " << a;
            EXPECT_EQ(c.keys[a][1], KEY_NONE);
            EXPECT_EQ(ActionBit(a), BOUND_KEY_BITS[a]);
        }
        EXPECT_EQ(c.keys[ACTION_RETRY][0], ' ');  // retry: Space in every preset
        EXPECT_EQ(c.keys[ACTION_PAUSE][0], 'P');
    }
    EXPECT_EQ(PresetControls(7), PresetControls(0));
}

// Every value the text can hold comes back; a damaged text never binds a key
// the game cannot use.
TEST(Controls, StoredTextRoundTripsAndDamageIsSkipped) {
    Controls c = PresetControls(1);
    c.on = true;
    c.keys[ACTION_RETRY][0] = 'R';
    c.keys[ACTION_LEFT][1] = KEY_KP_1 + 3;
    c.pad[ACTION_PAUSE][1] = {PAD_BUTTON, PAD_INPUT_BUTTONS - 1};
    c.pad[ACTION_THROTTLE][0] = {PAD_AXIS_PLUS, PAD_INPUT_AXES - 1};
    c.pad[ACTION_BRAKE][1] = {};
    Controls back;
    ASSERT_TRUE(ParseControls(FormatControls(c), back));
    EXPECT_EQ(back, c);

    struct Case {
        const char* text;
        bool parsed;
        int leftKey;      // keys[ACTION_LEFT][0] read back
        PadControl pad0;  // pad[ACTION_LEFT][0] read back
    } cases[] = {
        {"", false, KEY_LEFT, {PAD_AXIS_MINUS, PAD_AXIS_LEFTX}},
        {"garbage", false, KEY_LEFT, {PAD_AXIS_MINUS, PAD_AXIS_LEFTX}},
        {"on=1 left=65,0,b3,-", true, 'A', {PAD_BUTTON, 3}},
        {"on=1 left=13,0,b3,-", true, KEY_NONE, {PAD_BUTTON, 3}},          // Return is not bindable
        {"on=1 left=27,0,a2+,-", true, KEY_NONE, {PAD_AXIS_PLUS, 2}},      // nor Escape
        {"on=1 left=65x,0,b32,-", true, KEY_NONE, {}},                     // junk; button past the last
        {"on=1 left=99999999999,0,a8-,-", true, KEY_NONE, {}},             // out of range
        {"on=1 left=-66,0,a-1+,-", true, KEY_NONE, {}},
        {"on=1 left=66", true, 'B', {}},                                   // cut short
        {"on=1 nothing=1 left=67,0,b0,- future=5", true, 'C', {PAD_BUTTON, 0}},
    };
    for (const Case& k : cases) {
        Controls out;
        EXPECT_EQ(ParseControls(k.text, out), k.parsed) << k.text;
        EXPECT_EQ(out.keys[ACTION_LEFT][0], k.leftKey) << k.text;
        EXPECT_EQ(out.pad[ACTION_LEFT][0], k.pad0) << k.text;
        for (const auto& row : out.keys)
            for (int key : row) EXPECT_TRUE(key == KEY_NONE || BindableKey(key)) << k.text;
    }
}

TEST(Controls, KeysThatKeepTheirOwnUseAreNotBindableAndEveryNameIsDrawable) {
    for (int key : {int{KEY_RETURN}, int{KEY_BACKSPACE}, int{KEY_ESCAPE}, int{KEY_F4}, int{KEY_F12}, int{KEY_NONE}, int{'a'}, int{'!'}})
        EXPECT_FALSE(BindableKey(key)) << key;
    int bindable = 0;
    for (int key = 0; key < 0x10000; ++key) {
        if (!BindableKey(key)) continue;
        ++bindable;
        EXPECT_TRUE(Drawable(KeyScreenName(key))) << key << " " << KeyScreenName(key);
        EXPECT_STRNE(KeyLabel(key), "") << key;
    }
    EXPECT_GE(bindable, 26 + 10 + 4);
}

// An axis counts past half its range (the joystick's dead zone); buttons and
// axes out of the pad's range read as released.
TEST(Controls, PadStatesGiveTheBitsOfTheirBindings) {
    Controls c = PresetControls(0);
    c.pad[ACTION_BUTTON2][1] = {PAD_BUTTON, 20};
    c.pad[ACTION_RETRY][0] = {PAD_BUTTON, 5};
    struct Case {
        int axisX, axisY;
        int button;  // -1 none
        int buttonCount;
        InputBits bits;
    } cases[] = {
        {0, 0, -1, PAD_BUTTON_COUNT, 0},
        {-16000, 0, -1, PAD_BUTTON_COUNT, 0},  // inside the dead zone
        {-20000, 0, -1, PAD_BUTTON_COUNT, INPUT_LEFT},
        {32767, -32768, -1, PAD_BUTTON_COUNT, INPUT_RIGHT | INPUT_UP},
        {0, 20000, PAD_BUTTON_A, PAD_BUTTON_COUNT, INPUT_DOWN | INPUT_BUTTON1},
        {0, 0, PAD_BUTTON_DPAD_LEFT, PAD_BUTTON_COUNT, INPUT_LEFT},
        {0, 0, 20, 21, INPUT_BUTTON2},
        {0, 0, 20, 20, 0},  // the pad has no button 20
        {0, 0, 5, PAD_BUTTON_COUNT, 0},  // retry gives no bit
    };
    for (const Case& k : cases) {
        PadInput pad;
        pad.axisCount = 2;
        pad.axes[PAD_AXIS_LEFTX] = k.axisX;
        pad.axes[PAD_AXIS_LEFTY] = k.axisY;
        pad.buttonCount = k.buttonCount;
        if (k.button >= 0) pad.buttons[k.button] = true;
        EXPECT_EQ(PadBits(c, pad), k.bits) << k.axisX << "," << k.axisY << " button " << k.button;
    }

    // Binding from the pad: a trigger that rests at one end is no choice,
    // its move away from rest is.
    PadInput rest, moved;
    rest.axisCount = moved.axisCount = 6;
    rest.buttonCount = moved.buttonCount = 4;
    rest.axes[4] = -32768;
    moved.axes[4] = 32767;
    rest.buttons[1] = moved.buttons[1] = true;  // held since before
    PadControl got;
    EXPECT_FALSE(FirstActivePadControl(rest, rest, got));
    ASSERT_TRUE(FirstActivePadControl(moved, rest, got));
    EXPECT_EQ(got, (PadControl{PAD_AXIS_PLUS, 4}));
    moved.buttons[3] = true;
    ASSERT_TRUE(FirstActivePadControl(moved, rest, got));
    EXPECT_EQ(got, (PadControl{PAD_BUTTON, 3}));
}

// On, a race reads only the own bindings; the menus read them and the NORMAL
// keys besides; off, nothing changes.
TEST_F(OwnControls, ARaceReadsOnlyThemAndTheMenusReadThemBesideNormal) {
    ASSERT_TRUE(input.InitInput());
    input.SelectInputDevice(0);
    Controls c = PresetControls(0);
    c.on = true;
    c.keys[ACTION_LEFT][0] = 'A';
    c.keys[ACTION_LEFT][1] = KEY_KP_1 + 3;
    c.keys[ACTION_RIGHT][0] = 'D';
    c.keys[ACTION_BUTTON1][0] = ' ';
    c.keys[ACTION_BUTTON2][0] = KEY_NONE;
    SetCurrentControls(c);

    input.SetKeyConfig(RaceKeyLayout(1));
    EXPECT_EQ(Held('A'), INPUT_LEFT);
    EXPECT_EQ(Held(KEY_KP_1 + 3), INPUT_LEFT);
    EXPECT_EQ(Held(' '), INPUT_BUTTON1);
    EXPECT_EQ(Held(KEY_LEFT), 0);           // NORMAL's key is not the race's
    EXPECT_EQ(Held(KEY_KP_DECIMAL), 0);     // nor REV1's
    EXPECT_EQ(Held(KEY_RETURN), INPUT_ENTER);
    EXPECT_EQ(input.BoundKey(0), 'A');
    EXPECT_EQ(input.BoundKey(5), KEY_NONE);

    input.SetKeyConfig(0);
    EXPECT_EQ(Held('A'), INPUT_LEFT);
    EXPECT_EQ(Held(KEY_LEFT), INPUT_LEFT);
    EXPECT_EQ(Held('X'), INPUT_BUTTON2);
    EXPECT_EQ(input.BoundKey(0), 'A');  // the own key is the one shown
    EXPECT_EQ(input.BoundKey(5), 'X');

    // A key held while the binding changes still lets go of its bit.
    input.OnKeyDown('D');
    EXPECT_EQ(input.GetInput(), INPUT_RIGHT);
    c.on = false;
    SetCurrentControls(c);
    input.RefreshControls();
    input.OnKeyUp('D');
    EXPECT_EQ(input.GetInput(), 0);
    EXPECT_EQ(Held('A'), 0);
    EXPECT_EQ(RaceKeyLayout(2), 2);
    input.ShutdownInput();
}

TEST_F(OwnControls, ThePadReadsTheOwnBindingsInARaceAndTheFixedMappingBesideThemInMenus) {
    Pad pad;
    pad.pad.axisCount = 2;
    pad.pad.buttonCount = PAD_BUTTON_COUNT;
    SetJoystickSource(&pad);
    ASSERT_TRUE(input.InitInput());
    ASSERT_TRUE(input.SelectInputDevice(1));
    Controls c = PresetControls(0);
    c.on = true;
    c.pad[ACTION_BUTTON1][0] = {PAD_BUTTON, PAD_BUTTON_X_Y};
    SetCurrentControls(c);

    input.SetKeyConfig(RaceKeyLayout(0));
    pad.pad.buttons[PAD_BUTTON_X_Y] = true;
    EXPECT_EQ(input.GetInput(), INPUT_BUTTON1);
    pad.pad.buttons[PAD_BUTTON_X_Y] = false;
    pad.fixedButton1 = true;  // the fixed mapping's button 1: not the race's
    EXPECT_EQ(input.GetInput(), 0);
    input.SetKeyConfig(0);
    EXPECT_EQ(input.GetInput(), INPUT_BUTTON1);

    // Retry and pause on the pad, read whether or not the controls are on.
    c.on = false;
    c.pad[ACTION_PAUSE][1] = {PAD_BUTTON, 7};
    SetCurrentControls(c);
    EXPECT_FALSE(input.ActionHeld(ACTION_PAUSE));
    pad.pad.buttons[7] = true;
    EXPECT_TRUE(input.ActionHeld(ACTION_PAUSE));
    EXPECT_FALSE(input.ActionHeld(ACTION_RETRY));
    EXPECT_FALSE(input.ActionHeld(ACTION_COUNT));
    input.ShutdownInput();
    EXPECT_FALSE(input.ActionHeld(ACTION_PAUSE));  // no devices, no pad
}

TEST(KeyHints, IconsBecomeTheBoundKeysNames) {
    const int normal[6] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, 'Z', 'X'};
    const int rev1[6] = {'Z', 'C', 'S', 'X', KEY_KP_DECIMAL, KEY_KP_0};
    const int unboundButtons[6] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_NONE, ' '};
    struct Case {
        const char* text;
        const int* keys;
        const char* want;
    } cases[] = {
        {"@A@BQUIT R:REPLAY", normal, "Z/X:QUIT R:REPLAY"},
        {"@RTOTAL-TIME @UPREVIOUS @DNEXT", normal, "@RTOTAL-TIME @UPREVIOUS @DNEXT"},
        {"@U@DCURSOR @ARANKING @BREPLAY", normal, "@U@DCURSOR Z:RANKING X:REPLAY"},
        {"@U@DCURSOR @ARANKING @BREPLAY", rev1, "S/X:CURSOR NUM.:RANKING NUM0:REPLAY"},
        {"@LLAP-TIME", rev1, "Z:LAP-TIME"},
        {"@A@BQUIT", unboundButtons, "@A/SPACE:QUIT"},
        {"PRESS @B", normal, "PRESS X"},
        {"@B", rev1, "NUM0"},
        {"@X@", normal, "@X@"},  // not a control icon, and a lone "@" at the end
        {"", normal, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyHintText(c.text, c.keys), c.want) << c.text;
}

TEST(KeyHints, ALongLineMovesLeftToEndOnTheScreen) {
    EXPECT_EQ(FitHintX(152, "@U@DCURSOR Z:RANKING X:REPLAY"), 152);  // 27 cells end at 584
    EXPECT_EQ(FitHintX(152, "S/X:CURSOR NUM.:RANKING NUM0:REPLAY"), 640 - 16 * 35);
    EXPECT_EQ(FitHintX(0, std::string(41, 'A')), 0);
    EXPECT_EQ(FitHintX(608, "@A@B"), 608);  // two icons are two cells
    EXPECT_EQ(FitHintX(616, "@A@B"), 608);
}
