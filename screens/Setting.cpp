/*
 * Runs a menu whose choices are two-bit fields of the shared SettingsWord. SettingMenu opens a
 * SettingState from the word, passes it each frame's input through SettingInput and lets
 * FollowMode take in outside changes; only ApplySettingState writes back, on leaving. Labels,
 * option table and cursor share one row index, so their orders must stay the same.
 */
#include "screens/Setting.h"

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "screens/MenuFrame.h"
#include "sound/SoundStart.h"

const char* const SETTING_LABELS[SETTING_ROWS] = {"CAR TUNE", "MUSIC OPTION", "KEYBOARD CFG",
                                                  "GRAPHIC CFG", "MAIN MENU"};

namespace {

// An option's position is the value stored in its field, so reordering these names changes what
// existing values mean. A field has room for four.
const char* const carTuneOptions[] = {"DRIFT", "SEMI-DR", "SPEED"};
const char* const musicOptions[] = {"GM", "GS", "XG", "NONE"};
const char* const keyboardOptions[] = {"NORMAL", "REV1", "REV2"};
const char* const graphicOptions[] = {"NORMAL", "NO-WAIT"};

constexpr uint32_t FIELD_MASK = 3;
constexpr uint32_t SETTING_FIELDS = 0xFF;  // bits 0-7: the four fields

// 0xD with shift 2 gives 3.
int Field(uint32_t mode, int shift) { return static_cast<int>((mode >> shift) & FIELD_MASK); }

// The value is cut to two bits and the other fields stay: 0xD with shift 2 and value 1 gives 0x5.
uint32_t WithField(uint32_t mode, int shift, int value) {
    return (mode & ~(FIELD_MASK << shift)) | ((static_cast<uint32_t>(value) & FIELD_MASK) << shift);
}

// The copy with the bits that changed from lastSeen to global taken over.
uint32_t Merge(uint32_t copy, uint32_t lastSeen, uint32_t global) {
    uint32_t changed = global ^ lastSeen;
    return (copy & ~changed) | (global & changed);
}

}  // namespace

const SettingRow SETTING_OPTION_TABLE[SETTING_OPTION_ROWS] = {
    {carTuneOptions, 3, MODE_TUNE_SHIFT},
    {musicOptions, 4, MODE_MUSIC_SHIFT},
    {keyboardOptions, 3, MODE_KEYS_SHIFT},
    {graphicOptions, 2, MODE_GRAPHIC_SHIFT},
};

SettingState OpenSettingState(uint32_t mode) {
    SettingState state;
    for (int row = 0; row < SETTING_OPTION_ROWS; ++row) {
        state.selected[row] = Field(mode, SETTING_OPTION_TABLE[row].shift);
    }
    // copy and lastSeen start equal to the word, so only what happens after opening counts as a
    // change.
    state.copy = mode;
    state.lastSeen = mode;
    return state;
}

SettingInputResult SettingInput(SettingState& state, InputBits bits) {
    if (bits == INPUT_BUTTON2 || bits == INPUT_ENTER) {
        // Selecting on CAR TUNE changes no setting and only reports the press to the caller; on
        // the other option rows it does nothing.
        if (state.cursor == 0) return SETTING_INPUT_CAR_TUNE_SELECT;
        if (state.cursor == SETTING_MAIN_MENU_ROW) state.exit = true;
        return SETTING_INPUT_NONE;
    }
    if (bits == INPUT_DOWN) {
        state.cursor = state.cursor >= SETTING_ROWS - 1 ? 0 : state.cursor + 1;
    } else if (bits == INPUT_UP) {
        state.cursor = state.cursor <= 0 ? SETTING_ROWS - 1 : state.cursor - 1;
    } else if ((bits == INPUT_LEFT || bits == INPUT_RIGHT) && state.cursor < SETTING_OPTION_ROWS) {
        const SettingRow& row = SETTING_OPTION_TABLE[state.cursor];
        int& sel = state.selected[state.cursor];
        // Both ends wrap. A field can hold 3 where its row has three choices, and the <= and >=
        // tests bring it back into range: left gives 2, right gives 0.
        if (bits == INPUT_LEFT) {
            sel = sel <= 0 ? row.optionCount - 1 : sel - 1;
        } else {
            sel = sel >= row.optionCount - 1 ? 0 : sel + 1;
        }
        // Only the copy changes; SettingsWord keeps its value until the screen is left.
        state.copy = WithField(state.copy, row.shift, sel);
    }
    return SETTING_INPUT_NONE;
}

