// Edit commands of a course: each tool is one undo step, undo gives the map
// back as it was and redo as it was after; groups, resizes and properties.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "EditCourse.h"
#include "Fixtures.h"

namespace {

constexpr uint16_t PAINT = 7;

std::set<std::pair<int, int>> Painted(const CourseMap& before, const CourseMap& after) {
    std::set<std::pair<int, int>> out;
    for (int r = 0; r < after.height; ++r)
        for (int c = 0; c < after.width; ++c)
            if (before.At(c, r) != after.At(c, r)) out.insert({c, r});
    return out;
}

struct ToolCase {
    const char* name;
    std::function<bool(EditCourse&)> apply;
    std::set<std::pair<int, int>> expect;  // tiles that change to PAINT
};

std::set<std::pair<int, int>> Block(int c0, int r0, int c1, int r1, bool border = false) {
    std::set<std::pair<int, int>> s;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (!border || r == r0 || r == r1 || c == c0 || c == c1) s.insert({c, r});
    return s;
}

}  // namespace

TEST(EditCommands, EachToolIsOneStepThatUndoesAndRedoes) {
    RingCourse ring;
    // The road tiles of the ring: the fill's region from a road tile.
    std::set<std::pair<int, int>> road;
    for (int r = 0; r < RingCourse::SIZE; ++r)
        for (int c = 0; c < RingCourse::SIZE; ++c)
            if (ring.Get(c, r) == ROAD) road.insert({c, r});
    // A line of slope 3/7 from (2,3) to (9,6): one tile a column, each
    // within half a tile of the exact line y = 3 + 3/7 (x - 2).
    std::set<std::pair<int, int>> line;
    for (int x = 2; x <= 9; ++x) line.insert({x, int(std::floor(3 + 3.0 / 7 * (x - 2) + 0.5))});
    const std::vector<ToolCase> cases = {
        {"pencil", [](EditCourse& e) { return e.Pencil({{3, 3}, {5, 7}, {5, 7}, {-1, 4}, {40, 2}}, PAINT); },
         {{3, 3}, {5, 7}}},
        {"filled rectangle, corners in any order",
         [](EditCourse& e) { return e.Rectangle({12, 9}, {4, 5}, PAINT); }, Block(4, 5, 12, 9)},
        {"rectangle border", [](EditCourse& e) { return e.Rectangle({4, 5}, {12, 9}, PAINT, false); },
         Block(4, 5, 12, 9, true)},
        {"rectangle cut at the map's edge", [](EditCourse& e) { return e.Rectangle({36, 36}, {45, 50}, PAINT); },
         Block(36, 36, 39, 39)},
        {"fill", [](EditCourse& e) { return e.Fill({5, 5}, PAINT); }, road},
        {"line", [](EditCourse& e) { return e.Line({2, 3}, {9, 6}, PAINT); }, line},
        {"line backwards", [](EditCourse& e) { return e.Line({9, 6}, {2, 3}, PAINT); }, line},
        {"vertical line", [](EditCourse& e) { return e.Line({6, 10}, {6, 2}, PAINT); }, Block(6, 2, 6, 10)},
    };
    for (const ToolCase& t : cases) {
        SCOPED_TRACE(t.name);
        EditCourse e(ring.map, Allowance{30, 20});
        const CourseMap before = e.Map();
        ASSERT_TRUE(t.apply(e));
        const CourseMap after = e.Map();
        EXPECT_EQ(Painted(before, after), t.expect);
        for (auto [c, r] : t.expect) EXPECT_EQ(after.At(c, r), PAINT);
        EXPECT_EQ(e.UndoSteps(), 1u);
        EXPECT_TRUE(e.MapEdited());
        ASSERT_TRUE(e.Undo());
        EXPECT_TRUE(e.Map() == before);
        EXPECT_FALSE(e.MapEdited());
        EXPECT_FALSE(e.CanUndo());
        ASSERT_TRUE(e.Redo());
        EXPECT_TRUE(e.Map() == after);
        EXPECT_FALSE(e.CanRedo());
        // Painting the same again changes nothing and makes no step.
        EXPECT_FALSE(t.apply(e));
        EXPECT_EQ(e.UndoSteps(), 1u);
    }
}

TEST(EditCommands, NothingToPaintMakesNoStep) {
    RingCourse ring;
    EditCourse e(ring.map, {});
    EXPECT_FALSE(e.Fill({0, 0}, WALL));         // already that code
    EXPECT_FALSE(e.Fill({-1, 3}, PAINT));       // outside
    EXPECT_FALSE(e.Pencil({{50, 50}}, PAINT));  // outside
    EXPECT_FALSE(e.Line({-5, -5}, {-1, -9}, PAINT));
    EXPECT_FALSE(e.CanUndo());
    const uint64_t revision = e.Revision();
    EXPECT_TRUE(e.Pencil({{3, 3}}, PAINT));
    EXPECT_GT(e.Revision(), revision);
}

