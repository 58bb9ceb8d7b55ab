// The screens' help lines: as given with "Hints" off, in the keys bound now
// with it on (the menus' binding, the player's own keys first).
#include <gtest/gtest.h>

#include <vector>

#include "DisplayFixture.h"
#include "base/Settings.h"
#include "input/Controls.h"
#include "screens/HelpLine.h"

using namespace racedisplay;

TEST(HelpLine, DrawnAsGivenWithoutHintsAndInTheBoundKeysWithThem) {
    WindowFixture f(true);
    ASSERT_TRUE(f.ok);
    GameWindow& w = f.w();
    Controls own = PresetControls(0);
    own.on = true;
    own.keys[ACTION_BUTTON1][0] = ' ';
    struct Case {
        bool hints;
        int keyConfig;
        bool ownControls;
        const char* text;
        int x;
        const char* shown;
        int shownX;
    } cases[] = {
        {false, 1, false, "@A@BQUIT R:REPLAY", 136, "@A@BQUIT R:REPLAY", 136},
        {true, 0, false, "@A@BQUIT R:REPLAY", 136, "Z/X:QUIT R:REPLAY", 136},
        {true, 0, false, "@RTOTAL-TIME @UPREVIOUS @DNEXT", 136, "@RTOTAL-TIME @UPREVIOUS @DNEXT", 136},
        // 35 cells: moved left to end at the screen's edge.
        {true, 1, false, "@U@DCURSOR @ARANKING @BREPLAY", 152, "S/X:CURSOR NUM.:RANKING NUM0:REPLAY", 80},
        {true, 0, true, "@A@BQUIT R:REPLAY", 136, "SPACE/X:QUIT R:REPLAY", 136},
    };
    for (const Case& c : cases) {
        HintsOn = c.hints;
        SetCurrentControls(c.ownControls ? own : PresetControls(0));
        w.input.SetKeyConfig(c.keyConfig);
        w.graphics.ClearBackBuffer();
        DrawHelpLine(w.graphics, w.input, c.x, 380, c.text);
        const std::vector<uint32_t> frame = w.graphics.Back().pixels;
        EXPECT_TRUE(TextShown(w, frame, c.shownX, 380, c.shown, 2, 1)) << c.text << " under " << c.keyConfig;
        // Nothing else on the line: the shown text alone gives the same pixels.
        w.graphics.ClearBackBuffer();
        w.graphics.DrawText(c.shownX, 380, c.shown, 2, 1, 16);
        EXPECT_EQ(w.graphics.Back().pixels, frame) << c.text;
    }
    SetCurrentControls(PresetControls(0));
    w.input.SetKeyConfig(0);
    HintsOn = false;
}
