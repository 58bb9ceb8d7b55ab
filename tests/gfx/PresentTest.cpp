#include <gtest/gtest.h>

#include "GfxFixture.h"
#include "gfx/PngWriter.h"
#include "gfx/Surface.h"

TEST_F(GfxTest, WindowPresentSwapsShowsAndTakesThirteenMilliseconds) {
    Make(true);
    FillAll(g->Back(), 0x123456);
    uint32_t start = GetTickCount();
    ASSERT_EQ(g->Present(), 1);
    ASSERT_EQ(display.FrameCount(), 1u);
    EXPECT_EQ(display.LastFrame()[0], 0x123456u);
    EXPECT_EQ(Px(g->Front(), 0, 0), 0x123456u);  // front holds the last frame
    EXPECT_EQ(GetTickCount() - start, 13u);
    clock.Advance(20);  // a slow frame waits no more
    uint32_t t = GetTickCount();
    // The 13 ms run from this call, not from the previous frame, so the 20 ms already gone shorten
    // nothing.
    g->Present();
    EXPECT_EQ(GetTickCount() - t, 13u);
    EXPECT_EQ(display.RefreshCount(), 0u);
}

TEST_F(GfxTest, FullScreenPresentAppliesThePaletteAndWaitsForTheRefresh) {
    Make(false);
    g->Palette()[7] = RGB{1, 2, 3};
    g->FillRect(Rect{0, 0, 639, 479}, 7);
    // Rect corners are inclusive: 0,0,0,0 is the one pixel at the top left, which shows entry 236
    // while its neighbour keeps entry 7.
    g->FillRect(Rect{0, 0, 0, 0}, 236);
    clock.Set(1000);  // refreshes at 1000, 1017, 1034, 1050, ...
    ASSERT_EQ(g->Present(), 1);
    std::vector<uint32_t> f = display.LastFrame();
    ASSERT_EQ(f.size(), size_t(SCREEN_WIDTH * SCREEN_HEIGHT));
    EXPECT_EQ(f[1], 0x010203u);
    EXPECT_EQ(f[0], 0xFFFFFFu);
    EXPECT_EQ(Px(g->Front(), 1, 0), 7u);  // the surface keeps entries
    // 1000 is itself a refresh time, and the wait goes on to the next one: 1000 + 1000 / 60 =
    // 1016.7, rounded up to 1017.
    EXPECT_EQ(GetTickCount(), 1017u);
    g->Present();
    EXPECT_EQ(GetTickCount(), 1034u);
    g->Present();
    EXPECT_EQ(GetTickCount(), 1050u);
    EXPECT_EQ(display.RefreshCount(), 3u);

    // A palette change shows at once, without a present.
    RGB grey{9, 9, 9};
    g->SetPaletteEntries(7, 1, &grey);
    // Three presents and the palette change make four frames, and the clock stands still because
    // the change does not wait.
    EXPECT_EQ(display.FrameCount(), 4u);
    EXPECT_EQ(display.LastFrame()[1], 0x090909u);
    EXPECT_EQ(GetTickCount(), 1050u);
}

// Full screen hands the frame over as soon as it is drawn and waits for the
// refresh afterwards, as the window does with its 13 ms: the refresh then
// paces the next frame, not the one just drawn.
TEST_F(GfxTest, FullScreenPresentHandsTheFrameOverBeforeItsRefreshWait) {
    Make(false);
    std::vector<std::pair<uint32_t, size_t>> handed;  // tick and refreshes waited, per frame
    display.onFrame = [&](const uint32_t*) { handed.emplace_back(GetTickCount(), display.RefreshCount()); };
    clock.Set(1003);  // refreshes at 1017, 1034, ...
    for (int i = 0; i < 2; ++i) {
        g->FillRect(Rect{0, 0, 0, 0}, 230 + i);
        ASSERT_EQ(g->Present(), 1);
    }
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], std::make_pair(1003u, size_t(0)));
    EXPECT_EQ(handed[1], std::make_pair(1017u, size_t(1)));
    EXPECT_EQ(GetTickCount(), 1034u);
}

TEST_F(GfxTest, InactivePresentShowsBlackAndNothingElse) {
    Make(true);
    FillAll(g->Back(), 0x777777);
    flags.Active = false;
    EXPECT_EQ(g->Present(), 0);
    EXPECT_EQ(display.FrameCount(), 0u);
    EXPECT_TRUE(display.LastWasBlack());
    flags.Active = true;
    EXPECT_EQ(g->Present(), 1);
    EXPECT_EQ(display.LastFrame()[0], 0x777777u);
    EXPECT_FALSE(display.LastWasBlack());
}

