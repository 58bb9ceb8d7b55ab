// A test drive: a FREE RUN race of the course being edited on the real race
// core, on a game thread of its own, drawn into the editor's game view and
// driven with the game's key bindings (the player's "Mode": key layout and
// car tune). While it runs the course table holds the edited course in its
// round's place; the table, SettingsWord and the program folder are put back when
// it ends.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "model/EditCourse.h"

class GameView;
class GameWindow;

struct TestDriveSetup {
    CourseMap map;
    Allowance allowance;
    uint8_t roadMask[256] = {};
    int index = 0;             // course index: the race shows round index + 1
    std::string picturesDir;   // the program folder whose data/ has the pictures
    uint32_t mode = 0x40;      // the player's settings word
    int laps = 3;              // FREE RUN laps
};

class TestDrive {
public:
    explicit TestDrive(GameView& view);
    ~TestDrive();

    // Starts the race. false when one is under way or the window could not
    // be made.
    bool Start(const TestDriveSetup& setup);
    bool Running() const { return window_ != nullptr; }
    // Ends the race at once (the game thread is stopped and joined) and
    // puts everything back. Nothing happens when none runs.
    void Stop();

    // GUI thread, once the race has returned (Escape, the finish, time up)
    // and everything is put back: where the car stopped (map pixels, top-left
    // of its box) and the race's result (0 finished, -1 abandoned).
    std::function<void(double x, double y, int result)> onEnded;

    // Racing frames so far and the car's position (any thread).
    struct Progress {
        long racingFrames = 0;
        double x = 0, y = 0;
        int lapsDone = 0;
    };
    Progress Now() const;

    // What the game thread shares with the GUI thread.
    struct Shared;

private:
    void Finish();

    GameView& view_;
    GameWindow* window_ = nullptr;
    std::shared_ptr<Shared> shared_;
};
