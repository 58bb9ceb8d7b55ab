// The wall probe by direction of motion, the hit response and the safe
// handling of probes outside the map or the mask.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "RaceFixture.h"
#include "race/Car.h"
#include "race/Walls.h"

namespace {

class WallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeRingCourse();
        SpeedFactor = 1.0;
        BuildDirectionTable();
    }
    void TearDown() override { FreeTestCourses(); }

    Course& course = CourseTable.courses[0];
    void SetTile(int col, int row, uint16_t code) { course.tiles[row * course.width + col] = code; }
};

TEST(MotionDirection, AxesAndRest) {
    EXPECT_EQ(MotionDirection(0, 1), 7);     // up
    EXPECT_EQ(MotionDirection(-1, 0), 97);   // left
    EXPECT_EQ(MotionDirection(0, -1), 186);  // down
    EXPECT_EQ(MotionDirection(1, 0), 277);   // right
    EXPECT_EQ(MotionDirection(0, 0), 277);   // no motion counts as right
    for (double a = -3.2; a < 3.2; a += 0.01) {
        int d = MotionDirection(std::cos(a), std::sin(a));
        EXPECT_GE(d, 0);
        EXPECT_LT(d, 360);
    }
}

// For a car at (160, 100) (block from tile (10, 6)) moving in each of the
// eight main directions of the car, exactly the listed tiles are probed.
TEST_F(WallsTest, ProbedCornersFollowTheDirectionOfMotion) {
    const struct {
        int sector;  // the car's heading sector
        std::set<std::pair<int, int>> probed;
    } cases[] = {
        {0, {{10, 6}, {11, 6}}},   // up: top row
        {3, {{10, 6}}},            // up-left
        {6, {{10, 6}, {10, 7}}},   // left: left column
        {9, {{10, 7}}},            // down-left
        {12, {{10, 7}, {11, 7}}},  // down: bottom row
        {15, {{11, 7}}},           // down-right
        {18, {{11, 6}, {11, 7}}},  // right: right column
        {21, {{11, 6}}},           // up-right
        {23, {{10, 6}, {11, 6}}},  // just right of up
    };
    for (const auto& c : cases) {
        for (int dc = 0; dc < 2; ++dc) {
            for (int dr = 0; dr < 2; ++dr) {
                SetTile(10 + dc, 6 + dr, WALL);
                CarState car;
                car.x = 160.5;
                car.y = 100.9;
                car.vx = 3 * DirectionTable.Cos[c.sector];
                car.vy = 3 * DirectionTable.Sin[c.sector];
                const int expect = c.probed.count({10 + dc, 6 + dr}) ? 1 : 0;
                EXPECT_EQ(CountWallHits(course, CourseTable.roadMask, car), expect)
                    << "sector " << c.sector << " tile " << 10 + dc << "," << 6 + dr;
                SetTile(10 + dc, 6 + dr, ROAD);
            }
        }
    }
}

