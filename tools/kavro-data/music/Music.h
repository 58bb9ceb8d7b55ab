// The songs, song lists and sound effects of the data set.
#pragma once

#include <string>
#include <vector>

constexpr int SONG_COUNT = 19;

// Writes the songs of the three sets (data/gm, data/gs, data/xg) and the song
// lists data/bgm_gm.bgm, data/bgm_gs.bgm and data/bgm_xg.bgm under outDir (the
// folder that holds data/), from the scores in srcDir/music. Returns 0, or -1
// after a message on stderr.
int BuildMusic(const std::string& srcDir, const std::string& outDir);
// Writes the six effect WAVE files into outDir/data from the recipes in
// srcDir/sfx. Returns 0, or -1 after a message on stderr.
int BuildEffects(const std::string& srcDir, const std::string& outDir);

// The score file of every song number, as listed in srcDir/music/songs.txt.
int ReadSongTable(const std::string& srcDir, std::vector<std::string>& scoreFiles);
// "data/gm/bgm00.mid" and the like, relative to the program folder (set 0 GM, 1 GS, 2 XG).
std::string SongFileName(int set, int song);
