#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/ChangedCells.h"
#include "gfx/FrameScale.h"

// Every part of the scaled picture, with and without a palette, at whole
// factors 1-3, equals nearest-neighbour sampling pixel by pixel; nothing
// outside the rectangle is written.
TEST(ScaleFrame, EveryRectangleEqualsNearestNeighbourSampling) {
    std::vector<uint32_t> src(SCREEN_WIDTH * SCREEN_HEIGHT);
    // The top byte stays zero in the source, so the 0xFF there in the output can only have come
    // from the scaler.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = uint32_t(i * 0x010203) & 0xFFFFFF;
    struct Case {
        int k, x0, y0, x1, y1;
    };
    const Case cases[] = {
        {1, 0, 0, 640, 480}, {1, 13, 7, 14, 8},    {2, 0, 0, 1280, 960}, {2, 3, 5, 1001, 77},
        {2, 1279, 959, 1280, 960}, {3, 4, 2, 17, 11}, {3, -1, -1, 10, 10}, {2, 1270, 950, 1400, 1000},
    };
    for (const Case& c : cases) {
        for (bool indexed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "k " << c.k << " rect " << c.x0 << "," << c.y0 << "-"
                                              << c.x1 << "," << c.y1 << (indexed ? " indexed" : ""));
            const int w = SCREEN_WIDTH * c.k + 2, h = SCREEN_HEIGHT * c.k + 2;  // a border of 1
            std::vector<uint32_t> out(size_t(w) * h, 0x5A5A5A5Au);
            // dst is where the rectangle's top-left goes, even when that lies
            // before the picture (the clipped part is not written).
            uint32_t* origin = out.data() + w + 1;
            // The pointer may lie before the picture: with x0 = y0 = -1 it is origin - w - 1,
            // which is out.data(), still inside the buffer thanks to the border.
            ScaleFrame(src.data(), indexed ? palette : nullptr, c.k, c.x0, c.y0, c.x1, c.y1,
                       origin + ptrdiff_t(c.y0) * w + c.x0, w);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int px = x - 1, py = y - 1;
                    // The same clipping the scaler must do: at k = 2 the rectangle
                    // 1270,950-1400,1000 may touch only columns 1270-1279 and rows 950-959.
                    bool inside = px >= std::max(c.x0, 0) && px < std::min(c.x1, SCREEN_WIDTH * c.k) &&
                                  py >= std::max(c.y0, 0) && py < std::min(c.y1, SCREEN_HEIGHT * c.k);
                    uint32_t want = 0x5A5A5A5Au;
                    if (inside) {
                        // Integer division repeats a source pixel k times: at k = 3, output
                        // columns 9, 10 and 11 read source column 3.
                        uint32_t v = src[size_t(py / c.k) * SCREEN_WIDTH + px / c.k];
                        want = 0xFF000000u | (indexed ? palette[v & 0xFF] : v);
                    }
                    ASSERT_EQ(out[size_t(y) * w + x], want) << x << "," << y;
                }
        }
    }
    // 1920x1080 holds the 640x480 picture 3 times across but 2 times down, so the smaller number
    // counts; 600x400 does not hold it once and still gets 1.
    EXPECT_EQ(FrameScaleFactor(1920, 1080), 2);
    EXPECT_EQ(FrameScaleFactor(2560, 1440), 3);
    EXPECT_EQ(FrameScaleFactor(600, 400), 1);
}

