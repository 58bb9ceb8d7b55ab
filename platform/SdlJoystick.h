// The joystick on SDL2: the first attached joystick, axes scaled to
// -1000..1000 with a dead zone of half the range, buttons 1 and 2. A
// joystick plugged in or out while the program runs is picked up or let go
// at the next poll. Diagnostics go to stderr only.
#pragma once

#include <mutex>

#include "input/Input.h"

struct _SDL_Joystick;

class SdlJoystick : public JoystickSource {
public:
    ~SdlJoystick() override;

    // Starts SDL's joystick subsystem (without its signal handlers); false
    // when it cannot be started (the game then runs without a joystick).
    bool Open();
    void Close();

    int Count() override;
    bool Poll(int& x, int& y, bool& button1, bool& button2) override;

private:
    std::mutex lock_;
    bool started_ = false;
    _SDL_Joystick* joystick_ = nullptr;
};
