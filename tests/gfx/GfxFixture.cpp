/*
 * Builds the files and the graphics layer that the drawing tests run on. MakeBmp lays out a BMP
 * byte by byte from a pixel callback, WriteFile stores it, usually under a TempPath in the test's
 * own directory, and LoadSet hands such paths to the layer. SetUp installs the clock and the
 * message sink, Make then creates the layer, and only after that can LoadSet run.
 */
#include "GfxFixture.h"

#include <cstdio>
#include <unistd.h>

namespace {

void Le32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

}  // namespace

std::vector<uint8_t> MakeBmp(int width, int height, int bits, const std::vector<RGB>& table,
                             const std::function<uint32_t(int, int)>& pixel, bool topDown,
                             int headerSize, int coloursUsed) {
    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, so (72 + 31) / 32 =
    // 3 words or 12 bytes.
    size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    size_t tableOffset = 14 + size_t(headerSize);
    size_t pixelOffset = tableOffset + 4 * table.size();
    // The zero fill matters, since the 1-bit and 4-bit cases below only OR their bits in.
    std::vector<uint8_t> f(pixelOffset + stride * height, 0);
    f[0] = 'B';
    f[1] = 'M';
    Le32(f, 2, uint32_t(f.size()));
    Le32(f, 10, uint32_t(pixelOffset));
    Le32(f, 14, uint32_t(headerSize));
    Le32(f, 18, uint32_t(width));
    Le32(f, 22, uint32_t(topDown ? -height : height));
    f[26] = 1;
    f[28] = uint8_t(bits);
    Le32(f, 46, uint32_t(coloursUsed < 0 ? int(table.size()) : coloursUsed));
    for (size_t i = 0; i < table.size(); ++i) {
        f[tableOffset + 4 * i] = table[i].b;
        f[tableOffset + 4 * i + 1] = table[i].g;
        f[tableOffset + 4 * i + 2] = table[i].r;
    }
    for (int y = 0; y < height; ++y) {
        // BMP rows run bottom-up unless the height is negative, so y = 0 goes last in the usual
        // case.
        uint8_t* row = f.data() + pixelOffset + stride * (topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixel(x, y);
            switch (bits) {
            case 1: row[x / 8] |= uint8_t((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = uint8_t(v); break;
            default:
                row[3 * x] = uint8_t(v);
                row[3 * x + 1] = uint8_t(v >> 8);
                row[3 * x + 2] = uint8_t(v >> 16);
            }
        }
    }
    return f;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> MakeFontBmp() {
    // For example x = 37, y = 20 falls in cell 1 * 16 + 2 = 18, at its pixel (5, 4).
    return MakeBmp(256, 96, 24, {}, [](int x, int y) { return FontPixel((y / 16) * 16 + x / 16, x % 16, y % 16); });
}

void GfxTest::SetUp() {
    SetTickSource(&clock);
    SetMessageSink([this](int, const char* text) { messages.emplace_back(text); });
    dir = std::filesystem::temp_directory_path() /
          ("kavro-gfx-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    flags.EndRequested = false;
    flags.Active = true;
}

void GfxTest::TearDown() {
    // The layer goes first, while the display, the clock and the sink it ran with are still in
    // place.
    g.reset();
    SetMessageSink(nullptr);
    SetTickSource(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void GfxTest::Make(bool windowed) {
    flags.Windowed = windowed;
    // A second call builds the new layer before the assignment destroys the old one.
    g = std::make_unique<Graphics>(flags, &display);
    ASSERT_EQ(g->CreateSurfaces(), 1);
}

std::string GfxTest::TempPath(const std::string& name) { return (dir / name).string(); }

void GfxTest::LoadSet(const std::vector<std::pair<std::string, std::pair<int, int>>>& entries) {
    BitmapSet set;
    for (const auto& e : entries) {
        set.entries[set.count].path = e.first;
        set.entries[set.count].width = e.second.first;
        set.entries[set.count].height = e.second.second;
        ++set.count;
    }
    // A failed assertion only leaves this helper; the calling test runs on.
    ASSERT_EQ(g->LoadBitmapSet(&set), 1) << (messages.empty() ? "" : messages.back());
}

uint32_t Px(const Surface& s, int x, int y) { return s.pixels[size_t(y) * s.width + x]; }
