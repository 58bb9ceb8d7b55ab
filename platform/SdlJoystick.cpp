/*
 * Reads one game device through SDL by polling, as a game controller where SDL has a mapping for
 * it and as a plain joystick otherwise. Open must succeed first; until then Count gives 0 and both
 * polls fail. Each poll updates SDL's state, lets Attach drop or open a device, then reads
 * whichever handle is set. One mutex covers the handles and flags, so Close can't free a device in
 * the middle of a poll.
 */
#include "platform/SdlJoystick.h"

#include <algorithm>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>

#include "input/Controls.h"
#include "input/Joystick.h"

// The polling loops cast their index straight to SDL's enums, so the numbers must agree. SDL
// headers with another axis count stop the build here.
static_assert(PAD_AXIS_LEFTX == SDL_CONTROLLER_AXIS_LEFTX && PAD_AXIS_LEFTY == SDL_CONTROLLER_AXIS_LEFTY &&
                  PAD_AXIS_COUNT == SDL_CONTROLLER_AXIS_MAX,
              "pad axes in SDL's numbering");
static_assert(PAD_BUTTON_A == SDL_CONTROLLER_BUTTON_A && PAD_BUTTON_B == SDL_CONTROLLER_BUTTON_B &&
                  PAD_BUTTON_DPAD_UP == SDL_CONTROLLER_BUTTON_DPAD_UP &&
                  PAD_BUTTON_DPAD_DOWN == SDL_CONTROLLER_BUTTON_DPAD_DOWN &&
                  PAD_BUTTON_DPAD_LEFT == SDL_CONTROLLER_BUTTON_DPAD_LEFT &&
                  PAD_BUTTON_DPAD_RIGHT == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
                  PAD_BUTTON_COUNT == SDL_CONTROLLER_BUTTON_MAX,
              "pad buttons in SDL's numbering");

SdlJoystick::~SdlJoystick() { Close(); }

bool SdlJoystick::Open() {
    std::lock_guard<std::mutex> guard(lock_);
    if (started_) return true;
    // Hints go before the subsystem starts, since SDL reads this one while starting up. Without it
    // SDL may take over SIGINT and SIGTERM and turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A and B by position (south, east), also on pads that label them the
    // other way round.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    // SDL_MAIN_HANDLED leaves main() to the program, so SDL is told that start-up is done before
    // any subsystem is initialised.
    SDL_SetMainReady();
    // Starting game controllers also starts joysticks in SDL. If that fails, joysticks alone are
    // tried, and controllers_ stays false so that Attach opens plain joysticks only.
    controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!controllers_) {
        std::fprintf(stderr, "joystick: SDL game controllers unavailable: %s\n", SDL_GetError());
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            std::fprintf(stderr, "joystick: SDL_InitSubSystem failed: %s - no joystick support\n",
                         SDL_GetError());
            // started_ is still false, so a later Open tries again.
            return false;
        }
    }
    // The state is read by polling; no device events pile up in SDL's queue.
    SDL_JoystickEventState(SDL_IGNORE);
    if (controllers_) SDL_GameControllerEventState(SDL_IGNORE);
    started_ = true;
    return true;
}

// Takes no lock: Close and Attach call it with lock_ held, and locking a std::mutex twice in one
// thread is undefined.
void SdlJoystick::Detach() {
    if (controller_) SDL_GameControllerClose(controller_);
    if (joystick_) SDL_JoystickClose(joystick_);
    controller_ = nullptr;
    joystick_ = nullptr;
}

void SdlJoystick::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!started_) return;
    Detach();
    // The device is closed before its subsystem. SDL counts starts per subsystem, so the flag must
    // be the one Open succeeded with.
    SDL_QuitSubSystem(controllers_ ? SDL_INIT_GAMECONTROLLER : SDL_INIT_JOYSTICK);
    started_ = false;
    controllers_ = false;
}

int SdlJoystick::Count() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!started_) return 0;
    SDL_JoystickUpdate();  // also finds devices plugged in since the last call
    int n = SDL_NumJoysticks();
    return n < 0 ? 0 : n;
}

