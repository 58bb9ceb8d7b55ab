// A strict reader of the generated song files for the tests: every length
// is checked against the buffer, and every event must carry its own status
// byte (the game's sequencer keeps FF and F0 as running status, so a channel
// message that leans on running status after a meta event would be misread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReadEvent {
    uint32_t tick = 0;
    uint8_t status = 0;
    uint8_t metaType = 0;           // for FF events
    std::vector<uint8_t> data;      // channel data bytes, meta data or SysEx data
};

struct ReadTrack {
    std::vector<ReadEvent> events;
};

struct ReadSong {
    int format = -1;
    int division = 0;
    std::vector<ReadTrack> tracks;
};

// Returns "" or what is wrong with the file.
std::string ReadSmf(const std::vector<uint8_t>& file, ReadSong& song);

// Milliseconds at a tick as the game's sequencer counts them: whole
// microseconds per tick (tempo / division), the tempo map from track 0.
double TickToMs(const ReadSong& song, uint32_t tick);
