// The SETTING screen: CAR TUNE, MUSIC OPTION, KEYBOARD CFG and GRAPHIC CFG
// edited on a copy of SettingsWord, applied when the screen is left.
#pragma once

#include <cstdint>

#include "input/Input.h"

constexpr int SETTING_ROWS = 5;     // the four settings and MAIN MENU
constexpr int SETTING_OPTION_ROWS = 4;
constexpr int SETTING_MAIN_MENU_ROW = 4;
extern const char* const SETTING_LABELS[SETTING_ROWS];

// Per option row: its choices and the field of SettingsWord it writes.
struct SettingRow {
    const char* const* options;
    int optionCount;
    int shift;  // the field is (SettingsWord >> shift) & 3
};
extern const SettingRow SETTING_OPTION_TABLE[SETTING_OPTION_ROWS];

struct SettingState {
    int cursor = 0;
    int selected[SETTING_OPTION_ROWS] = {};
    uint32_t copy = 0;      // the edited SettingsWord
    uint32_t lastSeen = 0;  // the global SettingsWord as last seen
    bool exit = false;
};

// The state of a freshly opened screen for the current SettingsWord value.
SettingState OpenSettingState(uint32_t mode);

enum SettingInputResult { SETTING_INPUT_NONE, SETTING_INPUT_CAR_TUNE_SELECT };
// One frame's input (exact bytes only): select, cursor up and down, option
// left and right written into the copy.
SettingInputResult SettingInput(SettingState& state, InputBits bits);

// Follows changes of the global SettingsWord made elsewhere (the Key Config menu):
// the changed fields show on their rows and replace those of the copy; the
// player's own changes to other fields stay.
void FollowMode(SettingState& state, uint32_t global);

// Leaving: SettingsWord takes the copy's four fields, outside changes since the
// last frame included, in one atomic step.
void ApplySettingState(SettingState& state);

// Runs until MAIN MENU is chosen or Escape is pressed; round is not used.
void SettingMenu(int round);
