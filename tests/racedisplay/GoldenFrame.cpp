/*
 * Stores 640 x 480 frames as PNG files and compares later frames with them. The writer packs
 * pixels into unfiltered RGB rows, deflates them with zlib and wraps the result in checksummed
 * chunks; the reader walks the chunks, inflates the joined data and undoes the row filters. The
 * comparison either stores the frame, when KAVRO_UPDATE_GOLDEN is set, or reads the stored one and
 * looks for the first difference. Pixels are 0xRRGGBB in a 32-bit word: the top byte is not
 * stored, reads back as zero and is masked out of comparisons.
 */
#include "GoldenFrame.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gfx/DisplayBackend.h"

namespace fs = std::filesystem;

namespace {

const fs::path GOLDEN_DIR = fs::path(KAVRO_SOURCE_DIR) / "tests/fixtures/racedisplay";

// PNG integers are big-endian, so the highest byte goes first: 640 becomes 00 00 02 80.
void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

uint32_t Be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// The length counts the data only, while the CRC covers type and data. That is why start is taken
// after the length is written; an IEND chunk has length 0 and a CRC over its four type bytes.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Picks whichever neighbour (a left, b above, c above left) is nearest to a + b - c. Ties go to a,
// then b, and this order must stay or rows decode wrongly. For 10, 20, 15 the estimate is 15, so c
// wins.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

std::string Colour(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "#%06x", v & 0xFFFFFFu);
    return b;
}

}  // namespace

bool WriteGoldenPng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter type; 0 means the bytes are stored as they are.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixels[static_cast<size_t>(y) * width + x];
            raw.insert(raw.end(), {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
        }
    }
    // size goes in as the buffer's capacity and comes back as the compressed length, so z is
    // trimmed afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    z.resize(size);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBe32(header, static_cast<uint32_t>(width));
    PutBe32(header, static_cast<uint32_t>(height));
    // Bit depth 8, colour type 2 (RGB), then standard compression, standard filtering and no
    // interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

bool ReadGoldenPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    static const uint8_t magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(magic, magic + 8, file.begin())) return false;
    std::vector<uint8_t> z;
    width = height = 0;
    // A chunk takes 12 bytes besides its data: length, type and CRC.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t n = Be32(&file[at]);
        // The loop condition keeps this subtraction from going below zero, and comparing this way
        // avoids a sum that a huge n could overflow.
        if (n > file.size() - at - 12) return false;
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        const uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            if (n != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return false;
            width = static_cast<int>(Be32(data));
            height = static_cast<int>(Be32(data + 4));
            if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
        } else if (type == "IDAT") {
            // Image data may be split over several IDAT chunks; joined in file order they form one
            // zlib stream.
            z.insert(z.end(), data, data + n);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + n;
    }
    if (width == 0) return false;
    const size_t stride = 3 * static_cast<size_t>(width);
    std::vector<uint8_t> raw((stride + 1) * height);
    uLongf size = static_cast<uLongf>(raw.size());
    // The inflated size must be exactly one filter byte plus stride bytes for every row.
    if (uncompress(raw.data(), &size, z.data(), static_cast<uLong>(z.size())) != Z_OK || size != raw.size())
        return false;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    // The row above the first one counts as zeros.
    std::vector<uint8_t> prev(stride, 0), row(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        for (size_t i = 0; i < stride; ++i) {
            // Three bytes back is the same colour channel of the pixel to the left. It comes from
            // the decoded row, so bytes must be decoded left to right.
            const int a = i >= 3 ? row[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
            int p = 0;
            switch (filter) {
            case 0: break;
            case 1: p = a; break;
            case 2: p = b; break;
            case 3: p = (a + b) / 2; break;
            case 4: p = Paeth(a, b, c); break;
            default: return false;
            }
            // The sum wraps modulo 256: 250 + 10 gives 4.
            row[i] = static_cast<uint8_t>(in[i] + p);
        }
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(row[3 * x]) << 16 | static_cast<uint32_t>(row[3 * x + 1]) << 8 | row[3 * x + 2];
        prev.swap(row);
    }
    return true;
}

// When one frame is a prefix of the other, the shorter length is the answer: 3 against 5 equal
// pixels gives 3.
long FirstDifference(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual) {
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i)
        if ((expected[i] & 0xFFFFFFu) != (actual[i] & 0xFFFFFFu)) return static_cast<long>(i);
    return expected.size() == actual.size() ? -1 : static_cast<long>(std::min(expected.size(), actual.size()));
}

void ExpectGoldenFrame(const std::string& name, const std::vector<uint32_t>& pixels) {
    const std::string golden = (GOLDEN_DIR / (name + ".png")).string();
    // In update mode nothing is compared; only a failed write fails the test.
    if (std::getenv("KAVRO_UPDATE_GOLDEN")) {
        EXPECT_TRUE(WriteGoldenPng(golden, pixels, SCREEN_WIDTH, SCREEN_HEIGHT)) << golden;
        return;
    }
    std::vector<uint32_t> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadGoldenPng(golden, expected, w, h)) << "no golden frame " << golden;
    ASSERT_EQ(w, SCREEN_WIDTH) << golden;
    ASSERT_EQ(h, SCREEN_HEIGHT) << golden;
    const long first = FirstDifference(expected, pixels);
    if (first < 0) return;
    long count = 0;
    for (size_t i = 0; i < expected.size() && i < pixels.size(); ++i)
        count += (expected[i] & 0xFFFFFFu) != (pixels[i] & 0xFFFFFFu) ? 1 : 0;
    const char* dumpDir = std::getenv("KAVRO_DUMP_FRAMES");
    const fs::path dir = dumpDir ? fs::path(dumpDir) : fs::path(KAVRO_BINARY_DIR) / "golden-mismatch";
    std::error_code ec;
    // With an error code this call does not throw on a file system error, so the mismatch is still
    // reported below.
    fs::create_directories(dir, ec);
    const std::string exp = (dir / (name + ".expected.png")).string();
    const std::string act = (dir / (name + ".actual.png")).string();
    WriteGoldenPng(exp, expected, w, h);
    WriteGoldenPng(act, pixels, SCREEN_WIDTH, SCREEN_HEIGHT);
    // The index runs row by row: 3207 at width 640 is x 7, y 5.
    const long x = first % SCREEN_WIDTH, y = first / SCREEN_WIDTH;
    ADD_FAILURE() << "frame " << name << " differs from its golden frame in " << count << " pixels; first at (" << x
                  << ", " << y << "): expected " << Colour(expected[first]) << ", actual "
                  << Colour(static_cast<size_t>(first) < pixels.size() ? pixels[first] : 0) << "\n  expected: " << exp
                  << "\n  actual:   " << act;
}
