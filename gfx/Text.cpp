// Text in the 16x16 bitmap font of slot 1, and the menus laid out with it.
#include <algorithm>
#include <cstring>

#include "gfx/Graphics.h"
#include "gfx/Palette.h"

namespace {

constexpr int FONT_SLOT = 1;
// Added to a cell number for the highlighted form: 'A' is cell 16, highlighted 64. The plain cells
// end at 47, so the two banks do not overlap.
constexpr int HIGHLIGHT_BANK = 48;
constexpr int CELL = 16;
constexpr int NO_CELL = -1;

int IconCell(char code) {
    switch (code) {
    case 'A': return 42;
    case 'B': return 43;
    case 'U': return 44;
    case 'D': return 45;
    case 'L': return 46;
    case 'R': return 47;
    default: return NO_CELL;
    }
}

// Digits take cells 0-9, the marks 10-15 and capitals 16-41, just before the icons. Lower case,
// the space and the rest have no cell.
int CharCell(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return 16 + (c - 'A');
    switch (c) {
    case ':': return 10;
    case '/': return 11;
    case '-': return 12;
    case '>': return 13;
    case '<': return 14;
    case '.': return 15;
    default: return NO_CELL;
    }
}

}  // namespace

// Each cell moves the pen 16 pixels, drawn or not; an "@" and its letter share one. Even for null
// text the call ends with slot 0 selected and the offset at (0, 20), whatever they were before, so
// a caller using others must set them again.
void Graphics::DrawText(int x, int y, const char* text, int colour, int keyed, int height) {
    SelectBitmap(FONT_SLOT);
    DrawOffsetX = 0;
    DrawOffsetY = 0;
    int pen = x;
    for (const char* p = text ? text : ""; *p; ++p) {
        int cell;
        if (*p == '@') {
            // An "@" at the very end, or before an unknown letter, is a blank cell.
            if (p[1] == '\0') {
                cell = NO_CELL;
            } else {
                ++p;
                cell = IconCell(*p);
            }
        } else {
            cell = CharCell(*p);
        }
        if (cell != NO_CELL) {
            if (colour == 2) cell += HIGHLIGHT_BANK;
            if (keyed == 1)
                DrawGlyphKeyed(0, pen, y, cell, 0, height);
            else
                DrawGlyph(0, pen, y, cell, height);
        } else if (keyed == 0) {
            // Unkeyed text also covers what lay under a blank; keyed text leaves it showing.
            FillRect(Rect{pen, y, pen + CELL - 1, y + CELL - 1}, BLANK_CELL_COLOUR);
        }
        pen += CELL;
    }
    DrawOffsetX = 0;
    DrawOffsetY = 20;
    SelectBitmap(0);
}

void Graphics::InitMenuList(MenuList& menu) {
    menu.labels.clear();
    for (std::vector<std::string>& o : menu.options) o.clear();
    menu.released = false;
}

void Graphics::DrawMenuList(MenuList& menu) {
    size_t longest = 0;
    for (const std::string& label : menu.labels) longest = std::max(longest, label.size());
    const int L = static_cast<int>(longest);
    for (size_t i = 0; i < menu.labels.size(); ++i) {
        const std::string& label = menu.labels[i];
        const int row = static_cast<int>(i);
        const int rowY = menu.y + 20 * row;
        const int colour = row == menu.cursor ? 2 : 7;
        int labelX = menu.x;
        // Half the missing width: with L 10 and a label of 4 characters, 6 * 16 / 2 = 48 pixels.
        if (menu.centred) labelX += ((L - static_cast<int>(label.size())) * CELL) / 2;
        DrawText(labelX, rowY, label.c_str(), colour, 1, 16);
        DrawText(menu.x - 18, rowY, row == menu.cursor ? ">" : " ", 7, 1, 16);
        if (i >= 16) continue;
        // Counted from the longest label, so the options start at the same place in each row: x
        // 100 and L 8 give 260.
        int pen = menu.x + (L + 2) * CELL;
        const std::vector<std::string>& options = menu.options[i];
        for (size_t j = 0; j < options.size(); ++j) {
            DrawText(pen, rowY, options[j].c_str(), static_cast<int>(j) == menu.selected[i] ? 2 : 7,
                     1, 16);
            // Leaves one cell free between options: after "ON" the next starts 48 pixels on.
            pen += (static_cast<int>(options[j].size()) + 1) * CELL;
        }
    }
}

// Empties the labels and their option rows but keeps the vectors' storage, which DestroyMenuList
// then drops. A second call does nothing until InitMenuList resets released.
void Graphics::ReleaseMenuList(MenuList& menu) {
    if (menu.released) return;
    size_t rows = std::min<size_t>(menu.labels.size(), 16);
    for (size_t i = 0; i < rows; ++i) menu.options[i].clear();
    menu.labels.clear();
    menu.released = true;
}

void Graphics::DestroyMenuList(MenuList& menu) {
    ReleaseMenuList(menu);
    std::vector<std::string>().swap(menu.labels);
    for (std::vector<std::string>& o : menu.options) std::vector<std::string>().swap(o);
}
