// The settings word (stored as the value "Mode") and its fields.
//
// SettingsWord is written by the game thread (SETTING screen) and the window thread
// (menu commands); every writer replaces whole fields with one atomic
// read-modify-write, every reader takes one snapshot.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> SettingsWord;

constexpr uint32_t MODE_DEFAULT = 0x40;

enum MusicTypeValue { MUSIC_GM = 0, MUSIC_GS = 1, MUSIC_XG = 2, MUSIC_NONE = 3 };
enum KeyConfigValue { KEYS_NORMAL = 0, KEYS_REV1 = 1, KEYS_REV2 = 2 };
enum GraphicConfigValue { GRAPHIC_NORMAL = 0, GRAPHIC_NO_WAIT = 1 };
enum CarTuneValue { TUNE_DRIFT = 0, TUNE_SEMI_DR = 1, TUNE_SPEED = 2 };

// Field positions: bits 0-1, 2-3, 4-5, 6-7, 16.
constexpr int MODE_MUSIC_SHIFT = 0;
constexpr int MODE_KEYS_SHIFT = 2;
constexpr int MODE_GRAPHIC_SHIFT = 4;
constexpr int MODE_TUNE_SHIFT = 6;
constexpr int MODE_WINDOW_SHIFT = 16;

inline int ModeField(uint32_t mode, int shift, uint32_t mask) {
    return static_cast<int>((mode >> shift) & mask);
}
inline int MusicType() { return ModeField(SettingsWord.load(), MODE_MUSIC_SHIFT, 3); }
inline int KeyConfig() { return ModeField(SettingsWord.load(), MODE_KEYS_SHIFT, 3); }
inline int GraphicConfig() { return ModeField(SettingsWord.load(), MODE_GRAPHIC_SHIFT, 3); }
inline int CarTune() { return ModeField(SettingsWord.load(), MODE_TUNE_SHIFT, 3); }
inline int WindowMode() { return ModeField(SettingsWord.load(), MODE_WINDOW_SHIFT, 1); }

// The lowest bit of MusicType, set for GS and NONE: it chooses the race's
// finish effect and its closing fade. Kept: NONE shares the bit with GS, so
// a race without music ends with GS's effect and fade.
inline bool MusicGsOrNone() { return (MusicType() & 1) == 1; }

// Replaces the field (mask << shift) of SettingsWord with value, atomically.
void SetModeField(int shift, uint32_t mask, uint32_t value);

// The ghost car of TIME ATTACK ("Ghost Car" in the Option menu), kept under
// its own settings value, on by default. Read by the race at its set-up.
extern std::atomic<bool> GhostCarOn;
constexpr const char* GHOST_CAR_VALUE = "GhostCar";

// The window's size in window mode ("Window Size" in the Option menu): the
// picture at 1x to 4x, 0 for the largest that fits the screen. Kept under
// its own settings value.
extern std::atomic<int> WindowSizeChoice;
constexpr const char* WINDOW_SIZE_VALUE = "WindowSize";

// "Hints" in the Option menu: the screens name the keys to press in the
// keys of the current binding, and the race panel counts the laps. On by
// default; off, every screen is drawn as without them.
extern std::atomic<bool> HintsOn;
constexpr const char* HINTS_VALUE = "Hints";

// "Quick Retry" in the Option menu: a race restarted with the retry key
// counts down from 2 instead of READY and 3 (2 s instead of 5). On by
// default; kept under its own settings value.
extern std::atomic<bool> QuickRetryOn;
constexpr const char* QUICK_RETRY_VALUE = "QuickRetry";
