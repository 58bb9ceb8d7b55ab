// Which tile of the sheet is which other tile turned or mirrored, found by
// comparing the tiles' pixels, and the region commands' turning of a block
// of tile codes with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int TURN_TILE = 16;  // pixels a side
using TilePixels = std::array<uint32_t, TURN_TILE * TURN_TILE>;  // row after row

// The four ways a selection turns: a quarter turn either way, and the two
// mirror images (left and right swapped, top and bottom swapped).
enum class Turn { Clockwise, Anticlockwise, MirrorLeftRight, MirrorTopBottom };

// For every tile code of the sheet, the code whose picture is the tile's
// picture turned, or -1 when the sheet has none. A tile whose turned
// picture is its own maps to itself; of several codes with the same
// picture the lowest is taken (see BuildTurnTable for road and wall).
struct TurnTable {
    std::vector<int> to[4];  // by Turn
    int Of(Turn turn, int code) const {
        const std::vector<int>& t = to[static_cast<int>(turn)];
        return code >= 0 && std::size_t(code) < t.size() ? t[std::size_t(code)] : -1;
    }
    bool Empty() const { return to[0].empty(); }
};

// One tile's picture turned.
TilePixels TurnPixels(const TilePixels& in, Turn turn);

// The table of a sheet whose tile k has the picture tiles[k]; built once
// per sheet. With wallMask (256 flags, non-zero a wall), of several codes
// with the turned picture the lowest of the tile's own kind (road or wall)
// is taken.
TurnTable BuildTurnTable(const std::vector<TilePixels>& tiles, const uint8_t* wallMask = nullptr);

// A block of tile codes, row after row.
struct TileBlock {
    int width = 0, height = 0;
    std::vector<uint16_t> tiles;
    uint16_t At(int column, int row) const { return tiles[std::size_t(row) * std::size_t(width) + std::size_t(column)]; }
    bool Empty() const { return width <= 0 || height <= 0; }
};

// The block turned (a quarter turn swaps its width and height), each code
// replaced by its turned tile. A code the table has no turned tile for
// stays as it is and is listed in *kept, by its place in the turned block.
struct KeptTile {
    int column, row;
    uint16_t code;
};
TileBlock TurnBlock(const TileBlock& block, Turn turn, const TurnTable& table, std::vector<KeptTile>* kept = nullptr);
