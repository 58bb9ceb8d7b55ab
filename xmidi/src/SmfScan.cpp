/*
 * Turns the bytes of a Standard MIDI File into a tempo map and one pair of loop points, and
 * converts ticks to milliseconds through that map. ScanSmf checks the header and walks the chunks;
 * ScanTrack reads each track's events and appends tempos, marks and jumps to lists shared by all
 * tracks. Only after the last track are those lists sorted and reduced, because tracks run in
 * parallel and each starts again at tick 0. TickToMs needs the finished map.
 */
#include "SmfScan.h"

#include <algorithm>

namespace xmidi {

namespace {

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// Reads a variable-length quantity; false when it runs past end.
bool ReadVlq(const uint8_t*& p, const uint8_t* end, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        uint8_t b = *p++;
        // Seven bits per byte, high group first: 81 48 gives (1 << 7) | 0x48 = 200. A fourth byte
        // that still has its top bit set makes the read fail.
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

void ScanTrack(const uint8_t* p, const uint8_t* end, SmfInfo& info, std::vector<TempoChange>& tempos,
               std::vector<uint32_t>& marks, std::vector<uint32_t>& jumps) {
    uint32_t tick = 0;
    uint8_t running = 0;
    while (p < end) {
        uint32_t delta;
        if (!ReadVlq(p, end, delta)) return;
        tick += delta;
        if (p >= end) return;
        uint8_t status = *p;
        if (status & 0x80) {
            ++p;
        } else if (running) {
            // The byte just seen is already data, so p stays on it.
            status = running;
        } else {
            return;  // data byte with no running status
        }
        // This runs before the event type is known, so an end-of-track event counts too.
        info.lastTick = std::max(info.lastTick, tick);
        if (status == 0xFF) {
            if (p >= end) return;
            uint8_t type = *p++;
            uint32_t len;
            // Comparing len with the bytes left, before p moves, keeps p from passing end.
            if (!ReadVlq(p, end, len) || len > size_t(end - p)) return;
            if (type == 0x2F) return;
            if (type == 0x51 && len >= 3) {
                // Three bytes, high first: 07 A1 20 is 500000 microseconds per quarter note.
                tempos.push_back({tick, (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]});
            } else if (type == 0x7F && len >= 2 && p[0] == 0x58) {
                if (p[1] == 0x00) marks.push_back(tick);
                if (p[1] == 0x01) jumps.push_back(tick);
            }
            p += len;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!ReadVlq(p, end, len) || len > size_t(end - p)) return;
            p += len;
            running = 0;
        } else if (status >= 0xF0) {
            // System common messages do not occur in files; skip their data.
            int n = (status == 0xF2) ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
            if (size_t(end - p) < size_t(n)) return;
            p += n;
        } else {
            running = status;
            int n = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
            if (size_t(end - p) < size_t(n)) return;
            p += n;
        }
    }
}

}  // namespace

SmfInfo ScanSmf(const uint8_t* data, size_t size) {
    SmfInfo info;
    if (size < 14 || data[0] != 'M' || data[1] != 'T' || data[2] != 'h' || data[3] != 'd') return info;
    uint32_t headerLen = Be32(data + 4);
    // size is at least 14 here, so size - 8 cannot wrap.
    if (headerLen < 6 || headerLen > size - 8) return info;
    int format = (data[8] << 8) | data[9];
    int tracks = (data[10] << 8) | data[11];
    int division = (data[12] << 8) | data[13];
    // A zero division must not get through, since TickToMs divides by it.
    if (format > 1 || division <= 0 || (division & 0x8000)) return info;
    info.division = division;

    std::vector<TempoChange> tempos;
    std::vector<uint32_t> marks, jumps;
    size_t pos = 8 + size_t(headerLen);
    for (int t = 0; t < tracks && size - pos >= 8; ++t) {
        uint32_t len = Be32(data + pos + 4);
        bool isTrack = data[pos] == 'M' && data[pos + 1] == 'T' && data[pos + 2] == 'r' && data[pos + 3] == 'k';
        size_t bodyStart = pos + 8;
        size_t avail = size - bodyStart;
        // A chunk that claims more than the file holds is cut at the file's end, which keeps pos
        // <= size for the loop test.
        size_t bodyLen = len < avail ? len : avail;
        if (isTrack) ScanTrack(data + bodyStart, data + bodyStart + bodyLen, info, tempos, marks, jumps);
        else --t;  // unknown chunks do not count as tracks
        pos = bodyStart + bodyLen;
    }

    // Stable, so of several tempos on one tick the last one read wins below.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    info.tempos.push_back({0, 500000});
    for (const TempoChange& tc : tempos) {
        if (tc.usPerQuarter == 0) continue;
        if (tc.tick == info.tempos.back().tick) info.tempos.back().usPerQuarter = tc.usPerQuarter;
        else info.tempos.push_back(tc);
    }
    if (!marks.empty()) {
        info.markTick = *std::min_element(marks.begin(), marks.end());
        for (uint32_t j : jumps) {
            // With marks at 960 and 1920 and jumps at 480, 3840 and 5760, the loop runs from 960
            // to 3840.
            if (j > uint32_t(info.markTick) && (info.jumpTick < 0 || j < info.jumpTick)) info.jumpTick = j;
        }
        // A mark without a later jump is dropped, so both ticks are set or both are -1.
        if (info.jumpTick < 0) info.markTick = -1;
    }
    info.valid = true;
    return info;
}

double TickToMs(const SmfInfo& info, uint32_t tick) {
    if (info.division <= 0 || info.tempos.empty()) return 0.0;
    double us = 0.0;
    for (size_t i = 0; i < info.tempos.size(); ++i) {
        uint32_t from = info.tempos[i].tick;
        if (from >= tick) break;
        // At division 480, with 500000 from tick 0 and 250000 from 960, tick 1440 gives 1000 + 250
        // = 1250 ms.
        uint32_t to = (i + 1 < info.tempos.size() && info.tempos[i + 1].tick < tick) ? info.tempos[i + 1].tick : tick;
        us += double(to - from) * info.tempos[i].usPerQuarter / info.division;
    }
    return us / 1000.0;
}

}  // namespace xmidi
