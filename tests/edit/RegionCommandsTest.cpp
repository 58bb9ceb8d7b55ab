// Region commands of a course (copy, paste, cut and move as one step, turns
// and mirror images through the table of turned tiles) and the resize with
// an anchor. Expected tiles are written out by hand from small blocks.
#include <gtest/gtest.h>

#include "EditCourse.h"
#include "Fixtures.h"
#include "TileTurns.h"

namespace {

// A picture with one lit pixel at (x, y), or none.
TilePixels Dot(int x, int y) {
    TilePixels p{};
    if (x >= 0) p[size_t(y * TURN_TILE + x)] = 0xFFFFFF;
    return p;
}

// A sheet of seven tiles: 0 plain; 1 a dot on the top edge near the left;
// 2, 3 and 4 that tile turned a quarter, a half and three quarters
// clockwise (the dot on the right edge near the top, on the bottom edge
// near the right, on the left edge near the bottom); 5 tile 1 mirrored
// left to right and 6 a copy of 5.
std::vector<TilePixels> Sheet() { return {Dot(-1, 0), Dot(2, 0), Dot(15, 2), Dot(13, 15), Dot(0, 13), Dot(13, 0), Dot(13, 0)}; }

CourseMap Plain(int size) {
    CourseMap m;
    m.form = MapForm::Words;
    m.width = m.height = size;
    m.tiles.assign(size_t(size) * size_t(size), 0);
    return m;
}

}  // namespace

TEST(TileTurns, TheTableComesFromThePictures) {
    const TurnTable t = BuildTurnTable(Sheet());
    struct Row {
        Turn turn;
        std::vector<int> to;  // codes 0 to 6
    };
    const Row rows[] = {
        {Turn::Clockwise, {0, 2, 3, 4, 1, -1, -1}},
        {Turn::Anticlockwise, {0, 4, 1, 2, 3, -1, -1}},
        // 1 <-> 5 (of the two pictures of 5 the lower code); 3 mirrored is a
        // dot at (2, 15), 2 one at (0, 2), 4 one at (15, 13): none on the sheet.
        {Turn::MirrorLeftRight, {0, 5, -1, -1, -1, 1, 1}},
        // 3 <-> 5 (a dot at (13, 15) and one at (13, 0)); the others' images
        // (2, 15), (15, 13), (0, 2) are not on the sheet.
        {Turn::MirrorTopBottom, {0, -1, -1, 5, -1, 3, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.turn));
        for (int code = 0; code < 7; ++code) EXPECT_EQ(t.Of(r.turn, code), r.to[size_t(code)]) << code;
        EXPECT_EQ(t.Of(r.turn, 7), -1);  // beyond the sheet
    }
}

// Tiles 5 and 6 share a picture; with 5 a wall and 6 road, road tile 1
// mirrors into 6 and wall tile 3 into 5.
TEST(TileTurns, AMirroredTileKeepsItsKindWhereTheSheetHasBoth) {
    uint8_t walls[256] = {};
    walls[3] = walls[5] = 1;
    const TurnTable t = BuildTurnTable(Sheet(), walls);
    EXPECT_EQ(t.Of(Turn::MirrorLeftRight, 1), 6);
    EXPECT_EQ(t.Of(Turn::MirrorTopBottom, 3), 5);
    EXPECT_EQ(t.Of(Turn::MirrorLeftRight, 6), 1) << "one picture of 1: taken whatever its kind";
    EXPECT_EQ(t.Of(Turn::Clockwise, 1), 2);
}

TEST(RegionCommands, CopyPasteIsOneStepClippedToTheMap) {
    EditCourse e(Plain(32), {});
    const TileBlock source{3, 2, {1, 2, 3, 4, 5, 6}};
    ASSERT_TRUE(e.Paste(source, {4, 5}));
    EXPECT_EQ(e.UndoSteps(), 1u);
    // Corners in any order give the same block.
    const TileBlock copy = e.CopyRegion({6, 6}, {4, 5});
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(copy.height, 2);
    EXPECT_EQ(copy.tiles, source.tiles);
    // Pasted over the bottom-right corner: only the part on the map.
    const CourseMap before = e.Map();
    ASSERT_TRUE(e.Paste(copy, {30, 31}));
    EXPECT_EQ(e.Map().At(30, 31), 1);
    EXPECT_EQ(e.Map().At(31, 31), 2);
    int changed = 0;
    for (size_t i = 0; i < before.tiles.size(); ++i) changed += before.tiles[i] != e.Map().tiles[i];
    EXPECT_EQ(changed, 2);
    e.Undo();
    EXPECT_TRUE(e.Map() == before);
    // A region off the map copies nothing.
    EXPECT_TRUE(e.CopyRegion({40, 40}, {50, 45}).Empty());
    // A paste of what is already there is no step.
    EXPECT_FALSE(e.Paste(copy, {4, 5}));
}