// Every sector of the probe table: a car whose motion points into sector s
// (at the start, the middle and the end of its 15 degrees of D) probes
// exactly the listed corners of the block from tile (10, 6). The motion
// vector for a D is found by inverting step 1: D = 97 + (angle + 180).
TEST_F(WallsTest, EverySectorProbesItsRow) {
    using Corner = std::pair<int, int>;  // (dc, dr)
    const Corner TL{0, 0}, TR{1, 0}, BL{0, 1}, BR{1, 1};
    const std::vector<Corner> rows[24] = {
        {TL, TR}, {TL, TR}, {TL},     {TL},     {TL},     {TL, BL}, {TL, BL}, {TL, BL},
        {BL},     {BL},     {BL},     {BL, BR}, {BL, BR}, {BL, BR}, {BR},     {BR},
        {BR},     {TR, BR}, {TR, BR}, {TR, BR}, {TR},     {TR},     {TR},     {TL, TR},
    };
    const double pi = std::acos(-1.0);
    for (int sector = 0; sector < 24; ++sector) {
        for (double within : {0.5, 7.5, 14.5}) {
            const double degrees = 15 * sector + within - 277;
            CarState car;
            car.x = 160.5;
            car.y = 100.9;
            car.vx = 2.5 * std::cos(degrees * pi / 180);
            car.vy = 2.5 * std::sin(degrees * pi / 180);
            ASSERT_EQ(MotionDirection(car.vx, car.vy), static_cast<int>(15 * sector + within)) << sector;
            for (const Corner& corner : {TL, TR, BL, BR}) {
                SetTile(10 + corner.first, 6 + corner.second, WALL);
                int expect = 0;
                for (const Corner& probed : rows[sector]) expect += probed == corner ? 1 : 0;
                EXPECT_EQ(CountWallHits(course, CourseTable.roadMask, car), expect)
                    << "sector " << sector << " +" << within << " corner " << corner.first << "," << corner.second;
                SetTile(10 + corner.first, 6 + corner.second, ROAD);
            }
            for (const Corner& corner : {TL, TR, BL, BR}) SetTile(10 + corner.first, 6 + corner.second, WALL);
            EXPECT_EQ(CountWallHits(course, CourseTable.roadMask, car), static_cast<int>(rows[sector].size()))
                << sector;
            for (const Corner& corner : {TL, TR, BL, BR}) SetTile(10 + corner.first, 6 + corner.second, ROAD);
        }
    }
}

// The direction worked by hand for the diagonals, where the short pi and
// the long factor decide the truncation: up-left is atan2 = 3pi/4,
// (2.3561945 + 3.14159) x 57.2958279 = 315.0001, 97 + 315 = 412 -> 52;
// down-left (-3pi/4) gives 44.9999 -> 141; down-right (-pi/4) 134.99996 ->
// 231; up-right (pi/4) 225.00004 -> 322.
TEST(MotionDirection, Diagonals) {
    EXPECT_EQ(MotionDirection(-1, 1), 52);
    EXPECT_EQ(MotionDirection(-1, -1), 141);
    EXPECT_EQ(MotionDirection(1, -1), 231);
    EXPECT_EQ(MotionDirection(1, 1), 322);
}

TEST_F(WallsTest, BothCornersOfAnEdgeCount) {
    SetTile(10, 6, WALL);
    SetTile(11, 6, WALL);
    CarState car;
    car.x = 160;
    car.y = 100;
    car.vy = 2;
    EXPECT_EQ(CountWallHits(course, CourseTable.roadMask, car), 2);
}

TEST_F(WallsTest, HitPutsTheCarBackAndBounces) {
    const struct {
        double speed, slideSpeed;
        int volume;
        double speedAfter, slideAfter;
    } cases[] = {
        {6.0, 5.0, -300, -1.5, 0.375},  // a quarter back; slide takes -0.25 x the new speed
        {1.0, 1.0, -1300, -0.3, 0.075},  // at least 0.3 back
        {8.0, -1.0, 0, -2.0, 0},        // 7.5 and above: full volume; slide not positive: 0
        {0.0, 0.0, -1500, 0, 0},        // at rest: -15 dB
        {-0.5, 0.2, -1600, 0, 0},       // moving backwards: stops
        {1.5, 1.0, -1200, -0.25 * 1.5, -0.25 * (-0.25 * 1.5)},  // a quarter once it is above 0.3
        {6.0025, 5.0, -299, -0.25 * 6.0025, -0.25 * (-0.25 * 6.0025)},  // -299.5 truncates toward zero
    };
    for (const auto& c : cases) {
        SetTile(11, 6, WALL);
        CarState car;
        car.prevX = 150;
        car.prevY = 99;
        car.x = 160;  // moved into the block of (10, 6)
        car.y = 100;
        car.vx = 3;   // right: probes the right column
        car.speed = c.speed;
        car.slideSpeed = c.slideSpeed;
        car.grip = 0.5;
        car.accel = 0.05;
        car.brakeDecel = 0.02;
        car.heading = 270;
        car.yawRate = 1.5;
        RaceHarness h;
        EXPECT_EQ(TestWalls(car, course, CourseTable.roadMask), 1);
        EXPECT_EQ(car.x, 150);
        EXPECT_EQ(car.y, 99);
        EXPECT_EQ(car.speed, c.speedAfter) << c.speed;
        EXPECT_EQ(car.slideSpeed, c.slideAfter) << c.speed;
        EXPECT_EQ(car.grip, 1.0);
        EXPECT_EQ(car.accel, 0);
        EXPECT_EQ(car.brakeDecel, 0);
        EXPECT_EQ(car.heading, 270);  // heading and yaw untouched
        EXPECT_EQ(car.yawRate, 1.5);
        ASSERT_EQ(h.probe.sounds.size(), 2u);
        EXPECT_EQ(h.probe.sounds[0].call, SOUND_CONTROL_SE);
        EXPECT_EQ(h.probe.sounds[0].a, 3);
        EXPECT_EQ(h.probe.sounds[0].b, c.volume) << c.speed;
        EXPECT_EQ(h.probe.sounds[1].call, SOUND_PLAY_SE);
        EXPECT_EQ(h.probe.sounds[1].a, 3);
    }
}

