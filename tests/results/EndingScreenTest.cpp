#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "race/ScreenFades.h"
#include "screens/Ending.h"
#include "tests/results/ScreenFixture.h"

namespace {

constexpr int PROBE = 250;  // a palette entry set to grey 200: its red is twice the fade level
constexpr RGB GREY{200, 200, 200};

class EndingFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        savedMode = SettingsWord.load();
        SetModeField(MODE_MUSIC_SHIFT, 3, MUSIC_NONE);  // T1 16000, T2 1000, no delay
    }
    void TearDown() override {
        SettingsWord = savedMode;
        ScreenFixture::TearDown();
    }
    void UseFullScreen() {
        MakeWindow(false);
        window->graphics.SetPaletteEntries(PROBE, 1, &GREY);
    }
    bool PaletteRestored() const {
        const RGB& c = window->graphics.Palette()[PROBE];
        return c.r == GREY.r && c.g == GREY.g && c.b == GREY.b && paletteSaved == 0;
    }
    uint32_t savedMode = 0;
};

}  // namespace

TEST_F(EndingFixture, TheRollFadesOutAtTheMarkAndEndsAfterTheLastLine) {
    UseFullScreen();
    // Every palette change and frame, with its time and the probe's level.
    struct Event {
        uint32_t t;
        int level;
    };
    std::vector<Event> events;
    display.onFrame = [&](const uint32_t*) {
        events.push_back({clock.Now(), window->graphics.Palette()[PROBE].r / 2});
    };
    const uint32_t t0 = clock.Now();
    ShowEnding();
    const uint32_t tEnd = clock.Now();
    display.onFrame = nullptr;

    // The roll starts black (FadePalette(0)); nothing before it is black:
    // the scene's own fade ends at level 1.
    size_t roll = 0;
    while (roll < events.size() && events[roll].level != 0) ++roll;
    ASSERT_LT(roll, events.size());
    const uint32_t tC = events[roll].t;
    EXPECT_GE(tC - t0, 16000u + 1000u) << "the scene to T1, then T2 without a song position";
    EXPECT_LE(tC - t0, 16000u + 1000u + 50u);

    // Fade-in over 3200 ms, then full brightness until the "!" mark is read
    // (340 + 28 * 90 - pos < 464 at one pixel per 24 ms: 57528 ms).
    size_t full = roll;
    while (full < events.size() && events[full].level != 100) ++full;
    ASSERT_LT(full, events.size());
    EXPECT_NEAR(double(events[full].t - tC), 3200.0, 40.0);
    size_t drop = full;
    while (drop < events.size() && events[drop].level == 100) ++drop;
    ASSERT_LT(drop, events.size());
    const uint32_t markMs = 2397 * 24;
    EXPECT_GE(events[drop].t - tC, markMs + 32) << "a level below 100 comes 32 ms after the mark";
    EXPECT_LE(events[drop].t - tC, markMs + 100);
    for (size_t i = full; i < drop; ++i) ASSERT_EQ(events[i].level, 100);

    // "*" at 340 + 28 * 97 - pos < 464 (62232 ms), then 1000 ms of black.
    const uint32_t endMs = 2593 * 24;
    EXPECT_GE(tEnd - tC, endMs + 1000);
    EXPECT_LE(tEnd - tC, endMs + 1000 + 60);
    EXPECT_TRUE(PaletteRestored());
    EXPECT_EQ(window->graphics.Work().colourKey, window->graphics.BlackValue());
}

TEST_F(EndingFixture, EscapeInEveryPhaseReturnsWithThePaletteRestored) {
    struct Case {
        bool windowed;
        uint32_t at;  // ms after the start
        const char* phase;
    };
    const Case cases[] = {
        {false, 700, "opening pause"},          {false, 8000, "congratulation scene"},
        {false, 16500, "waiting for the song"}, {false, 18000, "roll, fading in"},
        {false, 76000, "roll, fading out"},     {true, 8000, "congratulation scene"},
        {true, 16500, "waiting for the song"},  {true, 30000, "roll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phase) + (c.windowed ? ", window" : ", full screen"));
        if (c.windowed) {
            MakeWindow(true);
        } else {
            UseFullScreen();
        }
        const uint32_t t0 = clock.Now();
        bool pressed = false;
        clock.onWait = [&](uint32_t now) {
            if (!pressed && now - t0 >= c.at) {
                pressed = true;
                window->flags.EscapeRequested = true;
            }
        };
        ShowEnding();
        clock.onWait = nullptr;
        const uint32_t back = clock.Now() - t0;
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(window->flags.EscapeRequested.load());
        // The opening pause does not look at Escape: the scene's first frame does.
        const uint32_t seen = c.at < 1400 ? 1400 : c.at;
        EXPECT_GE(back, seen + 300);
        EXPECT_LE(back, seen + 400);
        EXPECT_EQ(paletteSaved, 0);
        if (!c.windowed) {
            EXPECT_TRUE(PaletteRestored());
        }
        EXPECT_EQ(window->graphics.Work().colourKey, window->graphics.BlackValue())
            << "the work surface's key is black again";
    }
}