// A screen loop left running in the background: every present still takes
// a whole frame (13 ms in a window, one refresh at 60 Hz in full screen) and
// black reaches the display once, however many frames pass.
TEST_F(GfxTest, InactivePresentsKeepTheFramePaceAndHandBlackOverOnce) {
    struct Case {
        bool windowed;
        size_t presentsPerSecond;  // 1000 / 13 rounded up; 60 refreshes
    };
    for (const Case& c : {Case{true, 77}, Case{false, 60}}) {
        SCOPED_TRACE(c.windowed ? "window" : "full screen");
        display.Clear();
        clock.Set(1000);
        Make(c.windowed);
        FillAll(g->Back(), 0x445566);
        flags.Active = false;
        size_t presents = 0;
        // 77 window presents take 1001 ms and pass 2000, while 76 stop at 1988; in full screen the
        // 60th refresh falls on 2000 exactly.
        while (GetTickCount() < 2000) {
            EXPECT_EQ(g->Present(), 0);
            ++presents;
            ASSERT_LT(presents, 1000u) << "present returned without waiting";
        }
        EXPECT_EQ(presents, c.presentsPerSecond);
        EXPECT_EQ(display.BlackCount(), 1u);
        EXPECT_EQ(display.FrameCount(), 0u);
        // Back in front, the frame shows; the next deactivation is black again.
        flags.Active = true;
        EXPECT_EQ(g->Present(), 1);
        EXPECT_EQ(display.FrameCount(), 1u);
        // In full screen the fill goes through the palette, which this test leaves alone, and
        // comes out as 0.
        EXPECT_EQ(display.LastFrame()[0], c.windowed ? 0x445566u : 0u);
        flags.Active = false;
        g->Present();
        g->Present();
        EXPECT_EQ(display.BlackCount(), 2u);
        EXPECT_TRUE(display.LastWasBlack());
        flags.Active = true;
    }
}

// Ending while inactive: the wait itself sees the end.
TEST_F(GfxTest, InactivePresentEndsTheGameThreadDuringItsWait) {
    Make(true);
    flags.Active = false;
    struct EndingClock : TickSource {
        WindowFlags* flags;
        uint32_t now = 5000;
        uint32_t Now() override { return now; }
        // Raises the end request inside the wait, then jumps to the requested time, so now records
        // the last deadline asked for.
        void WaitUntil(uint32_t deadline) override {
            flags->EndRequested = true;
            now = deadline;
        }
    } ending;
    ending.flags = &flags;
    SetTickSource(&ending);
    EXPECT_THROW(g->Present(), GameThreadExit);
    // Holds only if the wait is cut into steps shorter than a frame, with the flag looked at in
    // between.
    EXPECT_LT(ending.now, 5000u + WINDOW_FRAME_MS);
    // ending is a local, so the fixture's clock goes back in before it is destroyed and before
    // TearDown.
    SetTickSource(&clock);
}

TEST_F(GfxTest, PresentEndsTheGameThreadWhenAsked) {
    Make(true);
    flags.EndRequested = true;
    EXPECT_THROW(g->Present(), GameThreadExit);
    flags.Active = false;
    // The end request wins over the inactive state, which alone would return 0.
    EXPECT_THROW(g->Present(), GameThreadExit);
    EXPECT_EQ(display.FrameCount(), 0u);
}

TEST_F(GfxTest, RequestedRestoreReloadsTheSlotsAtTheNextPresent) {
    Make(true);
    WriteFile(TempPath("k.bmp"), MakeBmp(16, 16, 24, {}, [](int, int) { return 0x0A0B0Cu; }));
    LoadSet({{TempPath("k.bmp"), {16, 16}}});
    g->Slot(0).surface.pixels[0] = 1;
    g->RequestRestoreSurfaces();
    g->Present();
    EXPECT_EQ(g->Slot(0).surface.pixels[0], 0x0A0B0Cu);
    g->Slot(0).surface.pixels[0] = 1;
    EXPECT_EQ(g->RestoreSurfaces(), 1);
    EXPECT_EQ(g->Slot(0).surface.pixels[0], 0x0A0B0Cu);
    EXPECT_EQ(display.FrameCount(), 2u);
}

TEST_F(GfxTest, HeadlessDisplayKeepsTheLastFrames) {
    Make(true);
    for (uint32_t i = 1; i <= 6; ++i) {
        FillAll(g->Back(), i);
        g->Present();
    }
    EXPECT_EQ(display.FrameCount(), 6u);
    ASSERT_EQ(display.KeptCount(), 4u);
    // The display was made to keep 4 frames, so 1 and 2 of the six are gone and index 0 is the
    // oldest left, 3.
    EXPECT_EQ(display.Frame(0)[0], 3u);
    EXPECT_EQ(display.LastFrame()[0], 6u);
    EXPECT_TRUE(display.Frame(4).empty());
}

TEST_F(GfxTest, HeadlessRefreshReturnsAtOnceWhenTheEndIsAsked) {
    HeadlessDisplay d(0);
    d.endFlag = &flags.EndRequested;
    flags.EndRequested = true;
    uint32_t t = GetTickCount();
    d.WaitForRefresh();
    EXPECT_EQ(GetTickCount(), t);
}

