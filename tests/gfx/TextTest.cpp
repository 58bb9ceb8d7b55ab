/*
 * Draws text and menus and reads them back from the back surface as cell numbers. The fixture's
 * font carries the cell number and position in its pixel colours, so CellAt can tell which glyph
 * landed in a 16x16 square, or that nothing did. Load must run before drawing: it puts a plain
 * picture in slot 0 and the font in slot 1, then fills the back surface with MARK, against which
 * gaps and stray pixels show.
 */
#include <gtest/gtest.h>

#include "GfxFixture.h"
#include "gfx/Surface.h"

namespace {

// No font pixel can equal this: the top colour byte of a glyph is at most 96 (0x60), and here it
// is 0xAB.
constexpr uint32_t MARK = 0x00ABCDEF;

class TextTest : public GfxTest {
protected:
    void Load(bool windowed) {
        Make(windowed);
        WriteFile(TempPath("s.bmp"), MakeBmp(32, 32, 24, {}, [](int, int) { return 0x0F0F0Fu; }));
        WriteFile(TempPath("f.bmp"), MakeFontBmp());
        LoadSet({{TempPath("s.bmp"), {32, 32}}, {TempPath("f.bmp"), {256, 96}}});
        FillAll(g->Back(), MARK);
    }
    // The cell drawn at (x, y) with the given height, or -1 when the square
    // holds MARK only; -2 for anything else.
    int CellAt(int x, int y, int height = 16, bool keyed = true) {
        bool allMark = true;
        for (int v = 0; v < 16; ++v)
            for (int u = 0; u < 16; ++u) allMark = allMark && Px(g->Back(), x + u, y + v) == MARK;
        if (allMark) return -1;
        // Short text sits at the bottom of its line, so the glyph's first row is at y + 16 -
        // height; its top colour byte is the cell number plus 1.
        uint32_t first = Px(g->Back(), x, y + 16 - height);
        int cell = int(first >> 16) - 1;
        for (int v = 0; v < 16; ++v)
            for (int u = 0; u < 16; ++u) {
                // Height 8 leaves rows 0-7 untouched and shows glyph rows 0-7 on rows 8-15.
                uint32_t want = v < 16 - height ? MARK : FontPixel(cell, u, v - (16 - height));
                if (u == 15 && v >= 16 - height && keyed) want = MARK;
                if (Px(g->Back(), x + u, y + v) != want) return -2;
            }
        return cell;
    }
};

}  // namespace

TEST_F(TextTest, CharactersMapToTheirCells) {
    Load(true);
    // 22 characters make 16 cells, since each @ pair draws one; the square after them at x = 256
    // must stay empty.
    g->DrawText(0, 0, "09:/-><.AZ@A@B@U@D@L@R", 7, 1, 16);
    const int cells[] = {0, 9, 10, 11, 12, 13, 14, 15, 16, 41, 42, 43, 44, 45, 46, 47};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(CellAt(16 * i, 0), cells[i]) << i;
    EXPECT_EQ(CellAt(256, 0), -1);
    FillAll(g->Back(), MARK);
    g->DrawText(0, 100, "@U@DX", 2, 1, 16);  // the highlight bank; "@U@D" is two cells
    EXPECT_EQ(CellAt(0, 100), 44 + 48);
    EXPECT_EQ(CellAt(16, 100), 45 + 48);
    EXPECT_EQ(CellAt(32, 100), 39 + 48);
    EXPECT_EQ(CellAt(48, 100), -1);
}

TEST_F(TextTest, BlankCellsAreOpaqueEntry229OnlyWhenNotKeyed) {
    Load(false);  // full screen: the fill is the entry number itself
    // The space is character 5, so its blank cell begins at x = 10 + 5 * 16 = 90.
    g->DrawText(10, 30, "ROUND 01", 7, 0, 16);
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 16; ++u) ASSERT_EQ(Px(g->Back(), 10 + 5 * 16 + u, 30 + v), 229u);
    for (int i : {0, 1, 2, 3, 4, 6, 7}) EXPECT_NE(Px(g->Back(), 10 + 16 * i, 30), MARK) << i;
    EXPECT_EQ(Px(g->Back(), 10 + 16 * 8, 30), MARK);
    // Opaque glyphs draw their black column too.
    EXPECT_EQ(Px(g->Back(), 10 + 15, 30), g->BlackValue());

    FillAll(g->Back(), MARK);
    g->DrawText(10, 30, "ROUND 01", 7, 1, 16);
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 16; ++u) ASSERT_EQ(Px(g->Back(), 10 + 5 * 16 + u, 30 + v), MARK);
    FillAll(g->Back(), MARK);
    g->DrawText(0, 0, "abc!? @Q@", 7, 1, 16);  // lower case and unknown codes: blank
    for (uint32_t p : g->Back().pixels) ASSERT_EQ(p, MARK);
    g->DrawText(0, 0, "ab", 7, 0, 16);
    EXPECT_EQ(Px(g->Back(), 31, 15), 229u);
    EXPECT_EQ(Px(g->Back(), 32, 15), MARK);
}

