// Course sources: what the builder refuses, and the map members it writes
// read back through the game's own map decoder in both forms.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Courses.h"
#include "Tiles.h"
#include "course/CourseLoader.h"

namespace {

// Returns the path of a new file that the caller has to remove. The process id keeps test
// processes running at once apart, and the counter keeps calls within one process apart.
std::string WriteSource(const std::string& text) {
    static int n = 0;
    std::string path = (std::filesystem::temp_directory_path() /
                        ("kavro-course-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + ".txt"))
                           .string();
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

// A format string: the two %d take the map's width and height. The points run clockwise with y
// down: up from 12,40 to 12,12, right to 52,12, down to 52,52, left to 12,52 and back to the
// first.
const char* OVAL =
    "name OVAL\n"
    "size %d %d\n"
    "time 30 10\n"
    "track\n"
    " 12 40 6 0\n 12 12 6 8\n 52 12 6 8\n 52 52 6 8\n 12 52 6 8\n"
    "end\n";

std::string Oval(int w, int h) {
    char buf[512];
    std::snprintf(buf, sizeof buf, OVAL, w, h);
    return buf;
}

// True only if the text both parses and builds; a failed parse skips the build. The result is
// copied to out on failure too, since the start box test looks at the tiles of a course that was
// refused.
bool Builds(const std::string& text, BuiltCourse* out = nullptr) {
    std::string path = WriteSource(text);
    CourseSource src;
    BuiltCourse built;
    bool ok = ParseCourse(path, src) && BuildCourse(src, built);
    std::filesystem::remove(path);
    if (out) *out = built;
    return ok;
}

}  // namespace

TEST(CourseSource, RefusesBrokenSources) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"unknown keyword", Oval(64, 64) + "speed 9\n"},
        {"map too small", Oval(20, 64)},
        {"map too large", Oval(64, 600)},
        {"no allowance", "size 64 64\ntrack\n 12 40 6 0\n 12 12 6 8\n 52 12 6 8\n 52 52 6 8\nend\n"},
        {"too few points", "size 64 64\ntime 30 10\ntrack\n 12 40 6 0\n 12 12 6 8\n 52 12 6 8\nend\n"},
        {"point off the map", "size 64 64\ntime 30 10\ntrack\n 12 40 6 0\n 12 12 6 8\n 90 12 6 8\n 52 52 6 8\n 12 52 6 8\nend\n"},
        {"repeated point", "size 64 64\ntime 30 10\ntrack\n 12 40 6 0\n 12 12 6 8\n 12 12 6 8\n 52 52 6 8\n 12 52 6 8\nend\n"},
        {"start line not on a straight up", "size 64 64\ntime 30 10\ntrack\n 12 40 6 0\n 30 12 6 8\n 52 12 6 8\n 52 52 6 8\n 12 52 6 8\nend\n"},
        {"start tile at the map's edge", "size 64 64\ntime 30 10\ntrack\n 12 60 6 0\n 12 12 6 8\n 52 12 6 8\n 52 62 6 8\n 12 62 6 8\nend\n"},
        {"bad point line", "size 64 64\ntime 30 10\ntrack\n 12 40 six 0\nend\n"},
        {"unknown theme", Oval(64, 64) + "theme moon\n"},
    };
    for (const Case& c : cases) EXPECT_FALSE(Builds(c.text)) << c.what;
    // The plain oval has to build, or the refusals of its altered copies would prove nothing.
    EXPECT_TRUE(Builds(Oval(64, 64)));
}

TEST(CourseSource, MapMembersReadBackThroughTheGameDecoder) {
    // One size for each form of the map: 64 x 64 and anything else. Both are large enough for the
    // oval, whose points reach 52.
    for (auto [w, h] : {std::pair{64, 64}, std::pair{70, 96}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        BuiltCourse built;
        ASSERT_TRUE(Builds(Oval(w, h), &built));
        std::vector<uint8_t> member = SerialiseCourse(built);
        // The third byte of the member tells the form: '2' for exactly 64 x 64, '3' for the 70 x
        // 96 map.
        EXPECT_EQ(member[2], (w == 64 && h == 64) ? '2' : '3');
        Course course;
        ASSERT_EQ(DecodeMapMember(member.data(), member.size(), course), 0);
        EXPECT_EQ(course.width, w);
        EXPECT_EQ(course.height, h);
        EXPECT_EQ(course.startColumn, built.startColumn);
        EXPECT_EQ(course.startRow, built.startRow);
        // Gate 0 is the start line and gate 1 the checkpoint, so the loop below covers both.
        EXPECT_EQ(course.checkGate, 1);
        for (int g = 0; g < 2; ++g) {
            EXPECT_EQ(course.gates[g].left, built.gates[g].left);
            EXPECT_EQ(course.gates[g].bottom, built.gates[g].bottom);
            EXPECT_EQ(course.gates[g].dirX, built.gates[g].dirX);
            EXPECT_EQ(course.gates[g].dirY, built.gates[g].dirY);
        }
        // ASSERT stops at the first wrong tile; a shifted map could otherwise report thousands, as
        // 70 x 96 has 6720.
        for (int i = 0; i < w * h; ++i) ASSERT_EQ(course.tiles[i], built.tiles[size_t(i)]) << i;
        // The start line is painted across the road.
        EXPECT_EQ(course.TileAt(built.gates[0].left + 3, built.gates[0].top), TILE_START_LINE);
        // The decoded tiles are a plain array that is released here, once for each size.
        delete[] course.tiles;
    }
}
// The car stands on a 2 x 2 tile box from the start tile down. A track that
// bends away just below the start line leaves the box's upper row on the road
// and puts a wall in its lower row: the car would start against it.
TEST(CourseSource, RefusesAStartBoxWithAWallInItsLowerRow) {
    // The last leg comes left along row 42 and turns up at column 12, only two tiles below the
    // first point at row 40. With the narrow road and a run-off of 1, that bend brings a wall into
    // the box.
    const char* text =
        "name HOOK\nsize 64 64\ntime 30 10\nrunoff 1\ntrack\n"
        " 12 40 3 0\n 12 12 3 8\n 52 12 3 8\n 52 42 3 8\n 12 42 3 3\nend\n";
    BuiltCourse b;
    EXPECT_FALSE(Builds(text, &b));
    // The lambda below indexes the tiles directly, so the refused build must have left a full 64 x
    // 64 map.
    ASSERT_EQ(b.tiles.size(), 64u * 64u);
    // dx and dy count from the start tile, and 64 is the map's width: wall(1, 1) looks one row
    // down and one column right.
    auto wall = [&](int dx, int dy) { return TileIsWall(b.tiles[size_t(b.startRow + dy) * 64 + b.startColumn + dx]); };
    // These two checks guard the fixture itself. With the upper row clear and a wall below, a
    // builder that looked only at the start tile's own row would find nothing to refuse in the
    // box.
    EXPECT_FALSE(wall(0, 0) || wall(1, 0)) << "the fixture's upper row must be clear";
    EXPECT_TRUE(wall(0, 1) || wall(1, 1)) << "the fixture's lower row must hold a wall";
}