// Call with lock_ held and after SDL_JoystickUpdate, which refreshes the attached state. At most
// one handle is set. An open device is kept while it stays attached, whatever its index; index 0
// matters only when a new one is opened.
bool SdlJoystick::Attach() {
    if (controller_ && !SDL_GameControllerGetAttached(controller_)) Detach();
    if (joystick_ && !SDL_JoystickGetAttached(joystick_)) Detach();
    if (controller_ || joystick_) return true;
    if (SDL_NumJoysticks() <= 0) return false;
    if (controllers_ && SDL_IsGameController(0)) {
        controller_ = SDL_GameControllerOpen(0);
        if (controller_) return true;
        std::fprintf(stderr, "joystick: SDL_GameControllerOpen failed: %s - read as a joystick\n",
                     SDL_GetError());
    }
    joystick_ = SDL_JoystickOpen(0);
    if (!joystick_) {
        std::fprintf(stderr, "joystick: SDL_JoystickOpen failed: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlJoystick::Poll(int& x, int& y, bool& button1, bool& button2) {
    // Cleared before the first return, so a failed poll reads as a centred stick with no buttons
    // down.
    x = y = 0;
    button1 = button2 = false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!started_) return false;
    SDL_JoystickUpdate();  // game controllers are read through their joystick
    if (!Attach()) return false;
    JoystickReading r;
    if (controller_) {
        PadState pad;
        for (int i = 0; i < PAD_AXIS_COUNT; ++i)
            pad.axes[i] = SDL_GameControllerGetAxis(controller_, static_cast<SDL_GameControllerAxis>(i));
        for (int i = 0; i < PAD_BUTTON_COUNT; ++i)
            pad.buttons[i] = SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(i)) != 0;
        r = ReadPad(pad);
    } else {
        RawJoystickState raw;
        raw.axisCount = SDL_JoystickNumAxes(joystick_);
        raw.buttonCount = SDL_JoystickNumButtons(joystick_);
        for (int i = 0; i < 2; ++i) {
            // A device with one axis fills axes[0] only, and a negative count, SDL's error value,
            // fills nothing; unread entries keep their initial values.
            if (i < raw.axisCount) raw.axes[i] = SDL_JoystickGetAxis(joystick_, i);
            if (i < raw.buttonCount) raw.buttons[i] = SDL_JoystickGetButton(joystick_, i) != 0;
        }
        r = ReadRawJoystick(raw);
    }
    x = r.x;
    y = r.y;
    button1 = r.button1;
    button2 = r.button2;
    return true;
}

// Unlike Poll, passes on SDL's values as they are, with no dead zone or scaling. On failure pad is
// left freshly initialised.
bool SdlJoystick::PollPad(PadInput& pad) {
    pad = PadInput{};
    std::lock_guard<std::mutex> guard(lock_);
    if (!started_) return false;
    SDL_JoystickUpdate();
    if (!Attach()) return false;
    if (controller_) {
        pad.axisCount = PAD_AXIS_COUNT;
        for (int i = 0; i < PAD_AXIS_COUNT; ++i)
            pad.axes[i] = SDL_GameControllerGetAxis(controller_, static_cast<SDL_GameControllerAxis>(i));
        pad.buttonCount = PAD_BUTTON_COUNT;
        for (int i = 0; i < PAD_BUTTON_COUNT; ++i)
            pad.buttons[i] = SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(i)) != 0;
    } else {
        // The counts bound the loops below: an error value of -1 becomes 0, and a device with more
        // inputs than PadInput holds is cut to the array size.
        pad.axisCount = std::clamp(SDL_JoystickNumAxes(joystick_), 0, PAD_INPUT_AXES);
        pad.buttonCount = std::clamp(SDL_JoystickNumButtons(joystick_), 0, PAD_INPUT_BUTTONS);
        for (int i = 0; i < pad.axisCount; ++i) pad.axes[i] = SDL_JoystickGetAxis(joystick_, i);
        for (int i = 0; i < pad.buttonCount; ++i) pad.buttons[i] = SDL_JoystickGetButton(joystick_, i) != 0;
    }
    return true;
}

// Tells what the last poll left open; a device unplugged since then still counts until the next
// one.
bool SdlJoystick::OpenedAsController() {
    std::lock_guard<std::mutex> guard(lock_);
    return controller_ != nullptr;
}
