// Builds the three song sets and their song lists from the scores named in
// data-src/music/songs.txt.
#include "Arranger.h"
#include "FileOut.h"
#include "Music.h"
#include "Score.h"
#include "SongList.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Both tables are indexed by the MusicSet value and must keep its order: GM, GS, XG.
static const char* const SET_FOLDERS[3] = {"gm", "gs", "xg"};
static const char* const SET_LISTS[3] = {"data/bgm_gm.bgm", "data/bgm_gs.bgm", "data/bgm_xg.bgm"};

// Fills scoreFiles so that the index is the song number. Lines may come in any order, but each
// number from 0 to SONG_COUNT - 1 must appear once. A line that does not start with a number is
// skipped.
int ReadSongTable(const std::string& srcDir, std::vector<std::string>& scoreFiles)
{
    const std::string path = srcDir + "/music/songs.txt";
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "kavro-data: cannot open %s\n", path.c_str());
        return -1;
    }
    scoreFiles.assign(SONG_COUNT, std::string());
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        size_t hash = raw.find('#');
        if (hash != std::string::npos)
            raw = raw.substr(0, hash);
        std::istringstream ls(raw);
        int n = -1;
        std::string file;
        if (!(ls >> n))
            continue;
        // The range tests must stand before scoreFiles[n] is read. A filled entry means that the
        // number was already used, and a '/' is refused so that scores are named directly in the
        // music folder.
        if (!(ls >> file) || n < 0 || n >= SONG_COUNT || !scoreFiles[n].empty() ||
            file.find('/') != std::string::npos) {
            std::fprintf(stderr, "%s:%d: expected a free song number 0..%d and a score file\n", path.c_str(),
                         line, SONG_COUNT - 1);
            return -1;
        }
        scoreFiles[n] = srcDir + "/music/" + file;
    }
    for (int n = 0; n < SONG_COUNT; ++n)
        if (scoreFiles[n].empty()) {
            std::fprintf(stderr, "%s: song %d has no score\n", path.c_str(), n);
            return -1;
        }
    return 0;
}

// The path is relative to the output folder and goes unchanged into the song list; set 1, song 3
// gives data/gs/bgm03.mid.
std::string SongFileName(int set, int song)
{
    char name[32];
    std::snprintf(name, sizeof name, "data/%s/bgm%02d.mid", SET_FOLDERS[set], song);
    return name;
}

int BuildMusic(const std::string& srcDir, const std::string& outDir)
{
    std::vector<std::string> scoreFiles;
    if (ReadSongTable(srcDir, scoreFiles) != 0)
        return -1;
    // All scores are parsed before the first file is written, so a syntax error in a late score
    // leaves no half-built set behind.
    std::vector<Score> scores(SONG_COUNT);
    for (int n = 0; n < SONG_COUNT; ++n) {
        std::string error;
        if (ParseScore(scoreFiles[n], scores[n], error) != 0) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return -1;
        }
    }
    for (int set = 0; set < 3; ++set) {
        std::vector<std::string> names;
        for (int n = 0; n < SONG_COUNT; ++n) {
            std::vector<uint8_t> bytes;
            SongLayout layout;
            std::string error;
            // Each set is arranged anew from the same score, because voices, reset and fitted
            // tempi differ between them.
            if (ArrangeSong(scores[n], static_cast<MusicSet>(set), bytes, layout, error) != 0) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return -1;
            }
            names.push_back(SongFileName(set, n));
            if (WriteWholeFile(outDir + "/" + names.back(), bytes) != 0)
                return -1;
        }
        std::vector<uint8_t> list;
        if (!MakeSongList(names, list)) {
            std::fprintf(stderr, "kavro-data: a song file name is too long for the song list\n");
            return -1;
        }
        if (WriteWholeFile(outDir + "/" + SET_LISTS[set], list) != 0)
            return -1;
    }
    return 0;
}
