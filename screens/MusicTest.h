// The hidden music test screen: plays any song or effect and tries the fades.
#pragma once

#include <string>

class SoundService;

// The rows' labels for a song number (0..18) and an effect number (0..5).
std::string MusicTestSongLabel(int song);
std::string MusicTestEffectLabel(int effect);

// The screen state and its reaction to one frame's input bits; separate
// from the loop so the input table can be tested.
struct MusicTestState {
    int cursor = 0;
    int song = 0;
    int effect = 0;
    bool running = true;
};
void MusicTestInput(MusicTestState& state, unsigned bits, SoundService& sound);

// Runs the screen on the game thread until EXIT or Escape.
void MusicTest();
