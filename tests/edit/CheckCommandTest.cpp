// kavro-edit --check: silent and 0 on the shipped data set, one line a
// problem and 1 on a broken one, 2 when the set cannot be read.
#include <gtest/gtest.h>

#include <sstream>

#include "CourseSet.h"
#include "SetFolder.h"
#include "ToolRun.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(CheckCommand, TheShippedSetPasses) {
    ScratchFolder dir;
    ToolRun r = RunCommand(BuiltProgram("kavro-edit") + " --check " + KAVRO_BINARY_DIR, dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(CheckCommand, ABrokenSetNamesEveryProblem) {
    SetFolder set;
    TilePoint checkGate;  // round 4's check gate: its place is the gate's top-left tile
    int leakRow = 0;      // round 7's road meets the left edge in this row or the next
    {
        CourseSet s;
        ASSERT_TRUE(s.Open(set.dir));
        // Round 2: the start on the map's corner (a wall). Round 4: the check
        // gate turned round. Round 7: a road from the start tile out to the
        // map's left edge.
        ASSERT_TRUE(s.CourseAt(1).SetStart({0, 0}));
        EditCourse& r4 = s.CourseAt(3);
        Gate g = r4.Map().gates[r4.Map().checkGate];
        g.dirX = int16_t(-g.dirX);
        g.dirY = int16_t(-g.dirY);
        ASSERT_TRUE(r4.SetCheckGate(g));
        checkGate = {g.left, g.top};
        EditCourse& r7 = s.CourseAt(6);
        const int sc = r7.Map().startColumn, sr = r7.Map().startRow;
        ASSERT_TRUE(r7.Rectangle({0, sr}, {sc, sr + 1}, r7.Map().At(sc, sr)));
        leakRow = sr;
        // Round 9: the start off the map, a problem without a place.
        ASSERT_TRUE(s.CourseAt(8).SetStart({-3, 5}));
        SaveOutcome out = s.Save();
        ASSERT_TRUE(out.ok) << out.error;
    }
    ScratchFolder dir;
    ToolRun r = RunCommand(BuiltProgram("kavro-edit") + " --check " + set.dir, dir);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    // Every problem here has a place, and the line names it.
    EXPECT_TRUE(has("round 2 (column 0, row 0): the start tile is not on the road")) << r.out;
    EXPECT_TRUE(has("round 4 (column " + std::to_string(checkGate.column) + ", row " + std::to_string(checkGate.row) +
                    "): the way round the lap does not pass the check gate in its direction"))
        << r.out;
    const std::string leak = "): the road reaches the map's edge";
    EXPECT_TRUE(has("round 7 (column 0, row " + std::to_string(leakRow) + leak) ||
                has("round 7 (column 0, row " + std::to_string(leakRow + 1) + leak))
        << r.out;
    EXPECT_TRUE(has("round 9: the start tile lies outside the map")) << r.out;
    for (const std::string& l : lines) {
        const bool named = l.rfind("round 2 (", 0) == 0 || l.rfind("round 4 (", 0) == 0 || l.rfind("round 7 (", 0) == 0 ||
                           l == "round 9: the start tile lies outside the map";
        EXPECT_TRUE(named) << l;
    }
}

TEST(CheckCommand, ASetThatCannotBeReadIsStatusTwo) {
    ScratchFolder dir;
    const std::string program = BuiltProgram("kavro-edit");
    // In order: a folder that does not exist, one that exists but holds no set, no folder given,
    // and one folder too many.
    for (const std::string& args : {" --check " + (dir / "none"), " --check " + dir.Path().string(),
                                    std::string(" --check"), std::string(" --check a b")}) {
        SCOPED_TRACE(args);
        ToolRun r = RunCommand(program + args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The reason goes to the error output under the program's name, while standard output
        // stays empty, as it is kept for the problems found.
        EXPECT_EQ(r.err.rfind("kavro-edit: ", 0), 0u) << r.err;
    }
}

TEST(CheckCommand, HelpAndVersion) {
    ScratchFolder dir;
    ToolRun r = RunCommand(BuiltProgram("kavro-edit") + " --help", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: kavro-edit", 0), 0u) << r.out;
    r = RunCommand(BuiltProgram("kavro-edit") + " --version", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("kavro-edit ") + KAVRO_VERSION + "\n");
}
