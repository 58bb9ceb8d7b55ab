/*
 * Turns a race's movement into a compact byte stream and back, keeping no state between calls. A
 * writer lays down the head, then a record per frame holding only the move since the last
 * position, and fills in the speed word once it is known. A reader calls ReadReplayHead, which
 * picks the form and sets the cursor on the first frame, then ReadReplayFrame until it returns
 * false; the moves add up from the start position.
 */
#include "course/ReplayStream.h"

#include <cmath>

namespace {

constexpr uint8_t NEGATIVE = 0x80;
constexpr uint8_t MAGNITUDE = 0x7F;
constexpr uint8_t SECTOR_BITS = 0x1F;
constexpr uint8_t LAP_BIT = 0x80;

bool IsCurrentForm(const uint8_t* s) { return s[0] == 0x01 && s[1] == 0xFF && s[2] == 0xFF && s[3] == 0xFF; }

// Holds moves of -127 to 127 exactly: from 100 to 97 gives 3 | 0x80 = 0x83, which SignMagnitude
// turns back into -3.
uint8_t DeltaByte(int last, int now) {
    int d = now - last;
    if (d >= 0) return static_cast<uint8_t>(d & MAGNITUDE);
    return static_cast<uint8_t>(((last - now) & 0xFF) | NEGATIVE);
}

int SignMagnitude(uint8_t b) { return (b & NEGATIVE) ? -(b & MAGNITUDE) : (b & MAGNITUDE); }

// The older form's 4-bit magnitude with its sign in bit 4.
int OldDelta(uint8_t b) { return (b & 0x10) ? -(b & 0x0F) : (b & 0x0F); }

uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void WriteReplayHead(uint8_t* head, int startX, int startY) {
    head[0] = 1;
    head[1] = head[2] = head[3] = 0xFF;
    head[4] = head[5] = head[6] = head[7] = 0;
    head[8] = static_cast<uint8_t>((startX >> 8) & 0xFF);
    head[9] = static_cast<uint8_t>(startX & 0xFF);
    head[10] = static_cast<uint8_t>((startY >> 8) & 0xFF);
    head[11] = static_cast<uint8_t>(startY & 0xFF);
    head[12] = 0;
}

void WriteReplaySpeed(uint8_t* head, double speedFactor) {
    // 1.25 becomes 125000, stored as 48 E8 01 00. The product must be non-negative and fit 32 bits
    // before the cast.
    const uint32_t v = static_cast<uint32_t>(std::trunc(speedFactor * REPLAY_SPEED_SCALE));
    head[4] = static_cast<uint8_t>(v & 0xFF);
    head[5] = static_cast<uint8_t>((v >> 8) & 0xFF);
    head[6] = static_cast<uint8_t>((v >> 16) & 0xFF);
    head[7] = static_cast<uint8_t>((v >> 24) & 0xFF);
}

void EncodeReplayRecord(uint8_t out[REPLAY_RECORD_SIZE], int lastX, int lastY, int x, int y, int sector, bool lap) {
    out[0] = DeltaByte(lastX, x);
    out[1] = DeltaByte(lastY, y);
    out[2] = static_cast<uint8_t>((sector & SECTOR_BITS) | (lap ? LAP_BIT : 0));
}

bool ReadReplayHead(const uint8_t* s, size_t length, ReplayCursor& cur) {
    cur = ReplayCursor{};
    if (!s || length < 4) return false;
    cur.current = IsCurrentForm(s);
    if (cur.current) {
        if (length < REPLAY_HEAD_SIZE) return false;
        // Only the low 13 bits count, so a start reads back as 0 to 8191: 03 E8 gives 3 * 256 +
        // 232 = 1000.
        cur.startX = (s[8] & 0x1F) * 256 + s[9];
        cur.startY = (s[10] & 0x1F) * 256 + s[11];
        cur.offset = REPLAY_HEAD_SIZE;
    } else {
        if (length < OLD_REPLAY_HEAD_SIZE) return false;
        cur.startX = (s[4] & 0x1F) * 256 + s[5];
        cur.startY = (s[6] & 0x1F) * 256 + s[7];
        cur.offset = OLD_REPLAY_HEAD_SIZE;
    }
    return true;
}

bool ReadReplayFrame(const uint8_t* s, size_t length, ReplayCursor& cur, ReplayFrame& f) {
    size_t size = cur.current ? REPLAY_RECORD_SIZE : OLD_REPLAY_RECORD_SIZE;
    // The offset is tested first because the unsigned subtraction would wrap if it lay past the
    // end.
    if (cur.offset > length || length - cur.offset < size) return false;
    const uint8_t* b = s + cur.offset;
    if (cur.current) {
        f.dx = SignMagnitude(b[0]);
        f.dy = SignMagnitude(b[1]);
        f.sector = b[2] & SECTOR_BITS;
        f.lap = (b[2] & LAP_BIT) != 0;
    } else {
        f.dx = OldDelta(b[0]);
        f.dy = OldDelta(b[1]);
        // The sector is split over both bytes: A3 52 gives 5 << 2 | 2 = 22, with dx 3 and dy -2.
        f.sector = ((b[0] >> 5) & 0x07) << 2 | ((b[1] >> 5) & 0x03);
        f.lap = (b[1] & LAP_BIT) != 0;
    }
    cur.offset += size;
    return true;
}

double RecordedSpeedFactor(const uint8_t* stream, size_t length) {
    if (!stream || length < REPLAY_HEAD_SIZE || !IsCurrentForm(stream)) return 1.0;
    // A speed word still 0, as WriteReplayHead leaves it, falls below the range and gives 1.0 as
    // well.
    double v = Load32(stream + 4) / REPLAY_SPEED_SCALE;
    // The race measures 0.2 to 1.75; anything else was never written by it.
    if (!(v >= 0.01 && v <= 100.0)) return 1.0;
    return v;
}
