/*
 * Moves the player's options between the settings store and the program's global values. Loading
 * gives a missing value its default, and storing writes the current state back under the same
 * names.
 */
#include "app/PlayerSettings.h"

#include "base/Settings.h"
#include "base/SettingsStore.h"
#include "gfx/FrameScale.h"
#include "input/Controls.h"

void LoadPlayerSettings(SettingsStore& store) {
    uint32_t size = store.ReadDword(WINDOW_SIZE_VALUE, 0);
    // A stored size above WINDOW_SCALE_MAX counts as 0, the same as a missing one.
    WindowSizeChoice = size <= WINDOW_SCALE_MAX ? static_cast<int>(size) : 0;
    HintsOn = store.ReadDword(HINTS_VALUE, 1) != 0;
    QuickRetryOn = store.ReadDword(QUICK_RETRY_VALUE, 1) != 0;
    Controls controls;
    ParseControls(store.ReadString(CONTROLS_VALUE, ""), controls);
    SetCurrentControls(controls);
}

void StorePlayerSettings(SettingsStore& store) {
    store.WriteDword(WINDOW_SIZE_VALUE, static_cast<uint32_t>(WindowSizeChoice.load()));
    store.WriteDword(HINTS_VALUE, HintsOn.load() ? 1 : 0);
    store.WriteDword(QUICK_RETRY_VALUE, QuickRetryOn.load() ? 1 : 0);
    store.WriteString(CONTROLS_VALUE, FormatControls(CurrentControls()));
}