// Rectangles mark every cell they touch; removing marks only cells covered
// completely; the rectangles given back cover exactly the marked cells.
TEST(ChangedCells, MarksUnmarksAndGivesBackExactlyTheMarkedCells) {
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        ChangedCells cells;
        std::vector<bool> model(ChangedCells::COLS * ChangedCells::ROWS, false);
        for (int i = 0; i < 12; ++i) {
            int x = int(rng() % 700) - 30, y = int(rng() % 540) - 30;
            int w = int(rng() % 200), h = int(rng() % 150);
            bool add = rng() % 3 != 0;
            if (add) {
                cells.Add(x, y, w, h);
            } else {
                cells.Remove(x, y, w, h);
            }
            for (int r = 0; r < ChangedCells::ROWS; ++r)
                for (int c = 0; c < ChangedCells::COLS; ++c) {
                    int cx0 = c * 8, cy0 = r * 4, cx1 = cx0 + 8, cy1 = cy0 + 4;
                    // The size tests are needed: x = 3 with w = 0 would otherwise pass 3 < 8 and 3
                    // > 0 and count as touching the first column.
                    bool touches = w > 0 && h > 0 && x < cx1 && x + w > cx0 && y < cy1 && y + h > cy0;
                    bool covers = x <= cx0 && x + w >= cx1 && y <= cy0 && y + h >= cy1;
                    if (add && touches) model[r * ChangedCells::COLS + c] = true;
                    if (!add && covers) model[r * ChangedCells::COLS + c] = false;
                }
        }
        // Counts instead of flags, so that two overlapping rectangles show up as 2.
        std::vector<int> covered(model.size(), 0);
        cells.ForEachRect([&](int x, int y, int w, int h) {
            ASSERT_EQ(x % 8, 0);
            ASSERT_EQ(y % 4, 0);
            for (int r = y / 4; r < (y + h) / 4; ++r)
                for (int c = x / 8; c < (x + w) / 8; ++c) ++covered[r * ChangedCells::COLS + c];
        });
        int count = 0;
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(covered[i], model[i] ? 1 : 0) << "cell " << i << " round " << round;
            ASSERT_EQ(cells.Has(int(i % ChangedCells::COLS) * 8 + 3, int(i / ChangedCells::COLS) * 4 + 1), bool(model[i]));
            count += model[i];
        }
        EXPECT_EQ(cells.Count(), count);
    }
}

// A window or screen of any size: the largest whole factor, centred, the
// odd pixel of a bar going right or down; an area smaller than the picture
// shows about its middle.
TEST(PlaceFrame, ScreenSizesGiveTheirFactorAndBars) {
    struct Case {
        int w, h, k, x, y;
    } cases[] = {
        {640, 480, 1, 0, 0},       {800, 600, 1, 80, 60},     {1279, 959, 1, 319, 239},
        {1280, 960, 2, 0, 0},      {1920, 1080, 2, 320, 60},  {1921, 1081, 2, 320, 60},
        {1280, 1400, 2, 0, 220},   {2560, 1440, 3, 320, 0},   {3840, 2160, 4, 640, 120},
        {7680, 4320, 9, 960, 0},   {600, 400, 1, -20, -40},
    };
    for (const Case& c : cases) {
        FramePlacement p = PlaceFrame(c.w, c.h);
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(p.scale, c.k);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.width, 640 * c.k);
        EXPECT_EQ(p.height, 480 * c.k);
        if (p.x >= 0) {
            EXPECT_GE(c.w - p.x - p.width, p.x);  // the right bar is never the smaller
        }
    }
}

// The window size that opens: the largest of 1x-4x whose client area, menu
// bar and frame fit the work area.
TEST(FittingWindowScale, WorkAreasGiveTheLargestSizeThatFits) {
    struct Case {
        int workW, workH, frameW, frameH, bar, k;
    } cases[] = {
        {1920, 1040, 0, 30, 25, 2},  // a 1080p screen with a panel
        {1920, 1015, 0, 30, 25, 2},  // exactly fits
        {1920, 1014, 0, 30, 25, 1},  // one pixel short
        {1280, 1024, 10, 40, 25, 1},
        {1366, 768, 0, 0, 0, 1},
        {2560, 1400, 4, 30, 25, 2},
        {2560, 1495, 4, 30, 25, 3},
        {3840, 2120, 4, 30, 25, 4},
        {7680, 4320, 0, 0, 0, 4},  // never beyond 4x
        {600, 400, 0, 0, 0, 1},
        {0, 0, 0, 0, 0, 1},
        {2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 1},  // no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittingWindowScale(c.workW, c.workH, c.frameW, c.frameH, c.bar), c.k)
            << c.workW << "x" << c.workH << " frame " << c.frameW << "x" << c.frameH << " bar " << c.bar;
}
