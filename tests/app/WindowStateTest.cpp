// The game window's minimise and restore: a restore after a minimise in
// window mode has the next Present load the bitmaps again (the surfaces may
// have been lost), and nothing else does.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/GameWindow.h"
#include "tests/racedisplay/DisplayFixture.h"

namespace {

struct Restore {
    racedisplay::RecordingDisplay display;
    std::unique_ptr<GameWindow> w;
    std::string dir;
    std::vector<uint32_t> loaded;
    explicit Restore(bool windowed) {
        GraphicsAlive = 1;
        dir = (std::filesystem::temp_directory_path() / ("kavro-restore-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir);
        std::vector<uint8_t> px(32 * 16);
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(1 + i % 3);
        racedisplay::WriteFile(dir + "/pic.bmp", racedisplay::MakeBmp8(32, 16, px, {{0, 0, 0}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}}));
        w = std::make_unique<GameWindow>(&display, nullptr, windowed);
        display.keep = false;
        EXPECT_EQ(w->graphics.CreateSurfaces(), 1);
        BitmapSet set;
        set.entries[0] = BitmapSetEntry{dir + "/pic.bmp", 32, 16};
        set.count = 1;
        EXPECT_EQ(w->graphics.LoadBitmapSet(&set), 1);
        loaded = w->graphics.Slot(0).surface.pixels;
    }
    ~Restore() {
        w->graphics.ReleaseSurfaces();
        w.reset();
        GraphicsAlive = 0;
        std::filesystem::remove_all(dir);
    }
    // The picture is lost (as a lost surface would be), then a frame is presented.
    bool ComesBack() {
        std::fill(w->graphics.Slot(0).surface.pixels.begin(), w->graphics.Slot(0).surface.pixels.end(), 0u);
        w->graphics.Present();
        return w->graphics.Slot(0).surface.pixels == loaded;
    }
};

}  // namespace

TEST(WindowState, ARestoreAfterAMinimiseReloadsTheBitmapsAtTheNextFrame) {
    SetTickSource(nullptr);
    TestClock clock(100);
    SetTickSource(&clock);
    {
        Restore r(true);
        ASSERT_FALSE(r.loaded.empty());
        r.w->OnMinimised();
        EXPECT_TRUE(r.w->WasMinimised);
        r.w->OnRestored();
        EXPECT_FALSE(r.w->WasMinimised);
        EXPECT_TRUE(r.ComesBack());
        EXPECT_FALSE(r.ComesBack()) << "one reload per restore";
        r.w->OnRestored();  // a restore without a minimise
        EXPECT_FALSE(r.ComesBack());
    }
    {
        Restore r(false);  // full screen: a minimise is not noted
        r.w->OnMinimised();
        EXPECT_FALSE(r.w->WasMinimised);
        r.w->OnRestored();
        EXPECT_FALSE(r.ComesBack());
    }
    SetTickSource(nullptr);
}
