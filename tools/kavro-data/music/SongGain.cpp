/*
 * Raises or lowers a song's level by rewriting controller values in place. ApplySongGain walks the
 * file twice through ForEachControl: the first pass only finds the highest CC 11 and CC 7 values,
 * the second writes the scaled ones. Between them the gain is split, expression taking as much as
 * its highest value allows and channel volume the rest. The walk checks each length against the
 * bytes left before it moves on.
 */
#include "SongGain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Reads a variable-length number at pos (inside [pos, end)); false past end
// or beyond four bytes.
bool VarLen(const std::vector<uint8_t>& b, size_t& pos, size_t end, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= end)
            return false;
        const uint8_t c = b[pos++];
        // Each byte adds seven bits, high bits first: 0x81 0x48 gives 1, then 1 * 128 + 72 = 200.
        value = (value << 7) | (c & 0x7F);
        if (!(c & 0x80))
            return true;
    }
    return false;
}

// Calls fn(index of the value byte, controller) for every control change of
// every track. False for a file that is not a Standard MIDI File; a track
// that runs past its chunk or the file ends there.
template <typename Fn>
bool ForEachControl(const std::vector<uint8_t>& b, Fn fn)
{
    if (b.size() < 14 || b[0] != 'M' || b[1] != 'T' || b[2] != 'h' || b[3] != 'd' || Be32(&b[4]) < 6)
        return false;
    size_t pos = 8 + size_t(Be32(&b[4]));
    while (pos + 8 <= b.size()) {
        const bool track = b[pos] == 'M' && b[pos + 1] == 'T' && b[pos + 2] == 'r' && b[pos + 3] == 'k';
        const size_t length = Be32(&b[pos + 4]);
        pos += 8;
        // The length is compared with the bytes left, so a huge value cannot wrap pos; the track
        // then ends with the file.
        const size_t end = length > b.size() - pos ? b.size() : pos + length;
        if (track) {
            size_t p = pos;
            uint8_t status = 0;
            uint32_t delta = 0;
            while (p < end && VarLen(b, p, end, delta)) {
                if (p >= end)
                    break;
                if (b[p] & 0x80)
                    status = b[p++];
                if (status == 0xFF) {
                    uint32_t n = 0;
                    if (p >= end)
                        break;
                    ++p;  // meta type
                    if (!VarLen(b, p, end, n) || n > end - p)
                        break;
                    p += n;
                    // Running status does not carry over a meta event: a data byte straight after
                    // it stops the walk of this track.
                    status = 0;
                } else if (status == 0xF0 || status == 0xF7) {
                    uint32_t n = 0;
                    if (!VarLen(b, p, end, n) || n > end - p)
                        break;
                    p += n;
                    status = 0;
                } else if (status >= 0x80 && status < 0xF0) {
                    // Statuses 0xC0 to 0xDF have one data byte, the other channel messages two.
                    const size_t need = (status & 0xE0) == 0xC0 ? 1 : 2;
                    if (need > end - p)
                        break;
                    if ((status & 0xF0) == 0xB0)
                        fn(p + 1, b[p]);
                    p += need;
                } else {
                    break;  // a data byte with no status to run on
                }
            }
        }
        pos = end;
    }
    return true;
}

uint8_t Scaled(uint8_t v, double k)
{
    if (v == 0)
        return 0;
    // A value that was not zero stays at least 1, so a quiet note is not silenced by rounding.
    return uint8_t(std::clamp<long>(std::lround(v * k), 1, 127));
}

}  // namespace

int ApplySongGain(std::vector<uint8_t>& smf, double gainDb, double& appliedDb)
{
    int top11 = 0, top7 = 0;
    if (!ForEachControl(smf, [&](size_t at, uint8_t cc) {
            if (cc == 11)
                top11 = std::max(top11, int(smf[at]));
            if (cc == 7)
                top7 = std::max(top7, int(smf[at]));
        }))
        return -1;
    const double k = std::pow(10.0, gainDb / 40.0);
    // For 6 dB, k is about 1.413. With a highest expression of 100, k11 stops at 1.27 and k7 takes
    // the remaining 1.112 if volume has room. Without any CC 11 value k11 is 1 and volume carries
    // the whole gain.
    const double k11 = top11 > 0 ? std::min(k, 127.0 / top11) : 1.0;
    const double k7 = top7 > 0 ? std::min(k / k11, 127.0 / top7) : 1.0;
    ForEachControl(smf, [&](size_t at, uint8_t cc) {
        if (cc == 11)
            smf[at] = Scaled(smf[at], k11);
        else if (cc == 7 && k7 != 1.0)
            smf[at] = Scaled(smf[at], k7);
    });
    appliedDb = 40.0 * std::log10(k11 * k7);
    return 0;
}