// Moving a region is a cut (the region filled) and a paste, in one group.
TEST(RegionCommands, AMoveIsOneStep) {
    EditCourse e(Plain(32), {});
    e.Paste(TileBlock{2, 2, {1, 2, 3, 4}}, {4, 4});
    const CourseMap before = e.Map();
    const TileBlock lifted = e.CopyRegion({4, 4}, {5, 5});
    e.BeginGroup();
    e.Rectangle({4, 4}, {5, 5}, WALL);
    e.Paste(lifted, {5, 4});  // one tile right, over half of the old place
    e.EndGroup();
    EXPECT_EQ(e.UndoSteps(), 2u);
    const uint16_t row4[] = {WALL, 1, 2}, row5[] = {WALL, 3, 4};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(e.Map().At(4 + c, 4), row4[c]) << c;
        EXPECT_EQ(e.Map().At(4 + c, 5), row5[c]) << c;
    }
    e.Undo();
    EXPECT_TRUE(e.Map() == before);
}

TEST(RegionCommands, TurnsGoThroughTheTableAndNameTheTilesKept) {
    const TurnTable table = BuildTurnTable(Sheet());
    EditCourse e(Plain(32), {});
    // 1 2 3
    // 4 5 0   at columns 4-6, rows 5-6
    e.Paste(TileBlock{3, 2, {1, 2, 3, 4, 5, 0}}, {4, 5});
    const CourseMap before = e.Map();
    std::vector<KeptTile> kept;
    ASSERT_TRUE(e.TurnRegion({4, 5}, {6, 6}, Turn::Clockwise, table, WALL, &kept));
    // Turned clockwise the block is
    // 4 1
    // 5 2
    // 0 3   and every code is its turned tile (4->1, 1->2, 2->3, 3->4, 0->0;
    // 5 has none and stays); column 6 of the old block gets the fill.
    const int expect[4][3] = {{1, 2, WALL}, {5, 3, WALL}, {0, 4, 0}, {0, 0, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(e.Map().At(4 + c, 5 + r), expect[r][c]) << c << "," << r;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].column, 4);
    EXPECT_EQ(kept[0].row, 6);
    EXPECT_EQ(kept[0].code, 5);
    EXPECT_EQ(e.UndoSteps(), 2u);
    e.Undo();
    EXPECT_TRUE(e.Map() == before);

    // Four quarter turns of tiles that all have turned tiles: the block as it was.
    EditCourse f(Plain(32), {});
    f.Paste(TileBlock{2, 1, {1, 2}}, {10, 10});
    const CourseMap start = f.Map();
    TilePoint a{10, 10}, b{11, 10};
    for (int k = 0; k < 4; ++k) {
        kept.clear();
        ASSERT_TRUE(f.TurnRegion(a, b, Turn::Clockwise, table, 0, &kept));
        EXPECT_TRUE(kept.empty());
        // The far corner of the turned region: 1 x 2, then 2 x 1 again.
        b = k % 2 == 0 ? TilePoint{10, 11} : TilePoint{11, 10};
    }
    EXPECT_TRUE(f.Map() == start);
    // Mirrored left to right: 1 2 becomes 2' 1' = (none: 2 kept) 5.
    kept.clear();
    ASSERT_TRUE(f.TurnRegion({10, 10}, {11, 10}, Turn::MirrorLeftRight, table, 0, &kept));
    EXPECT_EQ(f.Map().At(10, 10), 2);
    EXPECT_EQ(f.Map().At(11, 10), 5);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].column, 10);
}

TEST(EditCommands, ResizeWithAnAnchorMovesContentStartAndGates) {
    RingCourse ring;  // 40 x 40
    EditCourse e(ring.map, {});
    const CourseMap before = e.Map();
    std::string why;
    // Grown by 8 columns on the left (right side held) and by 2 rows above
    // and 3 below (middle held: the odd row below).
    ASSERT_TRUE(e.Resize(MapForm::Words, 48, 45, ROAD, EditCourse::Anchor{2, 1}, &why)) << why;
    const CourseMap& m = e.Map();
    for (int r = 0; r < 45; ++r)
        for (int c = 0; c < 48; ++c) {
            const int oc = c - 8, orow = r - 2;
            const bool old = oc >= 0 && oc < 40 && orow >= 0 && orow < 40;
            EXPECT_EQ(m.At(c, r), old ? before.At(oc, orow) : ROAD) << c << "," << r;
        }
    EXPECT_EQ(m.startColumn, before.startColumn + 8);
    EXPECT_EQ(m.startRow, before.startRow + 2);
    EXPECT_EQ(m.gates[0].left, before.gates[0].left + 8);
    EXPECT_EQ(m.gates[0].right, before.gates[0].right + 8);
    EXPECT_EQ(m.gates[1].top, before.gates[1].top + 2);
    EXPECT_EQ(m.gates[1].bottom, before.gates[1].bottom + 2);
    EXPECT_EQ(m.gates[5].left, 0);  // an unused gate stays unused
    // Shrunk back from the same sides: the course as it was.
    ASSERT_TRUE(e.Resize(MapForm::Words, 40, 40, ROAD, EditCourse::Anchor{2, 1}, &why)) << why;
    EXPECT_TRUE(e.Map() == before);
    // Shrunk on the right and bottom (top-left held): the top-left part.
    ASSERT_TRUE(e.Resize(MapForm::Words, 32, 33, WALL, EditCourse::Anchor{0, 0}, &why)) << why;
    for (int r = 0; r < 33; ++r)
        for (int c = 0; c < 32; ++c) EXPECT_EQ(e.Map().At(c, r), before.At(c, r)) << c << "," << r;
    EXPECT_EQ(e.Map().startColumn, before.startColumn);
    e.Undo();
    e.Undo();
    e.Undo();
    EXPECT_TRUE(e.Map() == before);
}
