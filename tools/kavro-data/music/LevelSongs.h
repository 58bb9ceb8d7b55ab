// Brings every song of the three sets to one loudness: each song file under
// outDir/data is rendered as the game plays it, measured over its loop body
// and given the gain that takes it to SONG_TARGET_LUFS (SongGain.h).
#pragma once

#include <string>

constexpr double SONG_TARGET_LUFS = -21.0;

// Renders in a few worker processes at once. Returns 0, or -1 after a
// message on stderr.
int LevelSongs(const std::string& outDir);
