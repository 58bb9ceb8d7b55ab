// The SDL joystick back-end with SDL's virtual devices: known pads read as
// game controllers (south and east buttons, d-pad), unknown devices as plain
// joysticks, and devices plugged in and out while it runs.
#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <vector>

#include "input/Input.h"
#include "platform/SdlJoystick.h"

namespace {

// Gives each test a source opened with no joystick attached, and cleans up what Plug created even
// when a test stops early at an ASSERT.
class Pad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(source.Open());
        SDL_JoystickUpdate();
        // The tests take their device to be index 0 and count from zero, so a real joystick would
        // upset both.
        if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
    }
    void TearDown() override {
        // GoogleTest runs this after a skip too, so the loop below stops at a real device. It
        // detaches index 0 each time because the remaining devices move down.
        for (SDL_Joystick* j : handles) SDL_JoystickClose(j);
        handles.clear();
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0)) SDL_JoystickDetachVirtual(0);
        source.Close();
    }
    // A virtual device; returns its handle, through which the test moves its
    // axes and buttons. SDL has a mapping for a virtual game controller.
    SDL_Joystick* Plug(SDL_JoystickType type, int axes, int buttons, int hats, const char* name) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        // Set after the zeroing, which would wipe it.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = name;
        // Gives a device index, negative on failure. Indices shift as devices come and go, so the
        // tests keep the opened handle instead.
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index < 0) return nullptr;
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        handles.push_back(j);
        return j;
    }
    // The source's bits, as GetInput reads them with the joystick in use.
    InputBits Bits() {
        int x = 0, y = 0;
        bool b1 = false, b2 = false;
        // The tests change a device without updating SDL, so the change shows only if Poll brings
        // SDL's state up to date. 0xFF stays apart from 0, an attached device with nothing
        // pressed.
        if (!source.Poll(x, y, b1, b2)) return 0xFF;  // nothing attached
        return JoystickBits(x, y, b1, b2);
    }

    SdlJoystick source;
    std::vector<SDL_Joystick*> handles;
};

}  // namespace

TEST_F(Pad, AKnownPadGivesItsSouthAndEastButtonsAndItsDpad) {
    SDL_Joystick* j = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0,
                           "KAVRO test pad");
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(SDL_IsGameController(0));
    // The source was opened before the pad existed, so this first poll comes before asking how the
    // pad was opened.
    EXPECT_EQ(Bits(), 0);
    EXPECT_TRUE(source.OpenedAsController());
    struct Case {
        int button;
        InputBits bits;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, INPUT_BUTTON1},          {SDL_CONTROLLER_BUTTON_B, INPUT_BUTTON2},
        {SDL_CONTROLLER_BUTTON_X, 0},                      {SDL_CONTROLLER_BUTTON_Y, 0},
        {SDL_CONTROLLER_BUTTON_START, 0},                  {SDL_CONTROLLER_BUTTON_DPAD_UP, INPUT_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, INPUT_DOWN},     {SDL_CONTROLLER_BUTTON_DPAD_LEFT, INPUT_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, INPUT_RIGHT},
    };
    // Each button is let go before the next, so a bit left over from one case can't pass for
    // another.
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualButton(j, c.button, SDL_PRESSED);
        EXPECT_EQ(Bits(), c.bits) << SDL_GameControllerGetStringForButton(SDL_GameControllerButton(c.button));
        SDL_JoystickSetVirtualButton(j, c.button, SDL_RELEASED);
        EXPECT_EQ(Bits(), 0);
    }
    // Y grows downwards, so 32767 is down. The right stick is pushed the other way and must not
    // add INPUT_RIGHT.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    EXPECT_EQ(Bits(), INPUT_LEFT | INPUT_DOWN);
}

TEST_F(Pad, AnUnknownDeviceIsReadAsAPlainJoystick) {
    SDL_Joystick* j = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 3, 0, "KAVRO unknown stick");
    ASSERT_NE(j, nullptr);
    ASSERT_FALSE(SDL_IsGameController(0));
    EXPECT_EQ(Bits(), 0);
    EXPECT_FALSE(source.OpenedAsController());
    SDL_JoystickSetVirtualButton(j, 0, SDL_PRESSED);
    EXPECT_EQ(Bits(), INPUT_BUTTON1);
    SDL_JoystickSetVirtualButton(j, 1, SDL_PRESSED);
    // Button 2 has no bit of its own. It stays held to the end, so the later checks also show that
    // it adds nothing.
    SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED);
    EXPECT_EQ(Bits(), INPUT_BUTTON1 | INPUT_BUTTON2);
    SDL_JoystickSetVirtualButton(j, 0, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(j, 1, SDL_RELEASED);
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    SDL_JoystickSetVirtualAxis(j, 1, -32768);
    EXPECT_EQ(Bits(), INPUT_RIGHT | INPUT_UP);
    SDL_JoystickSetVirtualAxis(j, 0, 10000);  // inside the dead zone
    SDL_JoystickSetVirtualAxis(j, 1, 0);
    EXPECT_EQ(Bits(), 0);
}

TEST_F(Pad, DevicesPluggedInAndOutArePickedUpAndLetGo) {
    EXPECT_EQ(source.Count(), 0);
    EXPECT_EQ(Bits(), 0xFF);
    SDL_Joystick* pad = Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0,
                             "KAVRO test pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(source.Count(), 1);
    // Pressed before the source has polled the pad once, so the first read must already show it.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    EXPECT_EQ(Bits(), INPUT_BUTTON2);
    EXPECT_TRUE(source.OpenedAsController());
    // Unplugged while B is held: nothing stays held.
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    // The test's own handle to the pad stays open until TearDown; the source has to notice the
    // loss regardless.
    EXPECT_EQ(Bits(), 0xFF);
    EXPECT_EQ(source.Count(), 0);
    // Another device, unknown to SDL, plugged in.
    SDL_Joystick* stick = Plug(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0, "KAVRO unknown stick");
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED);
    EXPECT_EQ(Bits(), INPUT_BUTTON2);
    // The pad before gave true, so the choice must be made anew for this device.
    EXPECT_FALSE(source.OpenedAsController());
}
