// No wall or kerb shape of any course can hold the car; and the trap check
// itself, on small hand-made maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataSetFixture.h"
#include "DriveLoop.h"
#include "TrapCheck.h"
#include "course/CourseModel.h"
#include "race/RaceRun.h"

namespace {

// A 64 x 64 map of road (code 0) inside walls (code 1), with the walls that
// draw() adds.
struct Plan {
    std::vector<uint16_t> tiles = std::vector<uint16_t>(64 * 65, 0);
    uint8_t mask[256] = {};
    Course course;
    Plan() {
        mask[1] = 1;
        for (int i = 0; i < 64; ++i) Wall(i, 0), Wall(i, 63), Wall(0, i), Wall(63, i);
        for (int c = 0; c < 64; ++c) tiles[64 * 64 + c] = 1;
        course.width = 64;
        course.height = 64;
        course.tiles = tiles.data();
    }
    void Wall(int c, int r) { tiles[size_t(r) * 64 + c] = 1; }
};

}  // namespace

// The bound of the check: nose-first against a long straight wall, at every
// heading and every place across the tile, the better steering frees the car
// in time with every tune and at both paces; turned away from the wall the
// car is off at once.
TEST(TrapCheck, StraightWallFreesTheCarInTime) {
    Plan p;
    for (int c = 1; c < 63; ++c)
        for (int r = 1; r < 10; ++r) p.Wall(c, r);
    const double bound = TrapCheckOptions{}.seconds;
    for (int tune = 0; tune < 3; ++tune)
        for (double f : {1.0, WINDOW_SPEED_FACTOR}) {
            SCOPED_TRACE("tune " + std::to_string(tune) + " speed factor " + std::to_string(f));
            TrapCheckOptions o;
            o.carTune = tune;
            o.speedFactor = f;
            for (int c = 20; c < 40; ++c) EXPECT_TRUE(IsTrapStart(p.course, p.mask, c, 10));
            std::vector<Trap> traps = FindTraps(p.course, p.mask, o);
            for (const Trap& t : traps) EXPECT_FALSE(t.row == 10 && t.column >= 4 && t.column <= 58) << t.column;
            CarTuningType tuning;
            LoadCarTuning(tuning, tune);
            for (int oy = 0; oy < 16; ++oy)
                for (int k = 0; k < 24; ++k) {
                    int l = FramesToGetFree(p.course, p.mask, 30 * 16 + 8, 10 * 16 + oy, k * 15.0, INPUT_LEFT, bound, tuning, f);
                    int r = FramesToGetFree(p.course, p.mask, 30 * 16 + 8, 10 * 16 + oy, k * 15.0, INPUT_RIGHT, bound, tuning, f);
                    EXPECT_TRUE(l > 0 || r > 0) << "sector " << k << " y offset " << oy;
                }
            // Facing straight down, away from the wall: a tile from rest under
            // full throttle (accel grows by 0.008 a frame up to 0.06) takes
            // about 22 reference frames, so the car is free within half a
            // second.
            int frames = FramesToGetFree(p.course, p.mask, 30 * 16 + 8, 10 * 16 + 8, 180, INPUT_LEFT, bound, tuning, f);
            EXPECT_GT(frames, 0);
            EXPECT_LT(frames * REF_FRAME_MS / f, 500);
            // Head-on it bounces and turns a little each time: more than a
            // second.
            frames = FramesToGetFree(p.course, p.mask, 30 * 16 + 8, 10 * 16 + 8, 0, INPUT_LEFT, bound, tuning, f);
            EXPECT_GT(frames * REF_FRAME_MS / f, 1000);
        }
    SpeedFactor = 1.0;
}

// A blind alley two tiles wide: the car cannot turn round in it, so facing
// its end it is held whatever it steers; facing out it drives off.
TEST(TrapCheck, FindsABlindAlley) {
    Plan p;
    // Road only in columns 30-31 from row 20 down; walls elsewhere above.
    for (int r = 1; r < 20; ++r)
        for (int c = 1; c < 63; ++c) p.Wall(c, r);
    for (int r = 20; r < 30; ++r)
        for (int c = 1; c < 63; ++c)
            if (c < 30 || c > 31) p.Wall(c, r);
    auto traps = FindTraps(p.course, p.mask, {});
    bool endHeldFacingUp = false;
    for (const Trap& t : traps) {
        if (t.column != 30) continue;  // the room's square corners below hold it too
        if (t.row == 20 && t.headingSector == 0) endHeldFacingUp = true;
        // Facing down the alley the car gets out.
        EXPECT_NE(t.headingSector, 12) << t.row;
    }
    EXPECT_TRUE(endHeldFacingUp);
    EXPECT_FALSE(IsTrapStart(p.course, p.mask, 31, 20));  // the car's box would reach the wall
    EXPECT_TRUE(IsTrapStart(p.course, p.mask, 30, 20));
    EXPECT_FALSE(IsTrapStart(p.course, p.mask, 30, 45));  // open road, no wall near
}

// The starts the check tries: the car's 2 x 2 box all road, and a wall
// somewhere in the ring of twelve tiles round it. One wall at every place
// from two tiles outside the ring to inside the box; and the map's border
// as the ring's wall on each side, or under the box.
TEST(TrapCheck, StartsAreTheBoxOnRoadWithAWallInItsRing) {
    for (int dr = -3; dr <= 4; ++dr)
        for (int dc = -3; dc <= 4; ++dc) {
            Plan p;
            p.Wall(30 + dc, 30 + dr);
            const bool inBox = dc >= 0 && dc <= 1 && dr >= 0 && dr <= 1;
            const bool inRing = !inBox && dc >= -1 && dc <= 2 && dr >= -1 && dr <= 2;
            EXPECT_EQ(IsTrapStart(p.course, p.mask, 30, 30), inRing) << "wall at " << dc << "," << dr;
        }
    Plan p;  // border walls in columns and rows 0 and 63
    struct Case {
        int column, row;
        bool start;
    } cases[] = {
        {1, 30, true},  {2, 30, false},  // the left border in the ring, then just outside it
        {61, 30, true}, {60, 30, false}, {62, 30, false},  // right: in the ring, outside, under the box
        {30, 1, true},  {30, 2, false},
        {30, 61, true}, {30, 60, false}, {30, 62, false},
        {0, 30, false}, {-1, 30, false}, {63, 63, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTrapStart(p.course, p.mask, c.column, c.row), c.start) << c.column << "," << c.row;
}

// Every course, every tune, window and NO-WAIT pacing.
TEST(DataSetTraps, NoShapeHoldsTheCar) {
    ASSERT_TRUE(DataSet::Load()) << DataSet::loadError;
    for (int c = 0; c < CourseTable.courseCount; ++c)
        for (double f : {1.0, WINDOW_SPEED_FACTOR})
            for (int tune = 0; tune < 3; ++tune) {
                TrapCheckOptions o;
                o.carTune = tune;
                o.speedFactor = f;
                auto traps = FindTraps(CourseTable.courses[c], CourseTable.roadMask, o);
                std::string where;
                for (const Trap& t : traps)
                    where += " (" + std::to_string(t.column) + "," + std::to_string(t.row) + " sector " +
                             std::to_string(t.headingSector) + ")";
                EXPECT_TRUE(traps.empty()) << "round " << c + 1 << " tune " << tune << " speed factor " << f << where;
            }
    SpeedFactor = 1.0;
}
