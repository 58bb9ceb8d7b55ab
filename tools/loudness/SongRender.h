// Renders the built data set's songs and effects as the game plays them:
// GM through SEKVO's sequencer and mixer, GS and XG through the GS/XG player,
// effects through SEKVO's wave player and mixer; all at 44100 Hz offline.
#pragma once

#include <string>

#include "Loudness.h"

namespace songrender {

constexpr int RATE = 44100;
extern const char* const SETS[3];  // "gm", "gs", "xg"
extern const int RACE_SONGS[6];

// dataDir is the data folder (".../data"); set 0 GM, 1 GS, 2 XG.
std::string SongPath(const std::string& dataDir, int set, int song);
std::string EffectPath(const std::string& dataDir, int slot);

struct Song {
    loudness::Stereo body;  // the loop body once (the whole song when it does not loop)
    loudness::Stereo full;  // from the start to the end of the body
    size_t bodyFrame = 0;   // where the body starts in full
    bool loops = false;
};

// Renders the song file of the given set (it chooses the player). False when
// it cannot be read or played.
bool RenderSong(const std::string& path, int set, Song& out);

// The effect file alone in wave slot `slot` at the given volume (hundredths
// of a decibel, as ControlSe takes it), ms long; empty when it cannot play.
// Each call opens and closes the libraries: one render at a time per process.
loudness::Stereo RenderEffect(const std::string& path, int slot, int volume, int ms);

}  // namespace songrender