void FollowMode(SettingState& state, uint32_t global) {
    if (global == state.lastSeen) return;
    uint32_t changed = global ^ state.lastSeen;
    for (int row = 0; row < SETTING_OPTION_ROWS; ++row) {
        int shift = SETTING_OPTION_TABLE[row].shift;
        if ((changed >> shift) & FIELD_MASK) state.selected[row] = Field(global, shift);
    }
    state.copy = Merge(state.copy, state.lastSeen, global);
    // Updated last, because Merge still compares with the old value.
    state.lastSeen = global;
}

void ApplySettingState(SettingState& state) {
    uint32_t global = SettingsWord.load();
    // A failed compare_exchange_weak puts the current word into global, so each retry first
    // follows the newer value. Bits above 7 come from the shared word, never from the copy.
    for (;;) {
        FollowMode(state, global);
        uint32_t next = (global & ~SETTING_FIELDS) | (state.copy & SETTING_FIELDS);
        if (SettingsWord.compare_exchange_weak(global, next)) return;
    }
}

// Kept: the round is not used; the main menu hands over the one it keeps for
// FREE RUN.
void SettingMenu(int /*round*/) {
    GameWindow& window = *theGameWindow;
    Graphics& g = window.graphics;
    MenuList menu;
    g.InitMenuList(menu);
    window.sound.PlayBgm(18);
    for (int row = 0; row < SETTING_ROWS; ++row) {
        menu.labels.push_back(SETTING_LABELS[row]);
        if (row < SETTING_OPTION_ROWS) {
            const SettingRow& r = SETTING_OPTION_TABLE[row];
            for (int i = 0; i < r.optionCount; ++i) menu.options[row].push_back(r.options[i]);
        }
    }
    menu.x = 96;
    menu.y = 292;
    menu.centred = 0;
    menu.cursor = 0;
    SettingState state = OpenSettingState(SettingsWord.load());

    do {
        InputBits bits = window.input.GetInput();
        if (SettingInput(state, bits) == SETTING_INPUT_CAR_TUNE_SELECT) window.input.WaitInputRelease();
        FollowMode(state, SettingsWord.load());

        menu.cursor = state.cursor;
        for (int row = 0; row < SETTING_OPTION_ROWS; ++row) menu.selected[row] = state.selected[row];
        // The menu is drawn without the shared screen offset, which is put back at once for the
        // other drawing code.
        int savedOffset = ScreenOffsetX;
        ScreenOffsetX = 0;
        DrawMenuScreen(g, "SETTING", 264, menu);
        ScreenOffsetX = savedOffset;
        // Escape leaves just as MAIN MENU does: the changes are applied, not dropped.
        if (window.flags.EscapeRequested.load()) {
            window.flags.EscapeRequested = false;
            state.exit = true;
        }
        g.Present();
        // Waiting for the release makes one press move one step.
        if (bits != 0) window.input.WaitInputRelease();
    } while (!state.exit);

    window.input.WaitInputRelease();
    g.ClearScreen();
    window.sound.FadeOutBgm(800);
    window.WaitMs(350);
    // Written before the two calls below, so that anything they read from SettingsWord is the new
    // choice.
    ApplySettingState(state);
    window.input.CheckKeyConfigMenu(KeyConfig());
    RestartSoundService(window.sound);
    g.DestroyMenuList(menu);
}
