// Turns a score into the tracks of a song file for one of the three sound
// standards: a conductor track (tempo map, reset SysEx, section markers) and
// one track per part, with loop marks on every track of a looping song.
#pragma once

#include "Score.h"
#include "Smf.h"

#include <cstdint>
#include <string>
#include <vector>

enum MusicSet { SET_GM = 0, SET_GS = 1, SET_XG = 2 };

// Where a song's sections start, for the song list notes and for checks.
struct SongLayout {
    std::vector<uint32_t> sectionTicks;   // form item -> start tick
    std::vector<uint32_t> sectionMs;      // form item -> start in ms
    uint32_t endTick = 0;
    uint32_t endMs = 0;                   // where the form ends (the jump of a looping song)
    uint32_t loopTick = 0;
    bool loops = false;
};

// Returns 0 and the file bytes, or -1 with a message in error.
int ArrangeSong(const Score& score, MusicSet set, std::vector<uint8_t>& file, SongLayout& layout,
                std::string& error);
