// A Standard MIDI File writer: tracks collect events at absolute ticks and
// are written as a format 1 file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Events that share a tick are written in this order, so that notes ending
// at a loop's end are released before the jump and notes starting at the
// loop's start come after the mark.
enum SmfOrder : int {
    ORDER_NOTE_OFF = 0,
    ORDER_LOOP_JUMP = 1,
    ORDER_META = 2,
    ORDER_LOOP_MARK = 3,
    ORDER_SETUP = 4,
    ORDER_CONTROL = 5,
    ORDER_NOTE_ON = 6,
    ORDER_END = 9,
};

struct SmfEvent {
    uint32_t tick = 0;
    int order = 0;
    uint32_t seq = 0;            // insertion number: keeps the sort stable
    std::vector<uint8_t> bytes;  // status byte first; meta and SysEx lengths already encoded
};

struct SmfTrack {
    std::vector<SmfEvent> events;
    uint32_t nextSeq = 0;

    void Add(uint32_t tick, int order, std::vector<uint8_t> bytes);
    void Name(uint32_t tick, const std::string& text);
    void Marker(uint32_t tick, const std::string& text);
    void Tempo(uint32_t tick, uint32_t usPerQuarter);
    void TimeSignature(uint32_t tick, int beats, int denominatorPow2);
    void SysEx(uint32_t tick, const std::vector<uint8_t>& dataAfterF0);
    void SequencerSpecific(uint32_t tick, int order, const std::vector<uint8_t>& data);
    void Control(uint32_t tick, int channel, int controller, int value);
    void Program(uint32_t tick, int channel, int program);
    void Note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
    // Writes end-of-track at tick (or after the last event if that is later).
    void End(uint32_t tick);
};

// Sequencer-specific numbers of the loop marks, as the game's sound service
// selects them.
constexpr uint16_t LOOP_MARK_NUMBER = 0x5800;
constexpr uint16_t LOOP_JUMP_NUMBER = 0x5801;

void AppendVarLen(std::vector<uint8_t>& out, uint32_t value);

// Writes a format 1 file. Every status byte is written in full (no running
// status), so a channel message that follows a meta or SysEx event is read
// correctly by players that keep FF or F0 as running status.
std::vector<uint8_t> WriteSmf(std::vector<SmfTrack>& tracks, int division);