TEST(EditCommands, AGroupIsOneStep) {
    RingCourse ring;
    EditCourse e(ring.map, {});
    const CourseMap before = e.Map();
    e.BeginGroup();
    EXPECT_TRUE(e.Pencil({{3, 3}}, PAINT));
    EXPECT_TRUE(e.Pencil({{4, 3}}, PAINT));
    EXPECT_TRUE(e.Pencil({{3, 3}}, 9));  // the same tile again within the drag
    EXPECT_TRUE(e.SetStart({5, 30}));
    e.EndGroup();
    const CourseMap after = e.Map();
    EXPECT_EQ(e.UndoSteps(), 1u);
    EXPECT_EQ(after.At(3, 3), 9);
    ASSERT_TRUE(e.Undo());
    EXPECT_TRUE(e.Map() == before);
    ASSERT_TRUE(e.Redo());
    EXPECT_TRUE(e.Map() == after);
    // The next command after the group is a step of its own.
    EXPECT_TRUE(e.Pencil({{10, 3}}, PAINT));
    EXPECT_EQ(e.UndoSteps(), 2u);
}

TEST(EditCommands, UndoHasNoLimitAndANewEditDropsTheRedo) {
    RingCourse ring;
    EditCourse e(ring.map, {});
    const CourseMap before = e.Map();
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(e.Pencil({{2 + i % 36, 2 + i / 36 % 36}}, uint16_t(100 + i)));
    const CourseMap after = e.Map();
    EXPECT_EQ(e.UndoSteps(), 2000u);
    while (e.Undo()) {
    }
    EXPECT_TRUE(e.Map() == before);
    EXPECT_EQ(e.RedoSteps(), 2000u);
    while (e.Redo()) {
    }
    EXPECT_TRUE(e.Map() == after);
    e.Undo();
    EXPECT_TRUE(e.CanRedo());
    e.Pencil({{20, 20}}, 3);
    EXPECT_FALSE(e.CanRedo());
}

TEST(EditCommands, ResizeInBothMapForms) {
    RingCourse ring;
    EditCourse e(ring.map, {});
    const CourseMap before = e.Map();
    std::string why;
    // A larger word map keeps the top-left part; the new tiles get the fill.
    ASSERT_TRUE(e.Resize(MapForm::Words, 100, 48, WALL, &why)) << why;
    EXPECT_EQ(e.Map().width, 100);
    EXPECT_EQ(e.Map().height, 48);
    EXPECT_EQ(e.Map().tiles.size(), 100u * 48u);
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 100; ++c)
            EXPECT_EQ(e.Map().At(c, r), c < 40 && r < 40 ? before.At(c, r) : WALL) << c << "," << r;
    // A byte map is always 64 x 64, whatever size is asked for.
    ASSERT_TRUE(e.Resize(MapForm::Bytes, 10, 300, WALL, &why)) << why;
    EXPECT_EQ(e.Map().form, MapForm::Bytes);
    EXPECT_EQ(e.Map().width, 64);
    EXPECT_EQ(e.Map().height, 64);
    EXPECT_EQ(e.UndoSteps(), 2u);
    e.Undo();
    e.Undo();
    EXPECT_TRUE(e.Map() == before);
    e.Redo();
    EXPECT_EQ(e.Map().width, 100);

    // Refusals leave the map as it is and make no step.
    EditCourse f(ring.map, {});
    f.Pencil({{3, 3}}, 300);
    for (auto [form, w, h] : {std::tuple{MapForm::Bytes, 64, 64}, std::tuple{MapForm::Words, 31, 64},
                              std::tuple{MapForm::Words, 64, 512}, std::tuple{MapForm::Words, 40, 40}}) {
        why.clear();
        EXPECT_FALSE(f.Resize(form, w, h, WALL, &why)) << w << "x" << h;
        EXPECT_FALSE(why.empty());
    }
    EXPECT_EQ(f.UndoSteps(), 1u);
    EXPECT_EQ(f.Map().width, 40);
    // Code 300 gone, a byte map can hold the rest.
    f.Undo();
    EXPECT_TRUE(f.Resize(MapForm::Bytes, 64, 64, WALL));
}

