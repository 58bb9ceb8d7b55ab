// A scripted controller for screen tests: each scripted byte goes to exactly
// one poll and 0 is read in between, so every press is followed by a release.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "input/Input.h"

class ScriptedPad : public JoystickSource {
public:
    int Count() override { return 1; }
    bool Poll(int& x, int& y, bool& b1, bool& b2) override {
        ++polls;
        if (onPoll) onPoll(polls);
        InputBits bits = 0;
        if (pressed) {
            pressed = false;
        } else if (next < script.size()) {
            bits = script[next++];
            pressed = bits != 0;
        }
        x = bits & INPUT_LEFT ? -1000 : bits & INPUT_RIGHT ? 1000 : 0;
        y = bits & INPUT_UP ? -1000 : bits & INPUT_DOWN ? 1000 : 0;
        b1 = bits & INPUT_BUTTON1;
        b2 = bits & INPUT_BUTTON2;
        return true;
    }
    void Add(std::initializer_list<InputBits> bits) { script.insert(script.end(), bits); }
    void Idle(int count) { script.insert(script.end(), size_t(count), 0); }
    bool Done() const { return next >= script.size(); }

    std::vector<InputBits> script;
    size_t next = 0;
    bool pressed = false;
    int polls = 0;
    std::function<void(int)> onPoll;  // called with the poll count before each poll
};
