// The four bitmaps as the graphics layer reads them: sizes and format, the
// shared palette budget, the car's 24 frames, the font, the background's
// vertical seam, and opaque art under every tile code a course uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "DataSetFixture.h"
#include "course/CourseModel.h"
#include "gfx/BmpFile.h"
#include "gfx/Palette.h"

namespace {

struct Picture {
    std::vector<uint8_t> file;
    BmpInfo info;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, top row first
    bool ok = false;
    uint32_t At(int x, int y) const { return rgb[size_t(y) * info.width + x]; }
};

Picture Read(const char* name) {
    Picture p;
    if (!ReadWholeFile(DataSet::DataDir() + "/" + name, p.file)) return p;
    if (!ParseBmp(p.file.data(), p.file.size(), p.info)) return p;
    p.ok = DecodeBmpStretched(p.file.data(), p.file.size(), p.info.width, p.info.height, p.rgb);
    return p;
}

// Share of the opaque pixels of car frame a that frame b shows in the same
// colour after turning a counter-clockwise by quarter turns.
double FrameMatch(const Picture& sheet, int a, int b, int quarters) {
    int ax = (a % 8) * 32, ay = (a / 8) * 32, bx = (b % 8) * 32, by = (b / 8) * 32;
    int opaque = 0, same = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t c = sheet.At(ax + x, ay + y);
            if (c == 0) continue;
            // Centred coordinates; a counter-clockwise quarter turn on the
            // screen takes (u, v) to (v, -u).
            double u = x + 0.5 - 16, v = y + 0.5 - 16;
            for (int q = 0; q < quarters; ++q) {
                double t = u;
                u = v;
                v = -t;
            }
            int tx = int(std::floor(u + 16)), ty = int(std::floor(v + 16));
            ++opaque;
            if (tx >= 0 && ty >= 0 && tx < 32 && ty < 32 && sheet.At(bx + tx, by + ty) == c) ++same;
        }
    return opaque ? double(same) / opaque : 0;
}

}  // namespace

TEST(DataSetPictures, FourEightBitBitmapsWithinThePaletteBudget) {
    const char* names[4] = {"kavro.bmp", "font1.bmp", "road5.bmp", "medal_d.bmp"};
    const int sizes[4][2] = {{256, 400}, {256, 96}, {640, 480}, {128, 128}};
    std::vector<Picture> pics;
    std::vector<const std::vector<uint8_t>*> files;
    for (int i = 0; i < 4; ++i) {
        pics.push_back(Read(names[i]));
        const Picture& p = pics.back();
        ASSERT_TRUE(p.ok) << names[i];
        EXPECT_EQ(p.info.headerSize, 40) << names[i];
        EXPECT_EQ(p.info.bitsPerPixel, 8) << names[i];
        EXPECT_EQ(p.info.width, sizes[i][0]) << names[i];
        EXPECT_EQ(p.info.height, sizes[i][1]) << names[i];
    }
    for (const Picture& p : pics) files.push_back(&p.file);
    RGB palette[256];
    ASSERT_TRUE(BuildPalette(files, palette));
    // The first colour of the first bitmap is black, so a cleared full
    // screen is black.
    EXPECT_EQ(PackRGB(palette[0]), 0u);
    size_t total = 0;
    for (const Picture& p : pics) total += BmpPaletteColours(p.file.data(), p.file.size()).size();
    EXPECT_LE(total, 216u);
    std::printf("palette entries used: %zu of 216\n", total);
}

TEST(DataSetPictures, CarFramesTurnCounterClockwise) {
    Picture sheet = Read("kavro.bmp");
    ASSERT_TRUE(sheet.ok);
    for (int k = 0; k < 24; ++k) {
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) opaque += sheet.At((k % 8) * 32 + x, (k / 8) * 32 + y) != 0;
        EXPECT_GT(opaque, 250) << "frame " << k;
    }
    // Frame 6 faces left, 12 down and 18 right: frame 0 turned by one, two
    // and three quarters counter-clockwise. A clockwise turn matches worse.
    EXPECT_GT(FrameMatch(sheet, 0, 6, 1), 0.6);
    EXPECT_GT(FrameMatch(sheet, 0, 12, 2), 0.6);
    EXPECT_GT(FrameMatch(sheet, 0, 18, 3), 0.6);
    EXPECT_GT(FrameMatch(sheet, 0, 6, 1), FrameMatch(sheet, 0, 6, 3) + 0.1);
}

TEST(DataSetPictures, FontHasBothBanksInDifferentColours) {
    Picture font = Read("font1.bmp");
    ASSERT_TRUE(font.ok);
    for (int cell = 0; cell < 96; ++cell) {
        int ink = 0;
        std::set<uint32_t> colours;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint32_t c = font.At((cell % 16) * 16 + x, (cell / 16) * 16 + y);
                ink += c != 0;
                colours.insert(c);
            }
        EXPECT_GT(ink, 10) << "cell " << cell;
    }
    // "0" in the normal and in the highlight bank.
    EXPECT_NE(font.At(2, 2), font.At(2, 48 + 2));
}

TEST(DataSetPictures, BackgroundWrapsWithoutASeam) {
    Picture road = Read("road5.bmp");
    ASSERT_TRUE(road.ok);
    auto rowDiff = [&](int a, int b) {
        double d = 0;
        for (int x = 0; x < 640; ++x) {
            uint32_t p = road.At(x, a), q = road.At(x, b);
            for (int s = 0; s < 24; s += 8) d += std::abs(int((p >> s) & 255) - int((q >> s) & 255));
        }
        return d / 640;
    };
    // The stripes of the kerbs and the mown grass change every 16 and 24
    // rows, so compare the wrap with the rows where all of them change too.
    double worst = 0;
    for (int y = 47; y + 1 < 480; y += 48) worst = std::max(worst, rowDiff(y, y + 1));
    EXPECT_LE(rowDiff(479, 0), worst * 1.25);
}

TEST(DataSetPictures, EveryTileACourseUsesIsDrawnOpaque) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    Picture sheet = Read("kavro.bmp");
    ASSERT_TRUE(sheet.ok);
    std::set<int> used;
    for (int c = 0; c < CourseTable.courseCount; ++c) {
        const Course& course = CourseTable.courses[c];
        for (int i = 0; i < course.width * course.height; ++i) used.insert(course.tiles[i]);
    }
    for (int code : used) {
        ASSERT_GE(code, 96);
        ASSERT_LT(code, 256);
        int black = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) black += sheet.At((code % 16) * 16 + x, (code / 16) * 16 + y) == 0;
        EXPECT_EQ(black, 0) << "tile " << code;
    }
    EXPECT_GT(used.size(), 40u);
}
