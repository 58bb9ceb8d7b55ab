// The sixteen courses as the game loads them: forms and sizes, start and
// gates, walls all round, and the records template.
#include <gtest/gtest.h>

#include <cstdio>
#include <queue>
#include <string>
#include <vector>

#include "DataSetFixture.h"
#include "course/CourseModel.h"
#include "race/Walls.h"

namespace {

bool IsWall(const Course& c, int col, int row) { return IsWallTile(c, CourseTable.roadMask, col, row) != 0; }

}  // namespace

TEST(DataSetCourses, AllSixteenLoadWithBothMapForms) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    EXPECT_EQ(CourseTable.raceLaps, 3);
    EXPECT_STREQ(CourseTable.coursePrefix, "STD");
    int byteMaps = 0, wordMaps = 0;
    for (int c = 0; c < 16; ++c) {
        const Course& course = CourseTable.courses[c];
        SCOPED_TRACE("course " + std::to_string(c + 1));
        (course.width == 64 && course.height == 64 ? byteMaps : wordMaps) += 1;
        EXPECT_LE(course.width, 511);
        EXPECT_LE(course.height, 511);
        EXPECT_GT(course.timeLimit, 0);
        EXPECT_GT(course.lapExtension, 0);
        for (int k = 0; k < RANK_PLACES; ++k) {
            // Empty places that any finished race beats.
            EXPECT_TRUE(course.lapRanking[k].IsEmpty());
            EXPECT_TRUE(course.totalRanking[k].IsEmpty());
            EXPECT_GE(course.totalRanking[k].time, 10u * 60 * 1000 - 1);
        }
    }
    EXPECT_GE(byteMaps, 4);
    EXPECT_GE(wordMaps, 4);
}

TEST(DataSetCourses, StartLineAcrossTheRoadWithTheCarJustBehindIt) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    for (int c = 0; c < 16; ++c) {
        const Course& course = CourseTable.courses[c];
        SCOPED_TRACE("course " + std::to_string(c + 1));
        const Gate& start = course.gates[0];
        // Crossed moving up, since the car starts facing up.
        EXPECT_EQ(start.dirX, 0);
        EXPECT_LT(start.dirY, 0);
        // The line spans the drivable width: walls just beyond both ends.
        EXPECT_TRUE(IsWall(course, start.left - 1, start.top));
        EXPECT_TRUE(IsWall(course, start.right, start.top));
        for (int x = start.left; x < start.right; ++x) EXPECT_FALSE(IsWall(course, x, start.top));
        // The car's box lies below the line, within two tiles of it, and
        // inside the line's columns.
        int carTop = course.startRow * 16 + 8, carLeft = course.startColumn * 16 + 8;
        EXPECT_GT(carTop, start.bottom * 16);
        EXPECT_LE(carTop, start.bottom * 16 + 32);
        EXPECT_GE(carLeft, start.left * 16);
        EXPECT_LE(carLeft + 16, start.right * 16);
        // The checkpoint is another gate with a direction.
        ASSERT_GT(course.checkGate, 0);
        const Gate& check = course.gates[course.checkGate];
        EXPECT_TRUE(check.dirX != 0 || check.dirY != 0);
    }
}

TEST(DataSetCourses, ClosedByWalls) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    for (int c = 0; c < 16; ++c) {
        const Course& course = CourseTable.courses[c];
        SCOPED_TRACE("course " + std::to_string(c + 1));
        const int W = course.width, H = course.height;
        std::vector<char> seen(size_t(W) * H, 0);
        std::queue<std::pair<int, int>> q;
        q.push({course.startColumn, course.startRow});
        seen[size_t(course.startRow) * W + course.startColumn] = 1;
        bool reachesEdge = false;
        int reached = 0;
        while (!q.empty()) {
            auto [x, y] = q.front();
            q.pop();
            ++reached;
            ASSERT_FALSE(IsWall(course, x, y));
            if (x == 0 || y == 0 || x == W - 1 || y == H - 1) reachesEdge = true;
            const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (auto& v : d) {
                int nx = x + v[0], ny = y + v[1];
                if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
                size_t i = size_t(ny) * W + nx;
                if (seen[i] || IsWall(course, nx, ny)) continue;
                seen[i] = 1;
                q.push({nx, ny});
            }
        }
        EXPECT_FALSE(reachesEdge);
        // The checkpoint lies on the same road as the start.
        const Gate& check = course.gates[course.checkGate];
        bool checkReached = false;
        for (int y = check.top; y < std::max<int>(check.top + 1, check.bottom); ++y)
            for (int x = check.left; x < std::max<int>(check.left + 1, check.right); ++x)
                if (x >= 0 && y >= 0 && x < W && y < H && seen[size_t(y) * W + x]) checkReached = true;
        EXPECT_TRUE(checkReached);
        EXPECT_GT(reached, 200);
    }
}

TEST(DataSetCourses, RoadMaskMarksOnlyTheRoadAsPassable) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    int passable = 0;
    for (int code = 0; code < 256; ++code) passable += CourseTable.roadMask[code] == 0;
    // Asphalt, lines, arrows, kerbs and run-off; the car frames' cells, the
    // barriers and the scenery are walls.
    EXPECT_GT(passable, 30);
    EXPECT_LT(passable, 100);
    for (int code = 0; code < 96; ++code) EXPECT_NE(CourseTable.roadMask[code], 0) << code;
}
