#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Messages.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "base/WindowFlags.h"

TEST(Tick, ReachedAcrossTheWrap) {
    EXPECT_TRUE(TickReached(5, 5));
    EXPECT_TRUE(TickReached(6, 5));
    EXPECT_FALSE(TickReached(4, 5));
    EXPECT_TRUE(TickReached(3, 0xFFFFFFF0u));   // wrapped past the deadline
    EXPECT_FALSE(TickReached(0xFFFFFFF0u, 3));  // deadline lies beyond the wrap
}

TEST(Tick, TestClockJumpsToDeadlines) {
    TestClock clock(0xFFFFFFFEu);
    SetTickSource(&clock);
    WaitForTick(0xFFFFFFFEu + 10u);
    EXPECT_EQ(GetTickCount(), 8u);
    SetTickSource(nullptr);
}

TEST(WindowFlags, WaitEndsTheGameThreadWhenAsked) {
    TestClock clock(100);
    SetTickSource(&clock);
    WindowFlags flags;
    flags.WaitUntilTick(150);
    EXPECT_EQ(GetTickCount(), 150u);
    flags.EndRequested = true;
    EXPECT_THROW(flags.WaitUntilTick(200), GameThreadExit);
    SetTickSource(nullptr);
}

TEST(Settings, FieldsReplaceOnlyTheirBits) {
    Mode = 0x30041;
    SetModeField(MODE_KEYS_SHIFT, 3, KEYS_REV2);
    EXPECT_EQ(Mode.load(), 0x30049u);
    EXPECT_EQ(KeyConfig(), KEYS_REV2);
    EXPECT_EQ(MusicType(), MUSIC_GS);
    EXPECT_EQ(CarTune(), TUNE_SEMI_DR);
    EXPECT_EQ(WindowMode(), 1);
    Mode = MODE_DEFAULT;
}

TEST(Messages, SinkSeesIdAndText) {
    std::vector<std::pair<int, std::string>> seen;
    SetMessageSink([&](int id, const char* text) { seen.emplace_back(id, text); });
    ShowStringMessage(IDS_MASK_BAD);
    ShowMessage("LoadImage Failed");
    SetMessageSink(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 16008);
    EXPECT_EQ(seen[0].second, "以下のファイルが異常です。\n'kavro.msk'\n");
    EXPECT_EQ(seen[1].first, 0);
    EXPECT_EQ(LoadStringResource(12345), nullptr);
}
