/*
 * Reduces drawn canvases to bytes on disk. A canvas becomes an indexed picture, which goes out as
 * an uncompressed 8-bit BMP, or it is written directly as a 24-bit PNG packed with zlib. Both
 * writers build the whole file in memory and pass it to WriteFileBytes, whose result they return.
 * BMP fields are little-endian and PNG fields big-endian, so each format has its own put helpers.
 */
#include "Image.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

// Set drops pixels outside the canvas, so dx and dy may be negative or push src over an edge.
// Transparent source pixels leave the target as it was.
void Canvas::Paste(const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            if (src.Opaque(x, y)) Set(dx + x, dy + y, src.At(x, y));
}

// A squared distance, good only for comparing. Its maximum is 9 * 255 * 255 = 585225, far below
// the 1 << 30 that Quantise starts from.
static int Distance2(Colour a, Colour b) {
    // Weighted towards green, as the eye is.
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// Works in two passes: find the nearest entry for each pixel, then renumber the entries in use.
// With blackFirst and only entries 2 and 5 in use, these become 1 and 2. Indices are bytes, so the
// finished table must not exceed 256 colours.
IndexedImage Quantise(const Canvas& canvas, const std::vector<Colour>& palette, bool blackFirst) {
    const size_t n = size_t(canvas.width) * canvas.height;
    std::vector<int> index(n, -1);
    std::vector<bool> used(palette.size(), false);
    bool transparent = false;
    for (size_t i = 0; i < n; ++i) {
        if (!canvas.alpha[i]) {
            transparent = true;
            continue;
        }
        // The comparison is strict, so on a tie the earlier palette entry wins.
        int best = 0, bestD = 1 << 30;
        for (size_t p = 0; p < palette.size(); ++p) {
            int d = Distance2(canvas.rgb[i], palette[p]);
            if (d < bestD) bestD = d, best = int(p);
        }
        index[i] = best;
        used[size_t(best)] = true;
    }
    IndexedImage out;
    out.width = canvas.width;
    out.height = canvas.height;
    std::vector<uint8_t> remap(palette.size(), 0);
    if (blackFirst) out.palette.push_back(Colour{0, 0, 0});
    for (size_t p = 0; p < palette.size(); ++p) {
        if (!used[p]) continue;
        remap[p] = uint8_t(out.palette.size());
        out.palette.push_back(palette[p]);
    }
    // With blackFirst this stays 0, the index of the leading black, so transparent pixels need no
    // second black entry.
    uint8_t black = 0;
    if (!blackFirst && transparent) {
        black = uint8_t(out.palette.size());
        out.palette.push_back(Colour{0, 0, 0});
    }
    out.pixels.resize(n);
    for (size_t i = 0; i < n; ++i) out.pixels[i] = index[i] < 0 ? black : remap[size_t(index[i])];
    return out;
}

// Black before the last other colour still counts: black, red, black gives 2.
int CountedColours(const IndexedImage& image) {
    int n = int(image.palette.size());
    while (n > 0 && image.palette[size_t(n - 1)] == Colour{0, 0, 0}) --n;
    return n;
}

static void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
static void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

int WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "kavro-data: cannot write %s\n", path.c_str());
        return -1;
    }
    size_t n = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here and not
    // in fwrite.
    int rc = std::fclose(f);
    if (n != bytes.size() || rc != 0) {
        std::fprintf(stderr, "kavro-data: cannot write %s\n", path.c_str());
        return -1;
    }
    return 0;
}

bool ReadTextFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

int WriteBmp(const std::string& path, const IndexedImage& image) {
    const uint32_t colours = uint32_t(image.palette.size());
    // BMP rows are padded to a multiple of 4 bytes: a width of 126 gives a stride of 128.
    const uint32_t stride = (uint32_t(image.width) + 3) & ~3u;
    const uint32_t offset = 14 + 40 + 4 * colours;
    const uint32_t size = offset + stride * uint32_t(image.height);
    std::vector<uint8_t> b;
    b.reserve(size);
    b.push_back('B');
    b.push_back('M');
    Put32(b, size);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(image.width));
    Put32(b, uint32_t(image.height));  // positive: bottom-up rows
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);  // no compression
    Put32(b, stride * uint32_t(image.height));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colours);
    Put32(b, colours);
    for (const Colour& c : image.palette) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        b.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) b.push_back(image.pixels[size_t(y) * image.width + x]);
        for (uint32_t x = uint32_t(image.width); x < stride; ++x) b.push_back(0);
    }
    return WriteFileBytes(path, b);
}

static void PutBE32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

// The length covers the data alone, while the checksum covers type and data; start is therefore
// taken after the length is written.
static void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBE32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    PutBE32(out, uint32_t(crc));
}

int WritePng(const std::string& path, const Canvas& canvas, Colour background) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(canvas.height) * (size_t(canvas.width) * 3 + 1));
    for (int y = 0; y < canvas.height; ++y) {
        // Every PNG row starts with its filter type; 0 means unfiltered.
        raw.push_back(0);
        for (int x = 0; x < canvas.width; ++x) {
            Colour c = canvas.Opaque(x, y) ? canvas.At(x, y) : background;
            raw.push_back(c.r);
            raw.push_back(c.g);
            raw.push_back(c.b);
        }
    }
    // packedSize goes in as the worst-case capacity and comes back as the real length.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK) {
        std::fprintf(stderr, "kavro-data: cannot compress %s\n", path.c_str());
        return -1;
    }
    packed.resize(packedSize);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, uint32_t(canvas.width));
    PutBE32(ihdr, uint32_t(canvas.height));
    // Bit depth 8, colour type 2 (RGB), then default compression and filtering, no interlace.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return WriteFileBytes(path, out);
}

Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto m = [t](int x, int y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return Colour{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Factors above 1 saturate: 200 * 1.5 gives 255, not a wrapped byte.
Colour Scale(Colour c, double k) {
    auto s = [k](int x) { return uint8_t(std::clamp<long>(std::lround(x * k), 0, 255)); };
    return Colour{s(c.r), s(c.g), s(c.b)};
}
