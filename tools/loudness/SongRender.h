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

// The same with an effect over it: played in wave slot `slot` at `volume`
// from the start of the loop body every everyMs, through SEKVO's mixer with
// GM (one stream, summed and saturated as the game plays it), added to the
// GS/XG player's output with GS and XG (two streams, as they add).
bool RenderSongWithEffect(const std::string& path, int set, const std::string& effectPath, int slot, int volume,
                          int everyMs, Song& out);

// The song from its start for endMs, with the music fade-out of `fadeMs`
// asked for at fadeAtMs (none when fadeAtMs < 0), as the game asks for it:
// GM through SEKVO's own fade, GS and XG through the GS/XG player's volume
// walked by the game's 35 ms fade tick (level 1.0 less 35/fadeMs a tick,
// the volume trunc(level x 128)), its first tick 35 ms after the request.
// Rendered one millisecond at a time, so the fade lands on its millisecond.
loudness::Stereo RenderSongFadingOut(const std::string& path, int set, int fadeAtMs, int fadeMs, int endMs);

// The effect file alone in wave slot `slot` at the given volume (hundredths
// of a decibel, as ControlSe takes it), ms long; empty when it cannot play.
// Each call opens and closes the libraries: one render at a time per process.
loudness::Stereo RenderEffect(const std::string& path, int slot, int volume, int ms);

}  // namespace songrender
