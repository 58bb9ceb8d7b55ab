#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GfxFixture.h"
#include "gfx/BmpFile.h"
#include "gfx/ColorBar.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"

namespace {

// The sixteen colours differ from one another, so a wrong index shows as a wrong colour. The last
// one is not black, so none is dropped as trailing black.
const std::vector<RGB> sixteen = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                  {10, 20, 30},  {40, 50, 60},  {70, 80, 90},  {1, 2, 3},
                                  {4, 5, 6},     {7, 8, 9},     {11, 12, 13},  {14, 15, 16},
                                  {17, 18, 19},  {20, 21, 22},  {23, 24, 25},  {26, 27, 28}};

uint32_t Pack(RGB c) { return PackRGB(c); }

}  // namespace

TEST(BmpFile, DecodesEveryDepthBothRowOrders) {
    // 5x3: odd width so every depth has row padding.
    auto index = [](int x, int y) { return uint32_t((x + 3 * y) % 16); };
    for (bool topDown : {false, true}) {
        for (int bits : {1, 4, 8, 24}) {
            SCOPED_TRACE("bits " + std::to_string(bits) + (topDown ? " top-down" : " bottom-up"));
            // A 1-bit file gets two entries, 24 bits none since its pixels carry the colour, the
            // others sixteen. index is at most 4 + 3 * 2 = 10, so the masks change it only for 1
            // bit, where 10 becomes 0.
            std::vector<RGB> table(sixteen.begin(), sixteen.begin() + (bits == 1 ? 2 : bits == 24 ? 0 : 16));
            auto pixel = [&](int x, int y) {
                return bits == 24 ? Pack(sixteen[index(x, y)]) : index(x, y) & (bits == 1 ? 1 : 15);
            };
            std::vector<uint8_t> f = MakeBmp(5, 3, bits, table, pixel, topDown);
            std::vector<uint32_t> out;
            ASSERT_TRUE(DecodeBmpStretched(f.data(), f.size(), 5, 3, out));
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    uint32_t i = index(x, y) & (bits == 1 ? 1 : 15);
                    EXPECT_EQ(out[y * 5 + x], Pack(sixteen[i])) << x << "," << y;
                }
        }
    }
}

