/*
 * Collects MIDI events in memory and turns them into the bytes of a file. The typed methods encode
 * their events and pass them to Add, which stamps each with an insertion number and sorts nothing.
 * WriteSmf then sorts each track, turns absolute ticks into deltas and puts the chunk headers in
 * front. It adds no end-of-track event itself, so End has to be called on each track first, after
 * the track's other events.
 */
#include "Smf.h"

#include <algorithm>

void AppendVarLen(std::vector<uint8_t>& out, uint32_t value)
{
    // Five groups of 7 bits are enough for 32 bits. The groups are found lowest first and written
    // in reverse: 200 gives 0x48 then 0x81 here and goes out as 81 48.
    uint8_t buf[5];
    int n = 0;
    buf[n++] = value & 0x7F;
    while ((value >>= 7) != 0)
        buf[n++] = 0x80 | (value & 0x7F);
    while (n > 0)
        out.push_back(buf[--n]);
}

void SmfTrack::Add(uint32_t tick, int order, std::vector<uint8_t> bytes)
{
    SmfEvent e;
    e.tick = tick;
    e.order = order;
    e.seq = nextSeq++;
    e.bytes = std::move(bytes);
    events.push_back(std::move(e));
}

static std::vector<uint8_t> Meta(uint8_t type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> b{0xFF, type};
    AppendVarLen(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

void SmfTrack::Name(uint32_t tick, const std::string& text)
{
    Add(tick, ORDER_META, Meta(0x03, std::vector<uint8_t>(text.begin(), text.end())));
}

void SmfTrack::Marker(uint32_t tick, const std::string& text)
{
    Add(tick, ORDER_META, Meta(0x06, std::vector<uint8_t>(text.begin(), text.end())));
}

void SmfTrack::Tempo(uint32_t tick, uint32_t us)
{
    // Three bytes, high byte first: 500000 becomes 07 A1 20.
    Add(tick, ORDER_META, Meta(0x51, {uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}));
}

void SmfTrack::TimeSignature(uint32_t tick, int beats, int denominatorPow2)
{
    Add(tick, ORDER_META, Meta(0x58, {uint8_t(beats), uint8_t(denominatorPow2), 24, 8}));
}

void SmfTrack::SysEx(uint32_t tick, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> b{0xF0};
    AppendVarLen(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    Add(tick, ORDER_META, std::move(b));
}

void SmfTrack::SequencerSpecific(uint32_t tick, int order, const std::vector<uint8_t>& data)
{
    Add(tick, order, Meta(0x7F, data));
}

void SmfTrack::Control(uint32_t tick, int channel, int controller, int value)
{
    Add(tick, ORDER_SETUP,
        {uint8_t(0xB0 | (channel & 15)), uint8_t(controller & 127), uint8_t(value & 127)});
}

void SmfTrack::Program(uint32_t tick, int channel, int program)
{
    Add(tick, ORDER_SETUP, {uint8_t(0xC0 | (channel & 15)), uint8_t(program & 127)});
}

void SmfTrack::Note(uint32_t tick, uint32_t length, int channel, int key, int velocity)
{
    // At length 0 the note-off would sort before its own note-on at the same tick and the note
    // would keep sounding.
    if (length == 0 || key < 0 || key > 127)
        return;
    // The lower bound is 1 because MIDI reads a note-on with velocity 0 as a note-off.
    velocity = std::clamp(velocity, 1, 127);
    Add(tick, ORDER_NOTE_ON, {uint8_t(0x90 | (channel & 15)), uint8_t(key), uint8_t(velocity)});
    Add(tick + length, ORDER_NOTE_OFF, {uint8_t(0x80 | (channel & 15)), uint8_t(key), 64});
}

void SmfTrack::End(uint32_t tick)
{
    for (const SmfEvent& e : events)
        tick = std::max(tick, e.tick);
    Add(tick, ORDER_END, {0xFF, 0x2F, 0x00});
}

std::vector<uint8_t> WriteSmf(std::vector<SmfTrack>& tracks, int division)
{
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    out.push_back(uint8_t(tracks.size() >> 8));
    out.push_back(uint8_t(tracks.size()));
    out.push_back(uint8_t(division >> 8));
    out.push_back(uint8_t(division));
    for (SmfTrack& t : tracks) {
        // Sorts the caller's tracks in place. The deltas below need rising ticks, or the unsigned
        // subtraction would wrap.
        std::stable_sort(t.events.begin(), t.events.end(), [](const SmfEvent& a, const SmfEvent& b) {
            if (a.tick != b.tick)
                return a.tick < b.tick;
            if (a.order != b.order)
                return a.order < b.order;
            return a.seq < b.seq;
        });
        std::vector<uint8_t> data;
        uint32_t last = 0;
        for (const SmfEvent& e : t.events) {
            AppendVarLen(data, e.tick - last);
            last = e.tick;
            data.insert(data.end(), e.bytes.begin(), e.bytes.end());
        }
        const uint32_t len = static_cast<uint32_t>(data.size());
        out.insert(out.end(), {'M', 'T', 'r', 'k', uint8_t(len >> 24), uint8_t(len >> 16),
                               uint8_t(len >> 8), uint8_t(len)});
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}
