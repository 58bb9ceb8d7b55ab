#include "platform/SdlJoystick.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>

#include "input/Joystick.h"

SdlJoystick::~SdlJoystick() { Close(); }

bool SdlJoystick::Open() {
    std::lock_guard<std::mutex> guard(lock_);
    if (started_) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "joystick: SDL_InitSubSystem failed: %s - no joystick support\n",
                     SDL_GetError());
        return false;
    }
    // The state is read by polling; no joystick events pile up in SDL's queue.
    SDL_JoystickEventState(SDL_IGNORE);
    started_ = true;
    return true;
}

void SdlJoystick::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!started_) return;
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    started_ = false;
}

int SdlJoystick::Count() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!started_) return 0;
    SDL_JoystickUpdate();  // also finds joysticks plugged in since the last call
    int n = SDL_NumJoysticks();
    return n < 0 ? 0 : n;
}

bool SdlJoystick::Poll(int& x, int& y, bool& button1, bool& button2) {
    x = y = 0;
    button1 = button2 = false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!started_) return false;
    SDL_JoystickUpdate();
    if (joystick_ && !SDL_JoystickGetAttached(joystick_)) {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }
    if (!joystick_) {
        if (SDL_NumJoysticks() <= 0) return false;
        joystick_ = SDL_JoystickOpen(0);
        if (!joystick_) {
            std::fprintf(stderr, "joystick: SDL_JoystickOpen failed: %s\n", SDL_GetError());
            return false;
        }
    }
    int axes = SDL_JoystickNumAxes(joystick_);
    if (axes > 0) x = ScaleJoystickAxis(SDL_JoystickGetAxis(joystick_, 0));
    if (axes > 1) y = ScaleJoystickAxis(SDL_JoystickGetAxis(joystick_, 1));
    int buttons = SDL_JoystickNumButtons(joystick_);
    if (buttons > 0) button1 = SDL_JoystickGetButton(joystick_, 0) != 0;
    if (buttons > 1) button2 = SDL_JoystickGetButton(joystick_, 1) != 0;
    return true;
}
