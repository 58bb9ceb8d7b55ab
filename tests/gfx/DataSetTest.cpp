// The game's own bitmaps, as the data build leaves them: they load in both
// display modes and leave room in the palette.
#include <gtest/gtest.h>

#include <filesystem>

#include "GfxFixture.h"
#include "gfx/BmpFile.h"

namespace {

const char* const startUpSet[4] = {"kavro.bmp", "font1.bmp", "road5.bmp", "medal_d.bmp"};

}  // namespace

TEST_F(GfxTest, GameBitmapsLoadInBothModes) {
    std::filesystem::path data = std::filesystem::path(KAVRO_BINARY_DIR) / "data";
    if (!std::filesystem::exists(data / "kavro.bmp")) GTEST_SKIP() << "no data set built";
    for (bool windowed : {true, false}) {
        Make(windowed);
        BitmapSet set;
        for (int i = 0; i < 4; ++i) {
            std::string path = (data / startUpSet[i]).string();
            std::vector<uint8_t> f;
            ASSERT_TRUE(ReadWholeFile(path, f)) << path;
            BmpInfo info;
            ASSERT_TRUE(ParseBmp(f.data(), f.size(), info)) << path;
            set.entries[i] = {path, info.width, info.height};
        }
        set.count = 4;
        ASSERT_EQ(g->LoadBitmapSet(&set), 1) << (messages.empty() ? "" : messages.back());
        EXPECT_EQ(g->Slot(1).width, 256);
        EXPECT_EQ(g->Slot(1).height, 96);
        EXPECT_EQ(g->Slot(COLORBAR_SLOT).name, COLORBAR_NAME);
        EXPECT_NE(g->BlackValue(), g->MagentaValue());
        // Cleared screens are black: palette entry 0 is the first colour.
        const RGB& first = g->Palette()[0];
        EXPECT_EQ(first.r + first.g + first.b, 0);
    }
}
