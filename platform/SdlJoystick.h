// The joystick on SDL2: the first attached device. A pad SDL knows (its
// built-in mapping list, or SDL_GAMECONTROLLERCONFIG) is opened as a game
// controller, so its buttons 1 and 2 are the south and east face buttons
// and its d-pad steers like the stick, whatever the pad; any other device is
// read as a plain joystick (axes 0 and 1, buttons 0 and 1). Axes read
// -1000..1000 with a dead zone of half the range. A device plugged in or out
// while the program runs is picked up or let go at the next poll.
// Diagnostics go to stderr only.
#pragma once

#include <mutex>

#include "input/Input.h"

struct _SDL_Joystick;
struct _SDL_GameController;

class SdlJoystick : public JoystickSource {
public:
    ~SdlJoystick() override;

    // Starts SDL's game-controller and joystick subsystems (without its
    // signal handlers); false when neither can be started (the game then
    // runs without a joystick).
    bool Open();
    void Close();

    int Count() override;
    bool Poll(int& x, int& y, bool& button1, bool& button2) override;
    // Raw axes and buttons: SDL's game-controller numbering for a known pad,
    // the joystick's own otherwise.
    bool PollPad(PadInput& pad) override;

    // Tests: the open device is a game controller (true) or a plain
    // joystick; false too when none is open.
    bool OpenedAsController();

private:
    // Closes the device once it is unplugged; opens the first attached one
    // when none is open. True when a device is open.
    bool Attach();
    void Detach();

    std::mutex lock_;
    bool started_ = false;
    bool controllers_ = false;  // the game-controller subsystem runs
    _SDL_Joystick* joystick_ = nullptr;
    _SDL_GameController* controller_ = nullptr;
};