TEST_F(TextTest, SmallHeightsRiseFromTheBottomOfTheLine) {
    Load(true);
    g->DrawText(64, 64, "A1", 7, 1, 8);
    EXPECT_EQ(CellAt(64, 64, 8), 16);
    // The advance stays 16 whatever the height, so the second character is at 80.
    EXPECT_EQ(CellAt(80, 64, 8), 1);
    g->DrawText(200, 64, "B", 7, 0, 3);
    EXPECT_EQ(CellAt(200, 64, 3, false), 17);
}

TEST_F(TextTest, TextLeavesSlotZeroAndTheNormalDrawOffset) {
    Load(true);
    g->SelectBitmap(1);
    g->DrawOffsetX = 7;
    g->DrawOffsetY = 9;
    g->DrawText(0, 0, "A", 7, 1, 16);
    EXPECT_EQ(CellAt(0, 0), 16);  // drawn without the offsets
    EXPECT_EQ(g->SourceSlot, 0);
    EXPECT_EQ(g->DrawOffsetX, 0);
    EXPECT_EQ(g->DrawOffsetY, 20);
    // The font's corner pixel is 0x010101, so reading 0x0F0F0F here shows that the blit takes its
    // pixels from slot 0.
    g->BlitRect(300, 300, 0, 0, 1, 1, 0);
    EXPECT_EQ(Px(g->Back(), 300, 300), 0x0F0F0Fu);
    g->DrawText(0, 0, nullptr, 7, 1, 16);
    EXPECT_EQ(g->SourceSlot, 0);
}

TEST_F(TextTest, CentredMenuPutsQuitAt288AndTheMarkerAt214) {
    Load(true);
    MenuList menu;
    g->InitMenuList(menu);
    menu.labels = {"TIME ATTACK", "FREE RUN", "SETTING", "QUIT"};
    menu.x = 232;
    menu.y = 100;
    menu.cursor = 3;
    menu.centred = 1;
    menu.options[1] = {"ON", "OFF"};
    menu.selected[1] = 1;
    g->DrawMenuList(menu);
    // QUIT, highlighted, at 232 + (11 - 4) * 16 / 2.
    EXPECT_EQ(CellAt(288, 160), 'Q' - 'A' + 16 + 48);
    // Row 3 lies at 100 + 3 * 20 = 160, and T is the fourth letter, 3 cells right of 288.
    EXPECT_EQ(CellAt(288 + 48, 160), 'T' - 'A' + 16 + 48);
    EXPECT_EQ(CellAt(272, 160), -1);
    EXPECT_EQ(CellAt(214, 160), 13);  // ">" in the normal bank
    for (int row = 0; row < 3; ++row) EXPECT_EQ(CellAt(214, 100 + 20 * row), -1) << row;
    EXPECT_EQ(CellAt(232, 100), 'T' - 'A' + 16);  // the longest label starts at x
    EXPECT_EQ(CellAt(232 + 24, 120), 'F' - 'A' + 16);  // FREE RUN: (11 - 8) * 16 / 2
    // Options from x + (L + 2) * 16, the selected one highlighted.
    EXPECT_EQ(CellAt(440, 120), 'O' - 'A' + 16);
    EXPECT_EQ(CellAt(456, 120), 'N' - 'A' + 16);
    // ON takes two cells and a one-cell gap follows, so OFF starts at 440 + 3 * 16 = 488.
    EXPECT_EQ(CellAt(488, 120), 'O' - 'A' + 16 + 48);
    EXPECT_EQ(CellAt(520, 120), 'F' - 'A' + 16 + 48);

    // Not centred: every label at x.
    FillAll(g->Back(), MARK);
    menu.centred = 0;
    g->DrawMenuList(menu);
    EXPECT_EQ(CellAt(232, 160), 'Q' - 'A' + 16 + 48);

    g->ReleaseMenuList(menu);
    EXPECT_TRUE(menu.released);
    EXPECT_TRUE(menu.labels.empty());
    EXPECT_TRUE(menu.options[1].empty());
    menu.labels = {"X"};
    g->ReleaseMenuList(menu);  // already released: nothing
    EXPECT_EQ(menu.labels.size(), 1u);
    g->DestroyMenuList(menu);
    // InitMenuList clears the released flag and the labels, so the same list can be filled again.
    g->InitMenuList(menu);
    EXPECT_FALSE(menu.released);
    EXPECT_TRUE(menu.labels.empty());
}