TEST(EditCommands, StartGatesAndAllowanceUndo) {
    RingCourse ring;
    EditCourse e(ring.map, Allowance{30, 20});
    const CourseMap before = e.Map();
    const Gate start{2, 18, 10, 19, 0, -1}, check{30, 25, 38, 26, 0, 1}, spare{5, 5, 6, 6, 1, 0};
    EXPECT_TRUE(e.SetStart({6, 25}));
    EXPECT_TRUE(e.SetStartGate(start));
    EXPECT_TRUE(e.SetCheckGate(check));
    EXPECT_TRUE(e.SetCheckGateIndex(5));
    EXPECT_TRUE(e.SetCheckGate(spare));  // now gate 5
    EXPECT_FALSE(e.SetCheckGateIndex(0));
    EXPECT_FALSE(e.SetCheckGateIndex(16));
    EXPECT_FALSE(e.SetGate(16, spare));
    EXPECT_FALSE(e.SetStart({6, 25}));  // no change
    EXPECT_EQ(e.UndoSteps(), 5u);
    const CourseMap& m = e.Map();
    EXPECT_EQ(m.startColumn, 6);
    EXPECT_EQ(m.startRow, 25);
    EXPECT_EQ(m.gates[0].top, 18);
    EXPECT_EQ(m.gates[1].top, 25);
    EXPECT_EQ(m.checkGate, 5);
    EXPECT_EQ(m.gates[5].dirX, 1);
    EXPECT_TRUE(e.MapEdited());
    while (e.Undo()) {
    }
    EXPECT_TRUE(e.Map() == before);
    EXPECT_FALSE(e.Edited());

    // The allowance is no part of the map: the rankings would stand.
    EXPECT_FALSE(e.SetAllowance({-1, 5}));
    EXPECT_TRUE(e.SetAllowance({45, 30}));
    EXPECT_TRUE(e.Edited());
    EXPECT_FALSE(e.MapEdited());
    EXPECT_EQ(e.Times(), (Allowance{45, 30}));
    e.Undo();
    EXPECT_EQ(e.Times(), (Allowance{30, 20}));
    EXPECT_FALSE(e.Edited());
    e.Redo();
    e.MarkSaved();
    EXPECT_FALSE(e.Edited());
    EXPECT_TRUE(e.CanUndo());  // the history stays after a save
}

TEST(EditCommands, GameCourseHasTheFillerRow) {
    RingCourse ring;
    GameCourse g;
    MakeGameCourse(ring.map, Allowance{31, 22}, g);
    ASSERT_EQ(g.storage.size(), size_t(40 * 41));
    EXPECT_EQ(g.course.tiles, g.storage.data());
    for (int c = 0; c < 40; ++c) EXPECT_EQ(g.course.TileAt(c, 40), FILLER_TILE);
    EXPECT_EQ(g.course.TileAt(4, 22), ROAD);
    EXPECT_EQ(g.course.timeLimit, 31);
    EXPECT_EQ(g.course.lapExtension, 22);
    EXPECT_TRUE(MapOfCourse(g.course, MapForm::Words) == ring.map);
}

// The ring with asphalt road and its start line painted across gate 0
// (columns 2-9 of row 20); one tile of the line is an arrow, which a moving
// line leaves alone.
TEST(EditCommands, ThePaintedStartLineFollowsTheStartGate) {
    constexpr uint16_t ASPHALT = 97, ARROW = 101;
    RingCourse ring;
    for (uint16_t& t : ring.map.tiles)
        if (t == ROAD) t = ASPHALT;
    for (int c = 2; c <= 9; ++c) ring.Set(c, 20, START_LINE_TILE);
    ring.Set(5, 24, ARROW);
    // What each move must leave: the map before with the listed tiles set.
    struct Move {
        const char* name;
        Gate gate;
        bool painted;  // the line is on the map before the move
        std::vector<std::pair<TilePoint, uint16_t>> changes;
    };
    std::vector<std::pair<TilePoint, uint16_t>> down, half, none;
    for (int c = 2; c <= 9; ++c) down.push_back({{c, 20}, ASPHALT_FIRST});
    for (int c = 2; c <= 9; ++c)
        if (c != 5) down.push_back({{c, 24}, START_LINE_TILE});
    // Rows 20-21: row 20 keeps its line, row 21 is painted.
    for (int c = 2; c <= 9; ++c) half.push_back({{c, 21}, START_LINE_TILE});
    const std::vector<Move> moves = {
        {"four rows down", Gate{2, 24, 10, 25, 0, -1}, true, down},
        {"a row thicker", Gate{2, 20, 10, 22, 0, -1}, true, half},
        {"only the direction", Gate{2, 20, 10, 21, 0, 1}, true, none},
        {"no painted line to follow", Gate{2, 24, 10, 25, 0, -1}, false, none},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        CourseMap start = ring.map;
        if (!m.painted)
            for (int c = 2; c <= 9; ++c) start.tiles[size_t(20) * RingCourse::SIZE + size_t(c)] = ASPHALT;
        CourseMap expect = start;
        for (const auto& [p, code] : m.changes) expect.tiles[size_t(p.row) * RingCourse::SIZE + size_t(p.column)] = code;
        expect.gates[0] = m.gate;
        EditCourse e(start, {});
        ASSERT_TRUE(e.SetStartGate(m.gate));
        EXPECT_TRUE(e.Map() == expect);
        EXPECT_EQ(e.UndoSteps(), 1u);
        e.Undo();
        EXPECT_TRUE(e.Map() == start);
        e.Redo();
        EXPECT_TRUE(e.Map() == expect);
    }
    // The check gate carries no line.
    EditCourse e(ring.map, {});
    ASSERT_TRUE(e.SetGate(1, Gate{2, 24, 10, 25, 0, -1}));
    EXPECT_TRUE(e.Map().tiles == ring.map.tiles);
}
