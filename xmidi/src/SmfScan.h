// A bounded scan of a Standard MIDI File: its division, tempo map and the
// first loop mark (FF 7F 58 00) and loop jump (FF 7F 58 01) of any track.
// The player needs these because FluidSynth's player neither reports a
// millisecond position nor knows loop points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xmidi {

struct TempoChange {
    uint32_t tick = 0;
    uint32_t usPerQuarter = 500000;
};

struct SmfInfo {
    bool valid = false;
    int division = 0;          // ticks per quarter note (SMPTE divisions are refused)
    std::vector<TempoChange> tempos;  // sorted by tick, first at tick 0
    int64_t markTick = -1;     // first loop mark, -1 when none
    int64_t jumpTick = -1;     // first loop jump after the mark, -1 when none
    uint32_t lastTick = 0;     // tick of the last event of any track
};

// Never reads outside [data, data + size); a truncated or malformed track
// ends that track.
SmfInfo ScanSmf(const uint8_t* data, size_t size);

// Milliseconds from the start of the song to tick, through the tempo map.
double TickToMs(const SmfInfo& info, uint32_t tick);

}  // namespace xmidi
