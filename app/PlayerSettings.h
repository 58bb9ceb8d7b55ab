// The settings values beside "Mode" that the player's options keep: the
// window size, the hints, the quick retry and the own controls
// ("WindowSize", "Hints", "QuickRetry", "Controls"). Read at start-up, written at exit, silent like the rest.
#pragma once

class SettingsStore;

void LoadPlayerSettings(SettingsStore& store);
void StorePlayerSettings(SettingsStore& store);
