#include "screens/RankingTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/GameWindow.h"
#include "course/CourseModel.h"

namespace {

int X(int x) { return x + ScreenOffsetX; }

}  // namespace

std::string FormatRankRow(const char* name, uint32_t time) {
    char shortName[6] = {};
    std::strncpy(shortName, name, 5);
    char row[64];
    std::snprintf(row, sizeof row, "%5s  %02u:%02u:%03u", shortName, time / 60000, (time / 1000) % 60,
                  time % 1000);
    return row;
}

void DrawMedal(int x, int y, int phase) {
    TheGameWindow().SelectBitmap(3);
    TheGameWindow().BlitDissolve(X(x), y, 0, 0, 127, 127, phase);
    TheGameWindow().SelectBitmap(0);
}

void DrawRankingTable(int c, int kind, int p, int medal) {
    GameWindow& w = TheGameWindow();
    const Course& course = CourseTable.courses[c];
    const RankEntry* ranking = kind == RANK_KIND_LAP ? course.lapRanking : course.totalRanking;
    if (p < 0) p = 0;
    const int h = std::min(p, 16);

    w.ClearBackBuffer();
    // The background fills the whole screen, so it is drawn at its left edge.
    w.SelectBitmap(2);
    w.BlitRect(0, 0, 0, 0, 640, 480, 1);
    w.SelectBitmap(0);

    if (!ranking[0].IsEmpty() && medal == 1 && p > 76) DrawMedal(256, 57, std::min(p - 77, 36) / 3);

    w.FillRect(Rect{X(190), 189, X(450), 190}, 235);
    w.FillRect(Rect{X(190), 297, X(450), 298}, 235);

    for (int i = 0; i < RANK_PLACES; ++i) {
        w.DrawText(X(190), 170, kind == RANK_KIND_LAP ? "LAP TIME  " : "TOTAL TIME", 7, 1, h);
        int rowHeight = std::clamp(p - 16 * i, 0, 16);
        std::string row = FormatRankRow(ranking[i].name, ranking[i].time);
        w.DrawText(X(192), 196 + 20 * i, row.c_str(), 7, 1, rowHeight);
    }

    char title[32];
    std::snprintf(title, sizeof title, "ROUND %d", c + 1);
    w.DrawText(X((640 - 16 * int(std::strlen(title))) / 2), 72, title, 7, 1, h);

    w.SelectBitmap(0);
    w.BlitRect(X(256), 32, 128, 336, 128, 20, 1);
}
