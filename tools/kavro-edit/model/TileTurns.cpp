/*
 * Turns tile pictures and blocks of tile codes by quarter turns and mirror images. BuildTurnTable
 * runs TurnPixels on each tile and looks the result up among the sheet's own pictures, pixel for
 * pixel. TurnBlock then moves the codes of a block and swaps each through that table, so the table
 * must come from the same sheet as the block.
 */
#include "TileTurns.h"

#include <algorithm>
#include <map>

TilePixels TurnPixels(const TilePixels& in, Turn turn) {
    constexpr int N = TURN_TILE;
    TilePixels out{};
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            int sx = x, sy = y;  // the source pixel of (x, y)
            switch (turn) {
            // Clockwise, the output's top right (15, 0) reads (0, 0), the source's top left.
            case Turn::Clockwise: sx = y, sy = N - 1 - x; break;
            case Turn::Anticlockwise: sx = N - 1 - y, sy = x; break;
            case Turn::MirrorLeftRight: sx = N - 1 - x; break;
            case Turn::MirrorTopBottom: sy = N - 1 - y; break;
            }
            out[size_t(y * N + x)] = in[size_t(sy * N + sx)];
        }
    return out;
}

TurnTable BuildTurnTable(const std::vector<TilePixels>& tiles, const uint8_t* wallMask) {
    std::map<TilePixels, std::vector<int>> codes;  // picture -> its codes, lowest first
    for (size_t k = 0; k < tiles.size(); ++k) codes[tiles[k]].push_back(int(k));
    // Without a mask, or from code 256 up, a tile counts as road.
    auto wall = [&](int code) { return wallMask && code < 256 && wallMask[code] != 0; };
    TurnTable t;
    for (int turn = 0; turn < 4; ++turn) {
        t.to[turn].assign(tiles.size(), -1);
        for (size_t k = 0; k < tiles.size(); ++k) {
            const TilePixels turned = TurnPixels(tiles[k], static_cast<Turn>(turn));
            // Tested before the lookup, so a symmetric tile keeps its own code even when a lower
            // code has the same picture.
            if (turned == tiles[k]) {
                t.to[turn][k] = int(k);
                continue;
            }
            auto it = codes.find(turned);
            if (it == codes.end()) continue;
            // A road tile turns into road, a wall into wall, where the
            // sheet has the picture both ways.
            int chosen = it->second.front();
            for (int c : it->second)
                if (wall(c) == wall(int(k))) {
                    chosen = c;
                    break;
                }
            t.to[turn][k] = chosen;
        }
    }
    return t;
}

TileBlock TurnBlock(const TileBlock& block, Turn turn, const TurnTable& table, std::vector<KeptTile>* kept) {
    TileBlock out;
    const bool quarter = turn == Turn::Clockwise || turn == Turn::Anticlockwise;
    out.width = quarter ? block.height : block.width;
    out.height = quarter ? block.width : block.height;
    out.tiles.resize(size_t(std::max(out.width, 0)) * size_t(std::max(out.height, 0)));
    const int W = block.width, H = block.height;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (turn) {
            // A block 3 wide and 2 high becomes 2 wide and 3 high; its (0, 0) reads (0, 1), the
            // old bottom left.
            case Turn::Clockwise: sx = y, sy = H - 1 - x; break;
            case Turn::Anticlockwise: sx = W - 1 - y, sy = x; break;
            case Turn::MirrorLeftRight: sx = W - 1 - x; break;
            case Turn::MirrorTopBottom: sy = H - 1 - y; break;
            }
            const uint16_t code = block.At(sx, sy);
            const int to = table.Of(turn, code);
            // Entries are appended; the caller's list is not cleared first.
            if (to < 0 && kept) kept->push_back({x, y, code});
            out.tiles[size_t(y) * size_t(out.width) + size_t(x)] = to < 0 ? code : uint16_t(to);
        }
    return out;
}