TEST(BmpFile, StretchesToTheSlotSizeByNearestPixel) {
    std::vector<uint8_t> f = MakeBmp(2, 2, 24, {}, [](int x, int y) { return uint32_t(0x10 * (1 + x + 2 * y)); });
    std::vector<uint32_t> out;
    ASSERT_TRUE(DecodeBmpStretched(f.data(), f.size(), 4, 3, out));
    // Target row y reads source row y * 2 / 3 rounded down: 0, 0 and 1. Target column x reads x *
    // 2 / 4: 0, 0, 1 and 1.
    const uint32_t expected[3][4] = {{0x10, 0x10, 0x20, 0x20}, {0x10, 0x10, 0x20, 0x20}, {0x30, 0x30, 0x40, 0x40}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(out[y * 4 + x], expected[y][x]);
}

TEST(BmpFile, IndexBeyondTheTableReadsBlack) {
    std::vector<uint8_t> f = MakeBmp(2, 1, 8, {{9, 9, 9}}, [](int x, int) { return uint32_t(x * 200); });
    std::vector<uint32_t> out;
    ASSERT_TRUE(DecodeBmpStretched(f.data(), f.size(), 2, 1, out));
    EXPECT_EQ(out[0], 0x090909u);
    EXPECT_EQ(out[1], 0u);
}

TEST(BmpFile, EveryTruncationIsRefusedWithoutReadingOutside) {
    std::vector<uint8_t> full = MakeBmp(7, 5, 8, sixteen, [](int x, int y) { return uint32_t(x ^ y); });
    for (size_t n = 0; n < full.size(); ++n) {
        // A copy of exactly n bytes, so that a read past it is caught.
        std::vector<uint8_t> part(full.begin(), full.begin() + n);
        std::vector<uint32_t> out;
        EXPECT_FALSE(DecodeBmpStretched(part.data(), part.size(), 7, 5, out)) << n;
        // The result is not checked, since a cut behind the table can leave the colours readable;
        // the call is there to run on the short buffer.
        BmpPaletteColours(part.data(), part.size());
    }
}

TEST(BmpFile, MalformedHeadersAreRefused) {
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int bytes;
    };
    // A case spoils one field of a valid file. 0x80000000 as a signed height is the lowest 32-bit
    // value, which has no positive counterpart, so it cannot be negated like the negative heights
    // of top-down files.
    const Case cases[] = {
        {"compressed", 30, 1, 4},      {"16 bits", 28, 16, 2},         {"two planes", 26, 2, 2},
        {"zero width", 18, 0, 4},      {"zero height", 22, 0, 4},      {"huge width", 18, 0x7FFFFFFF, 4},
        {"huge height", 22, 0x80000000u, 4}, {"pixels past end", 10, 0xFFFFFF00u, 4},
        {"header past end", 14, 0x7FFFFFF0, 4}, {"not BM", 0, 'X', 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = MakeBmp(4, 4, 8, sixteen, [](int, int) { return 1u; });
        // BMP fields are little-endian: 0x7FFFFFFF at 18 is written as FF FF FF 7F.
        for (int i = 0; i < c.bytes; ++i) f[c.at + i] = uint8_t(c.value >> (8 * i));
        std::vector<uint32_t> out;
        EXPECT_FALSE(DecodeBmpStretched(f.data(), f.size(), 4, 4, out)) << c.what;
    }
}

TEST(BmpFile, PaletteColoursFollowTheHeader) {
    auto zero = [](int, int) { return 0u; };
    // Trailing pure black goes, black inside stays.
    std::vector<RGB> t = {{1, 1, 1}, {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}};
    std::vector<uint8_t> f = MakeBmp(2, 2, 8, t, zero);
    std::vector<RGB> c = BmpPaletteColours(f.data(), f.size());
    // Five entries lose the two trailing blacks. Entry 1 stays, as dropping it would shift the
    // numbers of later colours.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2].r, 2);
    // Colours-used 0 means 2^bits.
    f = MakeBmp(2, 2, 4, sixteen, zero, false, 40, 0);
    EXPECT_EQ(BmpPaletteColours(f.data(), f.size()).size(), 16u);
    // Colours-used counts even when it is less than the table.
    f = MakeBmp(2, 2, 8, sixteen, zero, false, 40, 5);
    EXPECT_EQ(BmpPaletteColours(f.data(), f.size()).size(), 5u);
    // 24 bits, a longer header, a table past the end: no colours.
    f = MakeBmp(2, 2, 24, {}, zero);
    EXPECT_TRUE(BmpPaletteColours(f.data(), f.size()).empty());
    f = MakeBmp(2, 2, 8, sixteen, zero, false, 108);
    EXPECT_TRUE(BmpPaletteColours(f.data(), f.size()).empty());
    std::vector<uint32_t> out;
    EXPECT_TRUE(DecodeBmpStretched(f.data(), f.size(), 2, 2, out));  // but the picture loads
    // 100000 entries of four bytes run far past the end of this small file, and the answer is no
    // colours rather than the sixteen that are there.
    f = MakeBmp(2, 2, 8, sixteen, zero, false, 40, 100000);
    EXPECT_TRUE(BmpPaletteColours(f.data(), f.size()).empty());
}

TEST(ColorBar, DitherCellsRunFromBlackToMagenta) {
    // Cell column n has 12 * n of its 144 pixels lit: none for 0, 72 for 6, all for 12. The
    // dissolve phases are these columns.
    for (int n = 0; n <= 12; ++n) {
        int magenta = 0;
        for (int y = 12; y < 24; ++y)
            for (int x = 12 * n; x < 12 * n + 12; ++x) magenta += ColorBarMagenta(x, y);
        EXPECT_EQ(magenta, 12 * n) << "column " << n;
    }
    // The lit pixels of a level stay lit at every higher level.
    for (int n = 1; n <= 12; ++n)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if (ColorBarMagenta(12 * (n - 1) + x, 12 + y)) {
                    // Comparing neighbours is enough: what is lit at level 3 is lit at 4, then at
                    // 5, and so on to 12. A dissolve whose phase rises therefore adds pixels and
                    // takes none away.
                    EXPECT_TRUE(ColorBarMagenta(12 * n + x, 12 + y));
                }
    const std::vector<uint8_t>& f = ColorBarBitmapFile();
    std::vector<uint32_t> out;
    ASSERT_TRUE(DecodeBmpStretched(f.data(), f.size(), COLORBAR_WIDTH, COLORBAR_HEIGHT, out));
    for (int y = 0; y < COLORBAR_HEIGHT; ++y)
        for (int x = 0; x < COLORBAR_WIDTH; ++x)
            ASSERT_EQ(out[y * COLORBAR_WIDTH + x], ColorBarMagenta(x, y) ? 0xFF00FFu : 0u);
    std::vector<RGB> c = BmpPaletteColours(f.data(), f.size());
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(Pack(c[1]), 0xFF00FFu);
}

// ---- Loading a set ---------------------------------------------------------

namespace {

// An 8-bit bitmap whose table holds count distinct non-black colours.
std::vector<uint8_t> ColourfulBmp(int count, int salt) {
    // The red value 1 + i tells the colours of one file apart, and salt tells files apart. Blue 7
    // keeps them off black, so none is trimmed from the end.
    std::vector<RGB> t;
    for (int i = 0; i < count; ++i) t.push_back(RGB{uint8_t(1 + i), uint8_t(salt), uint8_t(7)});
    return MakeBmp(16, 16, 8, t, [count](int x, int y) { return uint32_t((x + 16 * y) % count); });
}

}  // namespace

TEST_F(GfxTest, PaletteTakesTwoHundredSixteenColoursButNotOneMore) {
    // The colour bar adds its two colours (black, magenta) after the set's.
    Make(false);
    WriteFile(TempPath("a.bmp"), ColourfulBmp(200, 1));
    WriteFile(TempPath("b.bmp"), ColourfulBmp(14, 2));
    // The first file takes entries 0 to 199, the second 200 to 213 and the bar 214 and 215, which
    // makes 216. A fifteenth colour in the second file makes 217, and the load must fail.
    LoadSet({{TempPath("a.bmp"), {16, 16}}, {TempPath("b.bmp"), {16, 16}}});
    const RGB* p = g->Palette();
    EXPECT_EQ(Pack(p[0]), 0x010107u);
    EXPECT_EQ(Pack(p[199]), 0xC80107u);
    EXPECT_EQ(Pack(p[200]), 0x010207u);
    EXPECT_EQ(Pack(p[214]), 0u);
    EXPECT_EQ(Pack(p[215]), 0xFF00FFu);
    EXPECT_EQ(Pack(p[216]), 0u);
    EXPECT_EQ(Pack(p[224]), 0x343434u);
    EXPECT_EQ(Pack(p[236]), 0xFFFFFFu);
    EXPECT_EQ(Pack(p[237]), 0x002099u);
    EXPECT_EQ(Pack(p[238]), 0x363636u);
    EXPECT_EQ(Pack(p[255]), 0u);
    EXPECT_TRUE(messages.empty());

    WriteFile(TempPath("b.bmp"), ColourfulBmp(15, 2));
    BitmapSet set;
    set.entries[0] = {TempPath("a.bmp"), 16, 16};
    set.entries[1] = {TempPath("b.bmp"), 16, 16};
    set.count = 2;
    EXPECT_EQ(g->LoadBitmapSet(&set), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "DDLoadPalette Failed");
}

TEST_F(GfxTest, StartUpSetInFullScreenHoldsPaletteEntries) {
    Make(false);
    // Table: 0 black (kept: not trailing), 1 red, 2 green, 3 blue.
    std::vector<RGB> t = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    WriteFile(TempPath("k.bmp"), MakeBmp(64, 32, 8, t, [](int x, int) { return uint32_t(x % 4); }));
    WriteFile(TempPath("f.bmp"), MakeFontBmp());  // 24 bits: no colours
    WriteFile(TempPath("r.bmp"), MakeBmp(32, 32, 4, {{9, 9, 9}, {0, 0, 0}}, [](int, int) { return 0u; }));
    // The pixels use index 1, a black dropped from the end of the table. They must still come out
    // black, so they map to the first black in the palette, entry 0 from k.bmp.
    WriteFile(TempPath("m.bmp"), MakeBmp(16, 16, 1, {{200, 0, 0}, {0, 0, 0}}, [](int, int) { return 1u; }));
    LoadSet({{TempPath("k.bmp"), {64, 32}}, {TempPath("f.bmp"), {256, 96}}, {TempPath("r.bmp"), {32, 32}},
             {TempPath("m.bmp"), {16, 16}}});
    // Palette: k's 4, r's 1, m's 1, the bar's black and magenta.
    const RGB* p = g->Palette();
    EXPECT_EQ(Pack(p[3]), 0x0000FFu);
    EXPECT_EQ(Pack(p[4]), 0x090909u);
    EXPECT_EQ(Pack(p[5]), 0xC80000u);
    EXPECT_EQ(Pack(p[7]), 0xFF00FFu);
    EXPECT_EQ(g->Slot(0).surface.pixels[1], 1u);
    EXPECT_EQ(g->Slot(0).surface.pixels[3], 3u);
    EXPECT_EQ(g->Slot(3).surface.pixels[0], 0u);  // black is entry 0, the first black
    EXPECT_EQ(g->Slot(0).surface.colourKey, 0u);
    EXPECT_EQ(g->Slot(COLORBAR_SLOT).name, "IDB_COLORBAR");
    EXPECT_EQ(g->Slot(COLORBAR_SLOT).surface.colourKey, 7u);
    EXPECT_EQ(g->Slot(0).cells16Across, 4);
    EXPECT_EQ(g->Slot(0).cells32Down, 1);
    EXPECT_EQ(g->Slot(1).cells16Across, 16);
    EXPECT_EQ(g->Slot(1).cells16Down, 6);
    EXPECT_EQ(g->Slot(COLORBAR_SLOT).cells16Across, 9);
    EXPECT_EQ(g->Work().colourKey, 0u);

    EXPECT_TRUE(g->SelectBitmap(3));
    // Slot 5 holds no picture, and 16 and -1 are no slots. A refused choice leaves SourceSlot at
    // 3.
    EXPECT_FALSE(g->SelectBitmap(5));
    EXPECT_FALSE(g->SelectBitmap(16));
    EXPECT_FALSE(g->SelectBitmap(-1));
    EXPECT_EQ(g->SourceSlot, 3);

    // Reloading without a set keeps the slots.
    g->Slot(0).surface.pixels[1] = 99;
    EXPECT_EQ(g->LoadBitmapSet(nullptr), 1);
    EXPECT_EQ(g->Slot(0).surface.pixels[1], 1u);
    EXPECT_EQ(g->SourceSlot, 0);
    EXPECT_EQ(g->Slot(COLORBAR_SLOT).name, "IDB_COLORBAR");
    EXPECT_TRUE(g->Slot(5).name.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(GfxTest, WindowModeSlotsHoldColoursAndKeysOnBlack) {
    Make(true);
    WriteFile(TempPath("k.bmp"), MakeBmp(16, 16, 4, {{0, 0, 0}, {1, 2, 3}}, [](int x, int) { return uint32_t(x & 1); }));
    LoadSet({{TempPath("k.bmp"), {32, 16}}});  // stretched to twice the width
    // Sixteen columns fill 32, so target x reads source x / 2: 2 and 3 read column 1, the coloured
    // one, and 4 reads column 2, which is black.
    EXPECT_EQ(Px(g->Slot(0).surface, 2, 0), 0x010203u);
    EXPECT_EQ(Px(g->Slot(0).surface, 3, 0), 0x010203u);
    EXPECT_EQ(Px(g->Slot(0).surface, 4, 0), 0u);
    EXPECT_EQ(g->Slot(0).surface.colourKey, 0u);
    EXPECT_EQ(g->Slot(1).name, "IDB_COLORBAR");  // the slot after the set
    EXPECT_EQ(g->Slot(1).surface.colourKey, 0xFF00FFu);
    EXPECT_EQ(g->ColorBarSlot(), 1);
}

TEST_F(GfxTest, MissingOrBrokenPictureFailsWithLoadImage) {
    Make(true);
    std::vector<uint8_t> f = MakeBmp(16, 16, 8, {{1, 1, 1}}, [](int, int) { return 0u; });
    f.resize(f.size() - 1);
    WriteFile(TempPath("short.bmp"), f);
    for (std::string path : {TempPath("none.bmp"), TempPath("short.bmp"), dir.string()}) {
        messages.clear();
        BitmapSet set;
        set.entries[0] = {path, 16, 16};
        set.count = 1;
        EXPECT_EQ(g->LoadBitmapSet(&set), 0) << path;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "LoadImage Failed\n" + path);  // the picture is named on the next line
    }
    // A slot of no size cannot get a surface.
    messages.clear();
    BitmapSet set;
    set.entries[0] = {TempPath("none.bmp"), 0, 16};
    set.count = 1;
    EXPECT_EQ(g->LoadBitmapSet(&set), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "CreateSurface Failed!");
}

TEST_F(GfxTest, FullSetLeavesNoSlotForTheColourBar) {
    Make(true);
    WriteFile(TempPath("k.bmp"), MakeBmp(16, 16, 24, {}, [](int, int) { return 5u; }));
    BitmapSet set;
    for (int i = 0; i < BITMAP_SLOTS; ++i) set.entries[i] = {TempPath("k.bmp"), 16, 16};
    set.count = 99;  // more than there are entries: only the sixteen count
    ASSERT_EQ(g->LoadBitmapSet(&set), 1);
    EXPECT_EQ(g->ColorBarSlot(), -1);
    EXPECT_EQ(g->Slot(15).name, TempPath("k.bmp"));
    g->SelectBitmap(0);
    // Slot 0 has a surface, so -1 here comes from the missing colour bar, which BlitDissolve needs
    // for its dither cells.
    EXPECT_EQ(g->BlitDissolve(0, 0, 0, 0, 16, 16, 6), -1);
}

TEST_F(GfxTest, ColourBarByNameIsTheBuiltInBitmap) {
    Make(true);
    LoadSet({{"IDB_COLORBAR", {COLORBAR_WIDTH, COLORBAR_HEIGHT}}});
    // x 155 is the last column of dither cell 12, which is fully magenta, and x 0 lies in cell 0,
    // which is fully black.
    EXPECT_EQ(Px(g->Slot(0).surface, 155, 20), 0xFF00FFu);
    EXPECT_EQ(Px(g->Slot(0).surface, 0, 20), 0u);
    EXPECT_EQ(g->Slot(0).surface.colourKey, 0xFF00FFu);
}

TEST_F(GfxTest, FullScreenKeyIsTheFirstBlackEntry) {
    Make(false);
    // Red first: black lands in entry 1 (not trailing), and black pixels with it.
    std::vector<RGB> t = {{255, 0, 0}, {0, 0, 0}, {0, 0, 250}};
    // The entries are red 0, black 1, blue 2, then the bar's black 3 and magenta 4. Two entries
    // are black, and the key must be the first, 1.
    WriteFile(TempPath("k.bmp"), MakeBmp(4, 1, 8, t, [](int x, int) { return uint32_t(x % 3); }));
    LoadSet({{TempPath("k.bmp"), {4, 1}}});
    EXPECT_EQ(g->BlackValue(), 1u);
    EXPECT_EQ(g->Slot(0).surface.colourKey, 1u);
    EXPECT_EQ(g->Slot(0).surface.pixels[1], 1u);
    EXPECT_EQ(g->Slot(0).surface.pixels[2], 2u);
    EXPECT_EQ(g->MagentaValue(), 4u);  // after the bar's black in 3
    EXPECT_EQ(g->Slot(1).surface.colourKey, 4u);
    g->SetWorkSurfaceKey(0);
    EXPECT_EQ(g->Work().colourKey, 1u);
    // Keyed blits leave the black pixels out.
    FillAll(g->Back(), 9);
    // Value 0 is a real colour here. The key is an entry number, so a plain test for zero would
    // drop the red pixels and keep the black one.
    g->BlitRect(0, 0, 0, 0, 4, 1, 1);
    EXPECT_EQ(Px(g->Back(), 0, 0), 0u);  // entry 0 (red) copied
    EXPECT_EQ(Px(g->Back(), 1, 0), 9u);  // black left out
    EXPECT_EQ(Px(g->Back(), 2, 0), 2u);
}

namespace {

// A plain reader of the BMP layout, written from the file format: what a
// header promises, and the pixels and palette colours it gives.
uint32_t Le(const std::vector<uint8_t>& f, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | f[at + static_cast<size_t>(i)];
    return v;
}

struct ModelBmp {
    bool readable = false;  // a picture whose every promised byte lies in the file
    int64_t width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    uint64_t tableOffset = 0, pixelOffset = 0, stride = 0, tableEntries = 0;
};

ModelBmp ModelHeader(const std::vector<uint8_t>& f) {
    ModelBmp m;
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return m;
    uint64_t headerSize = Le(f, 14, 4);
    m.width = static_cast<int32_t>(Le(f, 18, 4));
    int64_t h = static_cast<int32_t>(Le(f, 22, 4));
    m.topDown = h < 0;
    m.height = h < 0 ? -h : h;
    m.bits = static_cast<int>(Le(f, 28, 2));
    uint32_t used = Le(f, 46, 4);
    if (Le(f, 26, 2) != 1 || Le(f, 30, 4) != 0) return m;
    if (m.bits != 1 && m.bits != 4 && m.bits != 8 && m.bits != 24 && m.bits != 32) return m;
    if (m.width <= 0 || m.width > 32768 || m.height <= 0 || m.height > 32768) return m;
    if (headerSize < 40 || 14 + headerSize > f.size()) return m;
    m.tableOffset = 14 + headerSize;
    m.pixelOffset = Le(f, 10, 4);
    m.stride = (static_cast<uint64_t>(m.width) * static_cast<uint64_t>(m.bits) + 31) / 32 * 4;  // rows padded to 4 bytes
    if (m.bits <= 8) {
        uint64_t full = uint64_t(1) << m.bits;
        uint64_t count = used == 0 || used > full ? full : used;
        m.tableEntries = std::min<uint64_t>(count, (f.size() - m.tableOffset) / 4);
    }
    m.readable = m.pixelOffset >= m.tableOffset && m.pixelOffset <= f.size() &&
                 m.stride * static_cast<uint64_t>(m.height) <= f.size() - m.pixelOffset;
    return m;
}

// Pixel (x, y) of the picture counted from the top, as 0xRRGGBB; an index
// beyond the table reads black.
uint32_t ModelPixel(const std::vector<uint8_t>& f, const ModelBmp& m, int64_t x, int64_t y) {
    int64_t fileRow = m.topDown ? y : m.height - 1 - y;
    uint64_t row = m.pixelOffset + m.stride * static_cast<uint64_t>(fileRow);
    auto colour = [&](uint64_t at) { return (uint32_t(f[at + 2]) << 16) | (uint32_t(f[at + 1]) << 8) | f[at]; };
    if (m.bits >= 24) return colour(row + static_cast<uint64_t>(x) * static_cast<uint64_t>(m.bits / 8));
    uint64_t bitPos = static_cast<uint64_t>(x) * static_cast<uint64_t>(m.bits);
    unsigned index = (f[row + bitPos / 8] >> (8 - m.bits - bitPos % 8)) & ((1u << m.bits) - 1);
    return index < m.tableEntries ? colour(m.tableOffset + 4 * uint64_t(index)) : 0;
}

// The palette colours: a 40-byte header of at most 8 bits, its table as the
// header counts it, when the file holds it; trailing pure black dropped.
std::vector<RGB> ModelPalette(const std::vector<uint8_t>& f) {
    std::vector<RGB> c;
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || Le(f, 14, 4) != 40) return c;
    uint32_t bits = Le(f, 28, 2);
    if (bits == 0 || bits > 8) return c;
    uint64_t count = Le(f, 46, 4);
    if (count == 0) count = uint64_t(1) << bits;
    if (54 + 4 * count > f.size()) return c;
    for (uint64_t i = 0; i < count; ++i) c.push_back(RGB{f[56 + 4 * i], f[55 + 4 * i], f[54 + 4 * i]});
    while (!c.empty() && c.back().r == 0 && c.back().g == 0 && c.back().b == 0) c.pop_back();
    return c;
}

}  // namespace

TEST(BmpFile, MutatedHeadersNeverReadOutside) {
    // Random bytes written over the headers and the table of valid files of
    // every depth (odd width: every row is padded). A file whose header
    // promises only bytes it holds decodes to what the plain reader finds;
    // any other is refused. The sanitizers catch a read outside the copy.
    uint32_t seed = 12345;
    // The high bits of the generator: its low bits repeat with short periods.
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    int decoded = 0, refused = 0, paletted = 0;
    for (int bits : {1, 4, 8, 24}) {
        std::vector<RGB> table;
        for (unsigned i = 0; bits != 24 && i < (1u << bits); ++i) table.push_back(RGB{uint8_t(i), uint8_t(2 * i), uint8_t(i | 1)});
        std::vector<uint8_t> base =
            MakeBmp(9, 7, bits, table, [bits](int x, int y) { return bits == 24 ? uint32_t(0x10203 * (x + 9 * y)) : uint32_t(x + y); });
        for (int round = 0; round < 3000; ++round) {
            std::vector<uint8_t> f = base;
            int changes = round == 0 ? 0 : 1 + next() % 3;
            for (int i = 0; i < changes; ++i) {
                size_t at = next() % std::min<size_t>(f.size(), 14 + 40 + 64);
                f[at] = uint8_t(next() >> 16);
            }
            if (next() % 2) f.erase(f.end() - static_cast<long>(next() % 8), f.end());
            const int w = 1 + int(next() % 40), h = 1 + int(next() % 40);
            SCOPED_TRACE("bits " + std::to_string(bits) + " round " + std::to_string(round));
            const ModelBmp m = ModelHeader(f);
            std::vector<uint32_t> out;
            const bool ok = DecodeBmpStretched(f.data(), f.size(), w, h, out);
            ASSERT_EQ(ok, m.readable);
            if (ok) {
                ++decoded;
                ASSERT_EQ(out.size(), size_t(w) * size_t(h));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(out[size_t(y) * w + x], ModelPixel(f, m, x * m.width / w, y * m.height / h))
                            << x << "," << y;
            } else {
                ++refused;
            }
            const std::vector<RGB> colours = BmpPaletteColours(f.data(), f.size());
            const std::vector<RGB> expected = ModelPalette(f);
            ASSERT_EQ(colours.size(), expected.size());
            for (size_t i = 0; i < colours.size(); ++i) {
                ASSERT_EQ(colours[i].r, expected[i].r) << i;
                ASSERT_EQ(colours[i].g, expected[i].g) << i;
                ASSERT_EQ(colours[i].b, expected[i].b) << i;
            }
            paletted += !colours.empty();
        }
    }
    // The mutations leave both kinds of file, and palettes, often enough to matter.
    EXPECT_GT(decoded, 500) << decoded;
    EXPECT_GT(refused, 1000) << refused;
    EXPECT_GT(paletted, 1000) << paletted;
}
