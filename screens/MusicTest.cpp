/*
 * Runs a five-row menu for trying songs, effects and fades. MusicTestInput applies one frame's
 * input to MusicTestState and calls the sound service; MusicTest copies the cursor and the two
 * numbers into the menu, draws it and waits for the keys to be let go. Leaving by EXIT or Escape
 * takes the same path through the steps after the loop.
 */
#include "screens/MusicTest.h"

#include <cstdio>

#include "app/GameWindow.h"
#include "input/Input.h"

namespace {

constexpr int SONG_COUNT = 19;
constexpr int EFFECT_COUNT = 6;
constexpr int ROW_BGM = 0, ROW_SE = 1, ROW_FADE_OUT = 2, ROW_FADE_IN = 3, ROW_EXIT = 4;
constexpr int ROWS = 5;

}  // namespace

std::string MusicTestSongLabel(int song) {
    char label[32];
    // Numbers are 0-based inside and shown from 1, so song 0 reads BGM 01 and song 18 reads BGM
    // 19.
    std::snprintf(label, sizeof label, "BGM %02d", song + 1);
    return label;
}

std::string MusicTestEffectLabel(int effect) {
    char label[32];
    std::snprintf(label, sizeof label, "SE  %02d", effect + 1);
    return label;
}

void MusicTestInput(MusicTestState& s, unsigned bits, SoundService& sound) {
    // The whole byte is compared: only a single bit acts.
    switch (bits) {
    case INPUT_BUTTON2:
    case INPUT_ENTER:
        // Choosing a song or effect with Left and Right makes no sound; it starts only here.
        if (s.cursor == ROW_BGM) sound.PlayBgm(s.song);
        else if (s.cursor == ROW_SE) sound.PlaySe(s.effect);
        else if (s.cursor == ROW_FADE_OUT) sound.FadeOutBgm(3000);
        else if (s.cursor == ROW_FADE_IN) sound.FadeInBgm(3000);
        else if (s.cursor == ROW_EXIT) s.running = false;
        break;
    case INPUT_DOWN:
        s.cursor = s.cursor == ROWS - 1 ? 0 : s.cursor + 1;
        break;
    case INPUT_UP:
        s.cursor = s.cursor == 0 ? ROWS - 1 : s.cursor - 1;
        break;
    case INPUT_RIGHT:
        // Wraps within 0-18; the fade and exit rows ignore Left and Right.
        if (s.cursor == ROW_BGM) s.song = s.song == SONG_COUNT - 1 ? 0 : s.song + 1;
        else if (s.cursor == ROW_SE) s.effect = s.effect == EFFECT_COUNT - 1 ? 0 : s.effect + 1;
        break;
    case INPUT_LEFT:
        if (s.cursor == ROW_BGM) s.song = s.song == 0 ? SONG_COUNT - 1 : s.song - 1;
        else if (s.cursor == ROW_SE) s.effect = s.effect == 0 ? EFFECT_COUNT - 1 : s.effect - 1;
        break;
    default:
        break;
    }
}

void MusicTest() {
    GameWindow& w = *theGameWindow;
    Graphics& g = w.graphics;
    MenuList menu;
    g.InitMenuList(menu);
    MusicTestState state;
    g.ClearScreen();
    // The order must match the ROW_ constants, since the labels are rewritten and the cursor is
    // judged by them.
    menu.labels = {MusicTestSongLabel(0), MusicTestEffectLabel(0), "FADE OUT", "FADE IN", "EXIT"};
    menu.x = 256;
    menu.y = 292;
    menu.centred = 1;
    menu.cursor = 0;

    while (state.running) {
        InputBits bits = w.input.GetInput();
        MusicTestInput(state, bits, w.sound);
        menu.cursor = state.cursor;
        menu.labels[ROW_BGM] = MusicTestSongLabel(state.song);
        menu.labels[ROW_SE] = MusicTestEffectLabel(state.effect);
        if (w.flags.EscapeRequested.load()) {
            w.flags.EscapeRequested = false;
            state.running = false;
        }
        g.ClearBackBuffer();
        g.SelectBitmap(0);
        g.BlitRect(192, 80, 0, 288, 256, 48, 1);
        g.DrawText(176, 144, "KAVRIDE RACING GAME", 7, 1, 16);
        g.DrawText(240, 228, "MUSIC TEST", 2, 1, 16);
        g.DrawMenuList(menu);
        g.Present();
        // Without this wait a held key could act again on the following frames.
        if (bits != 0) w.input.WaitInputRelease();
    }
    w.input.WaitInputRelease();
    g.ClearScreen();
    w.sound.FadeOutBgm(1000);
    w.WaitMs(300);
    g.DestroyMenuList(menu);
}
