// Small courses made in the tests: a ring road of code 0 inside walls of
// code 1 on a word map, with its gates and start tile.
#pragma once

#include <cstdint>

#include "EditCourse.h"

constexpr uint16_t ROAD = 0;
constexpr uint16_t WALL = 1;

struct RingCourse {
    static constexpr int SIZE = 40;  // tiles a side
    static constexpr int EDGE = 2;   // outer wall thickness
    static constexpr int ROAD_WIDTH = 8;
    CourseMap map;
    uint8_t mask[256] = {};

    // chamfer: tiles cut off each outer corner at 45 degrees (0: square).
    explicit RingCourse(int chamfer = 0);
    void Set(int column, int row, uint16_t code) { map.tiles[size_t(row) * SIZE + size_t(column)] = code; }
    uint16_t Get(int column, int row) const { return map.tiles[size_t(row) * SIZE + size_t(column)]; }
};