namespace {

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

uint32_t Crc(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

}  // namespace

TEST(PngWriter, StoredBlocksRoundTrip) {
    // Wide enough that the image data needs several stored blocks.
    const int w = 300, h = 80;
    std::vector<uint32_t> px(w * h);
    for (int i = 0; i < w * h; ++i) px[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    std::vector<uint8_t> png = EncodePng(px.data(), w, h);
    ASSERT_GT(png.size(), 8u);
    ASSERT_EQ(png[1], 'P');
    size_t at = 8;
    std::vector<uint8_t> idat;
    std::vector<std::string> types;
    // 12 bytes is the smallest chunk: length, type and CRC of 4 bytes each, with no data.
    while (at + 12 <= png.size()) {
        uint32_t len = Be32(&png[at]);
        std::string type(png.begin() + at + 4, png.begin() + at + 8);
        types.push_back(type);
        ASSERT_LE(at + 12 + len, png.size());
        EXPECT_EQ(Crc(&png[at + 4], len + 4), Be32(&png[at + 8 + len])) << type;
        if (type == "IHDR") {
            EXPECT_EQ(Be32(&png[at + 8]), uint32_t(w));
            EXPECT_EQ(Be32(&png[at + 12]), uint32_t(h));
        }
        if (type == "IDAT") idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + len);
        at += 12 + len;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Unpack the stored blocks.
    std::vector<uint8_t> raw;
    // The stream opens with a two-byte zlib header; each stored block then has 5 bytes before its
    // data: a flag byte, the length and its complement.
    size_t p = 2;
    bool last = false;
    while (!last) {
        ASSERT_LT(p + 5, idat.size());
        last = idat[p] & 1;
        EXPECT_EQ(idat[p] & 6, 0);
        uint16_t len = uint16_t(idat[p + 1] | (idat[p + 2] << 8));
        uint16_t nlen = uint16_t(idat[p + 3] | (idat[p + 4] << 8));
        EXPECT_EQ(uint16_t(~len), nlen);
        raw.insert(raw.end(), idat.begin() + p + 5, idat.begin() + p + 5 + len);
        p += 5 + len;
    }
    // Adler-32 of the unpacked bytes, stored big-endian right after the last block.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    EXPECT_EQ(Be32(&idat[p]), (b << 16) | a);
    // Each row is one filter byte and 3 bytes per pixel: 80 * 901 = 72080, more than the 65535 one
    // stored block can hold.
    ASSERT_EQ(raw.size(), size_t(h * (1 + 3 * w)));
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(raw[y * (1 + 3 * w)], 0);
        for (int x = 0; x < w; ++x) {
            const uint8_t* q = &raw[y * (1 + 3 * w) + 1 + 3 * x];
            ASSERT_EQ((uint32_t(q[0]) << 16) | (q[1] << 8) | q[2], px[y * w + x]);
        }
    }
}

// The window showed black while inactive: the first frame after it is handed
// over whole, however little of it changed since the last shown frame.
TEST_F(GfxTest, FirstPresentAfterBlackRepaintsTheWholeWindow) {
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "window" : "full screen");
        display.Clear();
        Make(windowed);
        g->ClearBackBuffer();
        g->FillRect(Rect{0, 0, 639, 479}, 230);
        ASSERT_EQ(g->Present(), 1);
        g->ClearBackBuffer();
        g->FillRect(Rect{0, 0, 639, 479}, 230);
        g->FillRect(Rect{100, 100, 103, 103}, 236);
        ASSERT_EQ(g->Present(), 1);
        ASSERT_FALSE(display.LastChanged().All());  // a small change is handed over as such
        flags.Active = false;
        EXPECT_EQ(g->Present(), 0);
        EXPECT_TRUE(display.LastWasBlack());
        flags.Active = true;
        for (bool same : {true, false}) {
            // The same picture again, or one that differs in a few pixels.
            g->ClearBackBuffer();
            g->FillRect(Rect{0, 0, 639, 479}, 230);
            g->FillRect(Rect{100, 100, 103, 103}, 236);
            if (!same) g->FillRect(Rect{200, 200, 201, 201}, 236);
            ASSERT_EQ(g->Present(), 1);
            if (same) {
                EXPECT_TRUE(display.LastChanged().All()) << "after black, the whole frame";
                EXPECT_FALSE(display.LastWasBlack());
            } else {
                EXPECT_FALSE(display.LastChanged().All()) << "once shown, changes only";
            }
            std::vector<uint32_t> f = display.LastFrame();
            ASSERT_EQ(f.size(), size_t(SCREEN_WIDTH * SCREEN_HEIGHT));
            EXPECT_EQ(f[0], 0x6868FFu);
            EXPECT_EQ(f[101 * SCREEN_WIDTH + 101], 0xFFFFFFu);
        }
    }
}
