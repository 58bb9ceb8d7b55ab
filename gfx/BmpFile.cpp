/*
 * Turns the bytes of a BMP file into a checked layout, a list of palette colours or a picture
 * scaled to a wanted size, and loads files into memory. DecodeBmpStretched depends on ParseBmp
 * having shown that every pixel row lies inside the data, and then reads the rows without further
 * bounds checks. BmpPaletteColours reads the header by its own, narrower rules, so a file that
 * decodes can still give no colours. Nothing is kept between calls.
 */
#include "gfx/BmpFile.h"

#include <cstdio>

namespace {

uint32_t Le32(const uint8_t* p) {
    // The top byte is cast before its shift because a value of 128 or more would not fit in a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr size_t FILE_HEADER = 14;
constexpr int MAX_SIDE = 1 << 15;

uint32_t TableColour(const uint8_t* data, const BmpInfo& info, unsigned index) {
    // A pixel may name an entry the table lacks; it becomes black instead of reading past the
    // table.
    if (index >= static_cast<unsigned>(info.colourCount)) return 0;
    const uint8_t* q = data + info.tableOffset + 4 * static_cast<size_t>(index);  // B, G, R, 0
    return (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
}

}  // namespace

bool ParseBmp(const uint8_t* data, size_t size, BmpInfo& info) {
    info = BmpInfo{};
    if (!data || size < FILE_HEADER + 40 || data[0] != 'B' || data[1] != 'M') return false;
    const uint8_t* h = data + FILE_HEADER;
    uint32_t headerSize = Le32(h);
    // size is at least 54 by now, so the subtraction cannot wrap.
    if (headerSize < 40 || headerSize > size - FILE_HEADER) return false;
    int32_t width = static_cast<int32_t>(Le32(h + 4));
    int32_t height = static_cast<int32_t>(Le32(h + 8));
    uint16_t planes = Le16(h + 12), bits = Le16(h + 14);
    uint32_t compression = Le32(h + 16), coloursUsed = Le32(h + 32);
    if (planes != 1 || compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    // Bounding height here also makes the negation below safe from overflow, since the smallest
    // int32_t is refused.
    if (width <= 0 || width > MAX_SIDE || height == 0 || height < -MAX_SIDE || height > MAX_SIDE)
        return false;
    info.headerSize = static_cast<int>(headerSize);
    info.width = width;
    info.topDown = height < 0;
    info.height = height < 0 ? -height : height;
    info.bitsPerPixel = bits;
    info.tableOffset = FILE_HEADER + headerSize;
    if (bits <= 8) {
        uint32_t full = 1u << bits;
        uint32_t count = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
        // A table cut short by the end of the file keeps only what is there.
        size_t room = (size - info.tableOffset) / 4;
        info.colourCount = static_cast<int>(count < room ? count : room);
    }
    uint32_t offBits = Le32(data + 10);
    // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, which need 8 units
    // or 32 bytes.
    info.stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    info.pixelOffset = offBits;
    // This test must come before the next one, which subtracts offBits from size.
    if (offBits < info.tableOffset || offBits > size) return false;
    if (info.stride * static_cast<size_t>(info.height) > size - offBits) return false;
    return true;
}

std::vector<RGB> BmpPaletteColours(const uint8_t* data, size_t size) {
    std::vector<RGB> colours;
    if (!data || size < FILE_HEADER + 40 || data[0] != 'B' || data[1] != 'M') return colours;
    const uint8_t* h = data + FILE_HEADER;
    if (Le32(h) != 40) return colours;
    uint16_t bits = Le16(h + 14);
    if (bits == 0 || bits > 8) return colours;
    uint32_t count = Le32(h + 32);
    if (count == 0) count = 1u << bits;
    size_t table = FILE_HEADER + 40;
    // Unlike ParseBmp, which shortens the table, this gives no colours at all when the table is
    // cut off.
    if (count > (size - table) / 4) return colours;  // the table cannot be read
    colours.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* q = data + table + 4 * static_cast<size_t>(i);
        colours.push_back(RGB{q[2], q[1], q[0]});
    }
    // Black entries before the last other colour stay, so the remaining colours keep their
    // indices; an all-black table ends up empty.
    while (!colours.empty() && colours.back().r == 0 && colours.back().g == 0 &&
           colours.back().b == 0)
        colours.pop_back();
    return colours;
}

bool DecodeBmpStretched(const uint8_t* data, size_t size, int width, int height,
                        std::vector<uint32_t>& out) {
    BmpInfo info;
    if (width <= 0 || height <= 0 || !ParseBmp(data, size, info)) return false;
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // Rounding down keeps sy below info.height: for 100 rows stretched to 480, y = 479 gives
        // row 99.
        int sy = static_cast<int>(static_cast<int64_t>(y) * info.height / height);
        int fileRow = info.topDown ? sy : info.height - 1 - sy;
        const uint8_t* row = data + info.pixelOffset + info.stride * static_cast<size_t>(fileRow);
        uint32_t* d = out.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            int sx = static_cast<int>(static_cast<int64_t>(x) * info.width / width);
            uint32_t v;
            switch (info.bitsPerPixel) {
            // The leftmost pixel is the highest bit, so sx = 10 reads byte 1 shifted right by 5.
            case 1: v = TableColour(data, info, (row[sx >> 3] >> (7 - (sx & 7))) & 1); break;
            // An even sx is the high half of its byte, an odd one the low half.
            case 4: v = TableColour(data, info, (row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 15); break;
            case 8: v = TableColour(data, info, row[sx]); break;
            case 24: {
                const uint8_t* p = row + 3 * static_cast<size_t>(sx);
                v = (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
                break;
            }
            default: {
                const uint8_t* p = row + 4 * static_cast<size_t>(sx);
                v = (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
                break;
            }
            }
            d[x] = v;
        }
    }
    return true;
}

// After a read error out still holds the bytes read so far, so use it only when the result is
// true.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.insert(out.end(), buf, buf + n);
        // The limit is 256 MiB, tested after each block so that a huge file stops early.
        if (out.size() > (size_t(256) << 20)) {  // no picture of ours is near this
            std::fclose(f);
            out.clear();
            return false;
        }
    }
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
