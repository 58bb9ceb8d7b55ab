/*
 * Turns a RIFF WAVE file into a format record plus raw PCM bytes. ReadWaveFile loads the file into
 * memory and hands the image to ParseWave, which walks the chunks with FindChunk, decodes the
 * little-endian format fields, has WaveFormatPlayable judge them and copies the samples. Both
 * entry points reset the output first and ParseWave fills it only after its last check, so a false
 * return leaves it empty.
 */
#include "WaveFile.h"

#include <cstdio>
#include <cstring>

namespace sekvo {

namespace {

// The top byte is widened before the shift because it would not fit a signed int from 0x80 up.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Finds the chunk with the given id in [pos, end); chunks are padded to an
// even size. On success body/length describe the chunk's contents, which
// lie wholly inside [pos, end).
bool FindChunk(const uint8_t* data, size_t pos, size_t end, const char* id, size_t& body, uint32_t& length) {
    // Callers pass pos <= end and the loop keeps it so; otherwise this unsigned subtraction would
    // wrap.
    while (end - pos >= 8) {
        uint32_t len = Le32(data + pos + 4);
        size_t start = pos + 8;
        if (len > end - start) return false;  // claims more than there is
        if (std::memcmp(data + pos, id, 4) == 0) {
            body = start;
            length = len;
            return true;
        }
        // An odd chunk is followed by one pad byte: at pos 12 with len 17, start is 20 and next is
        // 38.
        size_t next = start + len + (len & 1);
        if (next > end) return false;
        pos = next;
    }
    return false;
}

}  // namespace

bool WaveFormatPlayable(const WaveFormat& f) {
    if (f.formatTag != 1) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.samplesPerSec < 1000 || f.samplesPerSec > 192000) return false;
    // 16-bit stereo needs 2 * 16 / 8 = 4. A match also means blockAlign is not zero, which
    // ParseWave relies on when it divides by it.
    return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

bool ParseWave(const uint8_t* file, size_t size, WaveData& out) {
    out = WaveData{};
    if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) return false;
    uint32_t riffLen = Le32(file + 4);
    if (riffLen < 4 || riffLen > size - 8) return false;
    size_t formEnd = 8 + size_t(riffLen);

    size_t body;
    uint32_t len;
    if (!FindChunk(file, 12, formEnd, "fmt ", body, len)) return false;
    if (len < 16 || len > WAVE_FMT_MAX) return false;
    WaveFormat f;
    f.formatTag = Le16(file + body);
    f.channels = Le16(file + body + 2);
    f.samplesPerSec = Le32(file + body + 4);
    f.bytesPerSec = Le32(file + body + 8);
    f.blockAlign = Le16(file + body + 12);
    f.bitsPerSample = Le16(file + body + 14);
    if (!WaveFormatPlayable(f)) return false;

    size_t afterFmt = body + len + (len & 1);
    // The pad byte may be absent when the format chunk ends the form; the clamp keeps FindChunk's
    // precondition.
    if (afterFmt > formEnd) afterFmt = formEnd;
    if (!FindChunk(file, afterFmt, formEnd, "data", body, len)) return false;
    // With blockAlign 4, a length of 10 is cut to 8.
    uint32_t whole = len - len % f.blockAlign;  // drop a partial last frame
    if (whole == 0) return false;
    out.format = f;
    out.bytes.assign(file + body, file + body + whole);
    return true;
}

bool ReadWaveFile(const char* path, WaveData& out) {
    out = WaveData{};
    if (!path) return false;
    std::FILE* fp = std::fopen(path, "rb");
    if (!fp) return false;
    std::vector<uint8_t> image;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) {
        image.insert(image.end(), buf, buf + n);
        if (image.size() > (256u << 20)) {  // no effect file is this large
            std::fclose(fp);
            return false;
        }
    }
    std::fclose(fp);
    return ParseWave(image.data(), image.size(), out);
}

}  // namespace sekvo
