// The road tile codes of data/kavro.bmp (16 tiles per sheet row; codes 0-95
// lie under the car frames and are never used by a map).
//
// Transition tiles are numbered by their corner pattern: bit 0 top-left,
// bit 1 top-right, bit 2 bottom-right, bit 3 bottom-left; a set bit marks the
// corner that lies on the "inner" material (asphalt for the road edges, the
// barrier for the barrier tiles). Patterns 1 to 14 are the mixed tiles.
#pragma once

#include <cstdint>

constexpr int TILE_ASPHALT = 96;       // three variants, 96-98
constexpr int TILE_START_LINE = 99;    // chequered start/finish line
constexpr int TILE_GRID_SLOT = 100;    // starting box
constexpr int TILE_ARROW = 101;        // eight arrows, 101-108, 45 degrees apart, counter-clockwise from up
constexpr int TILE_GRASS = 109;        // three run-off variants, 109-111
constexpr int TILE_EDGE = 111;         // + pattern: asphalt/run-off with a white edge line, 112-125
constexpr int TILE_KERB = 127;         // + pattern: asphalt/run-off with a red and white kerb, 128-141
constexpr int TILE_GRAVEL = 142;       // gravel trap, passable
constexpr int TILE_BARRIER = 143;      // + pattern: run-off/tyre barrier, 144-157 (walls)
constexpr int TILE_BARRIER_FULL = 158; // barrier on all of the tile
constexpr int TILE_SCENERY = 160;      // walls beyond the barrier, 160-177
constexpr int SCENERY_COUNT = 18;

constexpr int PASSABLE_FIRST = 96;
constexpr int PASSABLE_LAST = 142;

inline bool TileIsWall(int code) { return code < PASSABLE_FIRST || code > PASSABLE_LAST; }

// Scenery variants (TILE_SCENERY + n).
enum Scenery {
    SC_GRASS_A, SC_GRASS_B, SC_TREE_A, SC_TREE_B, SC_TREE_C, SC_BUSH,
    SC_CROWD_A, SC_CROWD_B, SC_ROCK, SC_FLOWERS, SC_TREE_D, SC_GRASS_C,
    SC_WATER_A, SC_WATER_B, SC_SAND_A, SC_SAND_B, SC_DRY_BUSH, SC_SAND_ROCK
};
