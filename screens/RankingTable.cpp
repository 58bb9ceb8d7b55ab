/*
 * Draws a course's ranking as a function of one progress number p, so a caller animates it by
 * passing a growing p and gets the still picture with TABLE_GROWN. DrawRankingTable repaints the
 * whole back buffer on each call and leaves presenting to the caller. Both drawing functions
 * select bitmap 0 again before they return.
 */
#include "screens/RankingTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "course/CourseModel.h"
#include "gfx/Graphics.h"

namespace {

int X(int x) { return x + ScreenOffsetX; }

}  // namespace

// The time is in milliseconds: 83456 gives 01:23:456. The zeroed sixth byte ends the text when
// strncpy copies five characters.
std::string FormatRankRow(const char* name, uint32_t time) {
    char shortName[6] = {};
    std::strncpy(shortName, name, 5);
    char row[64];
    std::snprintf(row, sizeof row, "%5s  %02u:%02u:%03u", shortName, time / 60000, (time / 1000) % 60,
                  time % 1000);
    return row;
}

void DrawMedal(Graphics& g, int x, int y, int phase) {
    g.SelectBitmap(3);
    g.BlitDissolve(X(x), y, 0, 0, 127, 127, phase);
    g.SelectBitmap(0);
}

void DrawRankingTable(Graphics& g, int c, int kind, int p, int medal) {
    const Course& course = CourseTable.courses[c];
    const RankEntry* ranking = kind == RANK_KIND_LAP ? course.lapRanking : course.totalRanking;
    if (p < 0) p = 0;
    const int h = std::min(p, 16);

    g.ClearBackBuffer();
    // The background fills the whole screen, so it is drawn at its left edge.
    g.SelectBitmap(2);
    g.BlitRect(0, 0, 0, 0, 640, 480, 1);
    g.SelectBitmap(0);

    // The phase runs from 0 at p = 77 to 36 / 3 = 12 at p = 113.
    if (!ranking[0].IsEmpty() && medal == 1 && p > 76) DrawMedal(g, 256, 57, std::min(p - 77, 36) / 3);

    g.FillRect(Rect{X(190), 189, X(450), 190}, 235);
    g.FillRect(Rect{X(190), 297, X(450), 298}, 235);

    for (int i = 0; i < RANK_PLACES; ++i) {
        g.DrawText(X(190), 170, kind == RANK_KIND_LAP ? "LAP TIME  " : "TOTAL TIME", 7, 1, h);
        // Row i starts growing at p = 16 * i: at p = 40 rows 0 and 1 are full, row 2 is 8 high and
        // the others are 0.
        int rowHeight = std::clamp(p - 16 * i, 0, 16);
        std::string row = FormatRankRow(ranking[i].name, ranking[i].time);
        g.DrawText(X(192), 196 + 20 * i, row.c_str(), 7, 1, rowHeight);
    }

    char title[32];
    std::snprintf(title, sizeof title, "ROUND %d", c + 1);
    g.DrawText(X((640 - 16 * int(std::strlen(title))) / 2), 72, title, 7, 1, h);

    g.SelectBitmap(0);
    g.BlitRect(X(256), 32, 128, 336, 128, 20, 1);
}
