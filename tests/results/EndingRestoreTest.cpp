// The window-mode staff roll across a minimise and restore: the restore
// reloads the bitmaps, and the roll's wipe pattern must survive it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppLifecycle.h"
#include "app/GameWindow.h"
#include "base/Settings.h"
#include "screens/Ending.h"
#include "tests/results/ScreenFixture.h"

namespace {

struct FrameSummary {
    uint32_t at = 0;  // ms after the ending started
    uint64_t hash = 0;
    int magenta = 0;  // pixels of RGB (255, 0, 255)
};

class EndingRestore : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        savedMode = SettingsWord.load();
        SetModeField(MODE_MUSIC_SHIFT, 3, MUSIC_NONE);
        savedInstallDir = installDir;
    }
    void TearDown() override {
        installDir = savedInstallDir;
        SettingsWord = savedMode;
        ScreenFixture::TearDown();
    }
    // The game's own bitmaps, as the start-up loads them.
    bool LoadGameBitmaps() {
        installDir = KAVRO_BINARY_DIR;
        BitmapSet set = StartupBitmapSet();
        return window->graphics.LoadBitmapSet(&set) == 1;
    }
    // The frames of one ending from FROM ms on; Escape ends it at UNTIL ms.
    // restoreAt (0: never) minimises and restores the window just after the
    // frame at that time.
    static constexpr uint32_t FROM = 29000, UNTIL = 36000;
    std::vector<FrameSummary> RunEnding(uint32_t restoreAt) {
        std::vector<FrameSummary> frames;
        const uint32_t t0 = clock.Now();
        bool restored = false;
        display.onFrame = [&](const uint32_t* px) {
            FrameSummary f;
            f.at = clock.Now() - t0;
            if (f.at >= UNTIL) window->flags.EscapeRequested = true;
            if (f.at < FROM || f.at >= UNTIL) return;
            f.hash = 1469598103934665603ull;
            for (size_t i = 0; i < size_t(SCREEN_WIDTH) * SCREEN_HEIGHT; ++i) {
                f.hash = (f.hash ^ (px[i] & 0xFFFFFFu)) * 1099511628211ull;
                if ((px[i] & 0xFFFFFFu) == 0xFF00FFu) ++f.magenta;
            }
            frames.push_back(f);
            if (restoreAt != 0 && !restored && f.at >= restoreAt) {
                restored = true;
                // What the window thread does as the window is minimised and
                // brought back: focus lost, minimised, restored, focus back.
                window->SetActive(false);
                window->OnMinimised();
                window->OnRestored();
                window->SetActive(true);
            }
        };
        ShowEnding();
        display.onFrame = nullptr;
        return frames;
    }
    uint32_t savedMode = 0;
    std::string savedInstallDir;
};

}  // namespace

TEST_F(EndingRestore, MinimiseAndRestoreDuringTheWindowModeRollKeepsThePicture) {
    if (!std::filesystem::exists(std::filesystem::path(KAVRO_BINARY_DIR) / "data" / "kavro.bmp"))
        GTEST_SKIP() << "no data set built";
    ASSERT_TRUE(LoadGameBitmaps());
    const std::vector<FrameSummary> plain = RunEnding(0);
    // The roll starts at 17000 ms (T1 16000 + T2 1000 without a song) and is
    // fully faded in 3200 ms later; 30000 ms is well inside it, and the
    // frames from FROM to UNTIL are all at full brightness.
    constexpr uint32_t RESTORE_AT = 30000;
    ASSERT_TRUE(LoadGameBitmaps());
    const std::vector<FrameSummary> restored = RunEnding(RESTORE_AT);
    ASSERT_EQ(restored.size(), plain.size());
    size_t checked = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(restored[i].at, plain[i].at) << "frame " << i;
        if (plain[i].at < RESTORE_AT) continue;
        ++checked;
        ASSERT_EQ(restored[i].hash, plain[i].hash)
            << "frame " << i << " at " << plain[i].at << " ms: " << restored[i].magenta
            << " magenta pixels against " << plain[i].magenta << " without the restore";
    }
    EXPECT_GT(checked, 100u);
    // At full brightness the wipe pattern leaves no magenta at all.
    for (const FrameSummary& f : plain) ASSERT_EQ(f.magenta, 0) << f.at;
    EXPECT_EQ(window->graphics.Work().colourKey, window->graphics.BlackValue());
}
