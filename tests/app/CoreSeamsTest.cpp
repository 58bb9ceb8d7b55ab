/*
 * Checks the base services without a window or a game thread: tick comparison and waiting, the
 * packed settings word, and the message and translation hooks. The tick source, message sink,
 * translator and settings word outlive a test, so one that replaces them puts them back before it
 * returns. The clocks and hooks use the test's locals, which are gone after that.
 */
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
    // The unsigned distance from 0xFFFFFFF0 to 3 is 19, a short step forward, so the deadline has
    // passed.
    EXPECT_TRUE(TickReached(3, 0xFFFFFFF0u));   // wrapped past the deadline
    EXPECT_FALSE(TickReached(0xFFFFFFF0u, 3));  // deadline lies beyond the wrap
}

TEST(Tick, TestClockJumpsToDeadlines) {
    TestClock clock(0xFFFFFFFEu);
    SetTickSource(&clock);
    // The sum wraps to 8; a plain less-than comparison would take that deadline as already past
    // and not move the clock.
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
    SettingsWord = 0x30041;
    // Keys take bits 2 and 3, so 0x41 becomes 0x49; music below them, tune from bit 6 and window
    // bit 16 stay.
    SetModeField(MODE_KEYS_SHIFT, 3, KEYS_REV2);
    EXPECT_EQ(SettingsWord.load(), 0x30049u);
    EXPECT_EQ(KeyConfig(), KEYS_REV2);
    EXPECT_EQ(MusicType(), MUSIC_GS);
    EXPECT_EQ(CarTune(), TUNE_SEMI_DR);
    EXPECT_EQ(WindowMode(), 1);
    SettingsWord = MODE_DEFAULT;
}

TEST(Messages, SinkSeesIdAndText) {
    std::vector<std::pair<int, std::string>> seen;
    SetMessageSink([&](int id, const char* text) { seen.emplace_back(id, text); });
    ShowStringMessage(IDS_MASK_BAD);
    ShowMessage("LoadImage Failed");
    // Dropped before the ASSERT, which returns on failure and would leave a sink that refers to a
    // dead vector.
    SetMessageSink(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 16008);
    EXPECT_EQ(seen[0].second, "以下のファイルが異常です。\n'kavro.msk'\n");
    EXPECT_EQ(seen[1].first, 0);
    EXPECT_EQ(LoadStringResource(12345), nullptr);
}

// The translator sees the fixed text with its context, never the detail; the
// places of a translation are filled by number, in the translation's order.
TEST(Messages, TranslatorGetsTheFixedTextAndPlacesFollowTheTranslation) {
    std::vector<std::string> asked;
    SetMessageTranslator([&](const char* context, const char* text) {
        asked.push_back(std::string(context) + "|" + text);
        const std::string t = text;
        if (t == "%1 of %2") return std::string("%2 no %1");
        if (t == "bad") return std::string("BAD");
        return t;
    });
    std::vector<std::string> seen;
    SetMessageSink([&](int, const char* text) { seen.push_back(text); });
    ShowMessage("bad", "file\nround 2");
    ShowStringMessage(IDS_MASK_BAD, "round 1");
    ShowMessage("");
    SetMessageSink(nullptr);
    // The detail starts on its own line: "BAD" gets a newline added, the resource text already
    // ends in one.
    EXPECT_EQ(seen, (std::vector<std::string>{"BAD\nfile\nround 2", std::string(LoadStringResource(IDS_MASK_BAD)) + "round 1", ""}));
    // The empty message reaches the sink but not the translator.
    EXPECT_EQ(asked, (std::vector<std::string>{"Messages|bad", std::string("Messages|") + LoadStringResource(IDS_MASK_BAD)}));

    struct Case {
        const char* text;
        std::initializer_list<std::string> args;
        const char* expect;
    } cases[] = {
        {"%1 of %2", {"a", "b"}, "b no a"},          // the translation's order
        {"%1 and %1", {"x"}, "x and x"},
        {"100%% at %1", {"50%1"}, "100% at 50%1"},   // an argument's own % stays
        {"%1 %2 %3", {"only"}, "only %2 %3"},        // places without an argument stay
        {"%0 %a %", {"z"}, "%0 %a %"},
    };
    // The translator is still installed here; it rewrites the first case and returns the others
    // unchanged.
    for (const Case& c : cases) EXPECT_EQ(TranslatedText("Test", c.text, c.args), c.expect) << c.text;
    SetMessageTranslator(nullptr);
    EXPECT_EQ(TranslatedText("Test", "%1 of %2", {"a", "b"}), "a of b");
    EXPECT_EQ(TranslatedText("Test", nullptr), "");
}
