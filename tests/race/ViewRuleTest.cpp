// The camera rule of a racing frame, in every direction: the car's box moves
// freely on the playfield within x 184-328 and y 184-264; outside that zone,
// moving outwards, the map scrolls so that the car's integer position sits on
// the zone's edge (clamped to the map), and its screen position is frozen.
// Each expected value is worked from the rule for the case's numbers.
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "race/RaceDisplay.h"

namespace {

struct ViewCase {
    const char* name;
    int scrollX, scrollY, screenX, screenY;  // before
    double x, y, vx, vy;                      // the car after the wall test (vy positive up)
    int expScrollX, expScrollY, expScreenX, expScreenY;
};

// One racing frame's view update of course 0 from the case's view and car.
void ExpectView(const ViewCase& c) {
    RaceRun run;
    run.scrollX = c.scrollX;
    run.scrollY = c.scrollY;
    run.carScreenX = c.screenX;
    run.carScreenY = c.screenY;
    run.car.x = c.x;
    run.car.y = c.y;
    run.car.vx = c.vx;
    run.car.vy = c.vy;
    UpdateView(run);
    EXPECT_EQ(run.scrollX, c.expScrollX) << c.name;
    EXPECT_EQ(run.scrollY, c.expScrollY) << c.name;
    EXPECT_EQ(run.carScreenX, c.expScreenX) << c.name;
    EXPECT_EQ(run.carScreenY, c.expScreenY) << c.name;
}

// The ring course is 64 x 64 tiles: scroll limits 1024 - 512 = 512 and
// 1024 - 448 = 576.
TEST(ViewRule, ScrollsInEveryDirectionByTheRule) {
    MakeRingCourse();
    const ViewCase cases[] = {
        // Right: from screen x above 328, scrollX = min(xi - 328, 512).
        {"right", 100, 300, 329, 200, 432.9, 500, 3, 0, 432 - 328, 300, 329, 500 - 300},
        {"right, clamped at the map", 510, 300, 329, 200, 844, 500, 5, 0, 512, 300, 329, 200},
        {"right at the map's edge", 512, 300, 330, 200, 846, 500, 4, 0, 512, 300, 846 - 512, 200},
        {"right of the zone moving left", 100, 300, 340, 200, 438, 500, -2, 0, 100, 300, 338, 200},
        {"on the zone's right edge", 100, 300, 328, 200, 431, 500, 3, 0, 100, 300, 331, 200},
        {"right of the zone, standing", 100, 300, 340, 200, 441, 500, 0, 0, 100, 300, 341, 200},
        // Left: from screen x below 184, scrollX = max(xi - 184, 0).
        {"left", 200, 300, 183, 200, 380.5, 500, -3, 0, 380 - 184, 300, 183, 200},
        {"left, clamped at 0", 2, 300, 183, 200, 182, 500, -3, 0, 0, 300, 183, 200},
        {"left at the map's edge", 0, 300, 100, 200, 97, 500, -3, 0, 0, 300, 97, 200},
        {"on the zone's left edge", 200, 300, 184, 200, 381, 500, -3, 0, 200, 300, 181, 200},
        {"left of the zone moving right", 200, 300, 150, 200, 351, 500, 0.5, 0, 200, 300, 151, 200},
        // Up (vy above 0): from screen y below 184, scrollY = max(yi - 184, 0).
        {"up", 100, 300, 250, 183, 350, 480.7, 0, 3, 100, 480 - 184, 250, 183},
        {"up, clamped at 0", 100, 3, 250, 183, 350, 182, 0, 3, 100, 0, 250, 183},
        {"up at the map's edge", 100, 0, 250, 100, 350, 97, 0, 3, 100, 0, 250, 97},
        {"on the zone's top edge", 100, 300, 250, 184, 350, 481, 0, 3, 100, 300, 250, 181},
        {"above the zone moving down", 100, 300, 250, 183, 350, 484, 0, -1, 100, 300, 250, 184},
        // Down (vy below 0): from screen y above 264, scrollY = min(yi - 264, 576).
        {"down", 100, 100, 250, 265, 350, 368.2, 0, -3, 100, 368 - 264, 250, 265},
        {"down, clamped at the map", 100, 575, 250, 265, 350, 845, 0, -5, 100, 576, 250, 265},
        {"down at the map's edge", 100, 576, 250, 300, 350, 881, 0, -5, 100, 576, 250, 305},
        {"on the zone's bottom edge", 100, 100, 250, 264, 350, 367, 0, -3, 100, 100, 250, 267},
        {"below the zone moving up", 100, 100, 250, 265, 350, 362, 0, 3, 100, 100, 250, 262},
        {"below the zone, standing", 100, 100, 250, 270, 350, 371, 0, 0, 100, 100, 250, 271},
        // Both axes at once.
        {"up and right", 100, 300, 329, 183, 432, 480, 3, 3, 432 - 328, 480 - 184, 329, 183},
        {"down and left", 200, 100, 183, 265, 380, 368, -3, -3, 380 - 184, 368 - 264, 183, 265},
    };
    for (const ViewCase& c : cases) ExpectView(c);
    FreeTestCourses();
}

// On maps that are not square each axis stops at its own size: the scroll
// limits are width x 16 - 512 across and height x 16 - 448 down. A tall map
// of 64 x 128 tiles: 512 and 2048 - 448 = 1600; a wide one of 128 x 64:
// 2048 - 512 = 1536 and 576.
TEST(ViewRule, EachAxisStopsAtItsOwnMapSize) {
    MakeRingCourse();
    Course& course = CourseTable.courses[0];
    const struct {
        int width, height;  // tiles
        ViewCase view;
    } cases[] = {
        {64, 128, {"down on a tall map", 100, 1000, 250, 265, 350, 1400.5, 0, -3, 100, 1400 - 264, 250, 265}},
        {64, 128, {"down, clamped on a tall map", 100, 1598, 250, 265, 350, 1870, 0, -5, 100, 1600, 250, 265}},
        {64, 128, {"down at a tall map's edge", 100, 1600, 250, 300, 350, 1905, 0, -5, 100, 1600, 250, 305}},
        {64, 128, {"right stops at 512 on a tall map", 510, 300, 329, 200, 844, 500, 5, 0, 512, 300, 329, 200}},
        {128, 64, {"right on a wide map", 1000, 300, 329, 200, 1400.9, 500, 3, 0, 1400 - 328, 300, 329, 200}},
        {128, 64, {"right, clamped on a wide map", 1534, 300, 329, 200, 1870, 500, 5, 0, 1536, 300, 329, 200}},
        {128, 64, {"down stops at 576 on a wide map", 100, 575, 250, 265, 350, 845, 0, -5, 100, 576, 250, 265}},
    };
    for (const auto& m : cases) {
        course.width = m.width;  // the view reads only the map's size
        course.height = m.height;
        ExpectView(m.view);
    }
    course.width = 64;
    course.height = 64;
    FreeTestCourses();
}

// A drive across the zone's edge and back: while scrolling the car stays on
// the zone's edge in map terms (scroll + 328 = xi) and its screen position
// keeps the value it had when the scroll began.
TEST(ViewRule, ScrollKeepsTheCarOnTheZoneEdge) {
    MakeRingCourse();
    RaceRun run;
    run.scrollX = 100;
    run.carScreenX = 320;
    run.scrollY = 300;
    run.carScreenY = 200;
    run.car.x = 420;
    run.car.y = 500;
    run.car.vx = 3;
    const int expectScreen[] = {323, 326, 329, 329, 329, 329};
    const int expectScroll[] = {100, 100, 100, 432 - 328, 435 - 328, 438 - 328};
    for (int i = 0; i < 6; ++i) {
        run.car.x += 3;
        UpdateView(run);
        EXPECT_EQ(run.carScreenX, expectScreen[i]) << i;
        EXPECT_EQ(run.scrollX, expectScroll[i]) << i;
    }
    FreeTestCourses();
}

}  // namespace
