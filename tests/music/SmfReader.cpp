/*
 * Turns a complete MIDI file held in memory into tracks of events at absolute ticks, and converts
 * such ticks to milliseconds. ReadSmf moves one position through the header and the chunks, and
 * ReadVar advances the same position over each delta time and length. The first broken rule ends
 * the reading with a message, leaving the tracks finished so far in the song. TickToMs depends on
 * the division and the first track that a successful ReadSmf has filled in.
 */
#include "SmfReader.h"

// Collects seven bits a byte, so 81 00 gives 1 * 128 + 0 = 128. It fails when the data ends first
// or when a fourth byte still announces another; p has moved by then, so the caller must give up.
static bool ReadVar(const std::vector<uint8_t>& f, size_t& p, size_t end, uint32_t& v)
{
    v = 0;
    for (int n = 0; n < 4; ++n) {
        if (p >= end)
            return false;
        const uint8_t b = f[p++];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Does no bounds check: the caller must know that four bytes exist from p on.
static uint32_t Be32(const std::vector<uint8_t>& f, size_t p)
{
    return uint32_t(f[p]) << 24 | uint32_t(f[p + 1]) << 16 | uint32_t(f[p + 2]) << 8 | f[p + 3];
}

std::string ReadSmf(const std::vector<uint8_t>& f, ReadSong& song)
{
    song = ReadSong{};
    if (f.size() < 14 || f[0] != 'M' || f[1] != 'T' || f[2] != 'h' || f[3] != 'd')
        return "no MThd header";
    if (Be32(f, 4) != 6)
        return "header length is not 6";
    song.format = f[8] << 8 | f[9];
    const int tracks = f[10] << 8 | f[11];
    song.division = f[12] << 8 | f[13];
    size_t p = 14;
    for (int t = 0; t < tracks; ++t) {
        if (p + 8 > f.size() || f[p] != 'M' || f[p + 1] != 'T' || f[p + 2] != 'r' || f[p + 3] != 'k')
            return "track " + std::to_string(t) + ": no MTrk chunk";
        const uint32_t len = Be32(f, p + 4);
        p += 8;
        // Comparing with the bytes left, rather than adding len to p first, means a huge length
        // cannot wrap around. The check above keeps p within the file.
        if (len > f.size() - p)
            return "track " + std::to_string(t) + ": chunk runs past the file";
        const size_t end = p + len;
        ReadTrack tr;
        uint32_t tick = 0;
        bool ended = false;
        while (p < end) {
            if (ended)
                return "track " + std::to_string(t) + ": events after end-of-track";
            uint32_t delta = 0;
            // A delta time must be followed by at least a status byte inside the chunk.
            if (!ReadVar(f, p, end, delta) || p >= end)
                return "track " + std::to_string(t) + ": cut off";
            tick += delta;
            ReadEvent e;
            e.tick = tick;
            e.status = f[p++];
            if (!(e.status & 0x80))
                return "track " + std::to_string(t) + ": running status at tick " + std::to_string(tick);
            if (e.status == 0xFF) {
                uint32_t l = 0;
                if (p >= end)
                    return "track " + std::to_string(t) + ": meta cut off";
                e.metaType = f[p++];
                if (!ReadVar(f, p, end, l) || l > end - p)
                    return "track " + std::to_string(t) + ": meta length past the chunk";
                e.data.assign(f.begin() + p, f.begin() + p + l);
                p += l;
                if (e.metaType == 0x2F)
                    ended = true;
            } else if (e.status == 0xF0 || e.status == 0xF7) {
                uint32_t l = 0;
                if (!ReadVar(f, p, end, l) || l > end - p)
                    return "track " + std::to_string(t) + ": SysEx length past the chunk";
                e.data.assign(f.begin() + p, f.begin() + p + l);
                p += l;
            } else if (e.status < 0xF0) {
                // Program change (C0) and channel pressure (D0) carry one data byte, the other
                // channel messages two.
                const int n = (e.status & 0xF0) == 0xC0 || (e.status & 0xF0) == 0xD0 ? 1 : 2;
                if (end - p < static_cast<size_t>(n))
                    return "track " + std::to_string(t) + ": channel message cut off";
                for (int k = 0; k < n; ++k) {
                    if (f[p] & 0x80)
                        return "track " + std::to_string(t) + ": data byte with the top bit set";
                    e.data.push_back(f[p++]);
                }
            } else {
                return "track " + std::to_string(t) + ": system message in a song";
            }
            tr.events.push_back(std::move(e));
        }
        if (!ended)
            return "track " + std::to_string(t) + ": no end-of-track";
        song.tracks.push_back(std::move(tr));
    }
    if (p != f.size())
        return "bytes after the last track";
    return "";
}

double TickToMs(const ReadSong& song, uint32_t tick)
{
    if (song.tracks.empty() || song.division <= 0)
        return 0;
    // Starts at MIDI's default of 500000 microseconds a quarter. The division drops the fraction:
    // with 480 ticks it gives 1041, so a quarter lasts 499.68 ms instead of 500.
    uint32_t usPerTick = 500000 / song.division;
    uint32_t last = 0;
    double us = 0;
    for (const ReadEvent& e : song.tracks[0].events) {
        // Stopping here relies on events being in tick order, which ReadSmf gives by summing the
        // deltas.
        if (e.tick > tick)
            break;
        if (e.status == 0xFF && e.metaType == 0x51 && e.data.size() == 3) {
            // The stretch before a tempo change is counted at the old tempo, so this must come
            // before usPerTick is replaced.
            us += double(e.tick - last) * usPerTick;
            last = e.tick;
            usPerTick = (uint32_t(e.data[0]) << 16 | e.data[1] << 8 | e.data[2]) / song.division;
        }
    }
    us += double(tick - last) * usPerTick;
    return us / 1000.0;
}
