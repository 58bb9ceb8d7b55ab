// The seam between the portable game window and the real window.
//
// The Qt main window implements it in the program; tests use the do-nothing
// base or a recording double. Calls may come from the game thread: the Qt
// side turns them into queued calls onto the GUI thread.
#pragma once

// Menu command ids.
constexpr int ID_QUIT_GAME = 32771;
constexpr int ID_FULL_SCREEN = 32772;
constexpr int ID_WINDOW_MODE = 32773;
constexpr int ID_KEYS_NORMAL = 32776;
constexpr int ID_KEYS_REVERSE1 = 32777;
constexpr int ID_KEYS_REVERSE2 = 32778;
constexpr int ID_ABOUT = 32779;
// Option menu: the ghost car of TIME ATTACK on / off (a check mark).
constexpr int ID_GHOST_CAR = 32780;

class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Posts a menu command (F4 posts ID_FULL_SCREEN / ID_WINDOW_MODE).
    virtual void PostCommand(int /*commandId*/) {}
    // Posts an F12 key-down to the window: the program ends (Teardown, quit).
    virtual void PostQuitKey() {}
    // The window thread's F12 handling: Teardown, then the quit request.
    virtual void TeardownAndQuit() {}
    // Key Config menu items (32776-32778): grey / enable, and the check mark.
    virtual void EnableKeyConfigMenu(bool /*on*/) {}
    virtual void CheckKeyConfigMenu(int /*n*/) {}
    // Teardown's last step: the menu and the window go away (the window
    // object itself is deleted by the application once its game window is).
    virtual void DestroyWindow() {}
};
