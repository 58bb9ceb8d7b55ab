// The road arrows point the way: along the direction of travel of the
// course's centre line where they lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Courses.h"
#include "DataSetFixture.h"
#include "Tiles.h"
#include "course/CourseModel.h"

TEST(DataSetArrows, EveryArrowPointsAlongTheWay) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    std::vector<BuiltCourse> built;
    ASSERT_TRUE(LoadCourseSources(KAVRO_DATA_SRC, built));
    ASSERT_EQ(built.size(), size_t(CourseTable.courseCount));
    const double PI = 3.14159265358979323846;
    int arrows = 0;
    for (int c = 0; c < CourseTable.courseCount; ++c) {
        const Course& course = CourseTable.courses[c];
        const std::vector<TrackSample>& line = built[size_t(c)].line;
        for (int r = 0; r < course.height; ++r)
            for (int x = 0; x < course.width; ++x) {
                int code = course.TileAt(x, r);
                if (code < TILE_ARROW || code >= TILE_ARROW + 8) continue;
                ++arrows;
                SCOPED_TRACE("round " + std::to_string(c + 1) + " arrow at " + std::to_string(x) + "," +
                             std::to_string(r));
                // Arrow k points 45 k degrees counter-clockwise from up: on
                // the map (y down) that is (-sin, -cos).
                const double a = (code - TILE_ARROW) * 45.0 * PI / 180;
                const double ax = -std::sin(a), ay = -std::cos(a);
                // The nearest point of the centre line to the tile's middle.
                const TrackSample* near = &line[0];
                double best = 1e9;
                for (const TrackSample& t : line) {
                    double d = std::hypot(t.x - (x + 0.5), t.y - (r + 0.5));
                    if (d < best) best = d, near = &t;
                }
                EXPECT_LT(best, near->width / 2);  // on the road
                // Within half an arrow step (22.5 degrees) and the turn of
                // the line across one tile.
                double angle = std::acos(std::clamp(ax * near->dx + ay * near->dy, -1.0, 1.0)) * 180 / PI;
                EXPECT_LT(angle, 35.0) << "points " << (code - TILE_ARROW) * 45 << " degrees";
            }
    }
    // The tight bends carry arrows.
    EXPECT_GE(arrows, 16);
}