TEST_F(WallsTest, RestingLeftOfAWallHitsEveryFrame) {
    SetTile(11, 6, WALL);
    CarState car;
    car.x = 160;  // on the tile boundary directly left of the wall at column 11
    car.y = 100;
    RaceHarness h;
    for (int i = 0; i < 5; ++i) {
        UpdateCar(car, 0, Racing, 60000);
        TestWalls(car, course, CourseTable.roadMask);
        EXPECT_EQ(car.speed, 0);
        EXPECT_EQ(car.x, 160);
    }
    EXPECT_EQ(h.probe.Count(SOUND_PLAY_SE, 3), 5);
}

TEST_F(WallsTest, NoHitLeavesTheCarAlone) {
    CarState car;
    car.x = 300.25;
    car.y = 400.5;
    car.vx = -2;
    car.speed = 2;
    RaceHarness h;
    EXPECT_EQ(TestWalls(car, course, CourseTable.roadMask), 0);
    EXPECT_EQ(car.x, 300.25);
    EXPECT_EQ(car.speed, 2);
    EXPECT_TRUE(h.probe.sounds.empty());
}

// Probes that the map or the mask does not cover count as walls.
TEST_F(WallsTest, OutsideTheMapOrTheMaskIsAWall) {
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, 5, 5), 0);
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, 0, 5), 1);    // the ring
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, -1, 5), 1);
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, 64, 5), 1);
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, 5, -1), 1);
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, 5, 64), 1);   // the filler row
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, 5, 900), 1);
    SetTile(5, 5, 255);
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, 5, 5), 0);
    SetTile(5, 5, 256);
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, 5, 5), 1);
    SetTile(5, 5, FILLER_TILE);
    EXPECT_EQ(IsWallTile(course, CourseTable.roadMask, 5, 5), 1);

    // A car whose block reaches past the map edge, or lies beyond it.
    for (const auto& pos : std::vector<std::pair<double, double>>{{1020, 500}, {-40, 500}, {500, 1030}, {500, -20}}) {
        CarState car;
        car.x = pos.first;
        car.y = pos.second;
        car.vx = 0;
        car.vy = -1;  // down: bottom row
        EXPECT_GT(CountWallHits(course, CourseTable.roadMask, car), 0) << pos.first << "," << pos.second;
    }
}

TEST_F(WallsTest, MapWithoutWallsStillStopsAtItsEdge) {
    for (int row = 0; row < 64; ++row) {
        for (int col = 0; col < 64; ++col) SetTile(col, row, ROAD);
    }
    CarState car;
    car.x = 1008;  // last column: the block's right column is outside
    car.y = 500;
    car.vx = 3;
    EXPECT_EQ(CountWallHits(course, CourseTable.roadMask, car), 2);
    car.x = 500;
    car.y = 1008;  // last row: the bottom row is the filler row
    car.vx = 0;
    car.vy = -3;
    EXPECT_EQ(CountWallHits(course, CourseTable.roadMask, car), 2);
}

}  // namespace
