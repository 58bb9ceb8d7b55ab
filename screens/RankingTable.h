// The ranking table picture shared by the results screen and the replay
// menu: background, medal, rules, heading, the five rows growing in one
// after another, the round title and the banner.
#pragma once

#include <cstdint>
#include <string>

class Graphics;

constexpr int RANK_KIND_LAP = 0;
constexpr int RANK_KIND_TOTAL = 1;
constexpr int TABLE_GROWN = 113;  // progress at which the whole table stands

// "%5s  %02d:%02d:%03d" of a name (its first 5 characters) and a time.
std::string FormatRankRow(const char* name, uint32_t time);

// One whole frame of the table into the back buffer; p < 0 counts as 0.
void DrawRankingTable(Graphics& g, int course, int kind, int p, int medal);
// The medal picture (slot 3) at (x + ScreenOffsetX, y) through the dissolve.
void DrawMedal(Graphics& g, int x, int y, int phase);
