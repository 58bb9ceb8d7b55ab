// The camera rule and the incremental playfield repair: after every frame of
// a scripted race the playfield must show exactly what a full redraw of the
// map at the current scroll shows, apart from the car and the messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DisplayFixture.h"
#include "PlayfieldCheck.h"
#include "race/RaceDisplay.h"
#include "race/RaceRun.h"

using namespace racedisplay;

namespace {

// A scripted drive: straight runs between waypoints at speeds of 1 to 8
// pixels a frame, along every edge of the map, diagonals and sharp turns.
struct Drive {
    std::vector<std::pair<int, int>> points;
    size_t next = 1;
    int frame = 0;
    bool done() const { return next >= points.size(); }
    void Step(CarState& car) {
        if (done()) {
            car.vx = car.vy = 0;
            return;
        }
        double speed = 1 + (frame++ / 7) % 8;
        double tx = points[next].first, ty = points[next].second;
        double dx = tx - car.x, dy = ty - car.y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d <= speed) {
            car.x = tx;
            car.y = ty;
            ++next;
        } else {
            car.x += dx / d * speed;
            car.y += dy / d * speed;
        }
        car.vx = dx;
        car.vy = -dy;  // positive upwards
        car.headingSector = (frame / 5) % 24;
    }
};

class RaceView : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST(RaceView, SetUpViewCentresTheStartAndClampsAtTheMap) {
    WindowFixture f(true);
    ASSERT_TRUE(f.ok);
    FixtureCourse fc;
    fc.Build(CourseTable.courses[0], 64, 128);
    RaceRun run;
    run.car.x = 520;
    run.car.y = 1032;
    SetUpView(run);
    EXPECT_EQ(run.scrollX, 192);
    EXPECT_EQ(run.scrollY, 736);
    EXPECT_EQ(run.carScreenX, 328);
    EXPECT_EQ(run.carScreenY, 296);
    EXPECT_EQ(f.display.frames.size(), 2u);

    // Near the map's origin and far corner the scroll stops at the map.
    run.car.x = 40;
    run.car.y = 30;
    SetUpView(run);
    EXPECT_EQ(run.scrollX, 0);
    EXPECT_EQ(run.scrollY, 0);
    EXPECT_EQ(run.carScreenX, 40);
    run.car.x = 1020;
    run.car.y = 2040;
    SetUpView(run);
    EXPECT_EQ(run.scrollX, 64 * 16 - 512);
    EXPECT_EQ(run.scrollY, 128 * 16 - 448);
    EXPECT_EQ(run.carScreenX, 1020 - 512);
}

TEST(RaceView, ScrollStartsAtTheZoneEdgeAndFreezesTheSprite) {
    WindowFixture f(true);
    ASSERT_TRUE(f.ok);
    FixtureCourse fc;
    fc.Build(CourseTable.courses[0], 64, 64);
    RaceRun run;
    run.car.x = 520;
    run.car.y = 500;
    SetUpView(run);  // scroll (192, 204)
    run.car.x = 192 + 320;
    run.car.vx = 3;
    UpdateView(run);
    ASSERT_EQ(run.carScreenX, 320);
    std::vector<int> screen, scroll;
    for (int i = 0; i < 6; ++i) {
        run.car.x += 3;
        UpdateView(run);
        screen.push_back(run.carScreenX);
        scroll.push_back(run.scrollX);
    }
    EXPECT_EQ(screen, (std::vector<int>{323, 326, 329, 329, 329, 329}));
    EXPECT_EQ(scroll, (std::vector<int>{192, 192, 192, 196, 199, 202}));

    // Moving back inwards: no scroll, the screen position follows the car.
    run.car.vx = -3;
    run.car.x -= 3;
    UpdateView(run);
    EXPECT_EQ(run.scrollX, 202);
    EXPECT_EQ(run.carScreenX, int(run.car.x) - 202);

    // At the right edge of the map the car drives on without scrolling.
    run.scrollX = 64 * 16 - 512;
    run.carScreenX = 330;
    run.car.x = run.scrollX + 330;
    run.car.vx = 4;
    for (int i = 0; i < 10; ++i) {
        run.car.x += 4;
        UpdateView(run);
    }
    EXPECT_EQ(run.scrollX, 64 * 16 - 512);
    EXPECT_EQ(run.carScreenX, 370);

    // Vertically the zone is 184-264 and vy is positive upwards.
    run.carScreenY = 265;
    run.scrollY = 100;
    run.car.y = 100 + 268;
    run.car.vy = -3;
    UpdateView(run);
    EXPECT_EQ(run.scrollY, 368 - 264);
    EXPECT_EQ(run.carScreenY, 265);
    run.car.vy = 3;  // moving up while low on the screen: no scroll
    run.car.y -= 3;
    UpdateView(run);
    EXPECT_EQ(run.scrollY, 104);
    EXPECT_EQ(run.carScreenY, 365 - 104);
}

// The whole race, countdown to the finish phase, in both display modes.
TEST_P(RaceView, RepairedPlayfieldEqualsFullRedrawEveryFrame) {
    WindowFixture f(GetParam());
    ASSERT_TRUE(f.ok);
    FixtureCourse fc;
    fc.Build(CourseTable.courses[0], 64, 48);
    const Course& c = CourseTable.courses[0];
    MapImage map(f.w(), c);
    f.display.keep = false;
    readyBlink = 0;

    RaceRun run;
    run.totalLaps = 3;
    run.remainingMs = 60000;
    run.car.x = 520;
    run.car.y = 400;
    SetUpView(run);
    int bad = PlayfieldMismatches(f.w(), map, run, {SpriteBox(run)}, "set-up");

    for (int count = 4; count >= 0; --count) {
        run.raceTicks = count;
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(DrawCountdownFrame(run), 1);
            std::vector<Box> boxes{SpriteBox(run), TextBox(216, 224, 5)};
            if (count < 3) boxes.push_back(TextBox(248, 244, 1));
            bad += PlayfieldMismatches(f.w(), map, run, boxes, "countdown " + std::to_string(count));
        }
    }

    Drive drive;
    drive.points = {{520, 400}, {1000, 400}, {1000, 744}, {8, 744},   {8, 8},   {1000, 8},
                    {500, 380}, {20, 700},   {980, 30},  {985, 700}, {983, 20}, {500, 360},
                    {505, 362}, {0, 0},      {1008, 0},  {1008, 752}, {0, 752},  {0, 0},
                    {300, 200}};
    run.raceTicks = -1;
    int frames = 0;
    CourseTable.lapTimes[0] = 61234;
    CourseTable.lapTimes[1] = 59876;
    CourseTable.lapTimes[2] = 60001;
    while (!drive.done()) {
        drive.Step(run.car);
        UpdateView(run);
        ++frames;
        run.lapsDone = frames / 400;
        if (run.lapsDone >= 3 && run.state != Finished) run.state = Finished;
        run.lapClock[LAP_MILLIS] = (frames * 17) % 1000;
        ASSERT_EQ(DrawRacingFrame(run), 1);
        bad += PlayfieldMismatches(f.w(), map, run, RacingExclusions(run), "racing frame " + std::to_string(frames));
        ASSERT_LT(bad, 5);
        run.raceTicks += 1;
        if (run.state == Finished) run.finishTicks += 1;
        run.remainingMs -= 17;
    }
    EXPECT_GT(frames, 1200);
    EXPECT_EQ(run.state, Finished);  // the finish was reached while still driving

    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(DrawFinishFrame(run), 1);
        std::vector<Box> boxes{SpriteBox(run)};
        AddEndMessages(run, boxes);
        bad += PlayfieldMismatches(f.w(), map, run, boxes, "finish frame " + std::to_string(i));
        run.finishTicks += 1;
    }
    EXPECT_EQ(bad, 0);
}

// A time-up while the car still slides, with the view scrolling.
TEST_P(RaceView, TimeUpMessageIsRepairedWhileScrolling) {
    WindowFixture f(GetParam());
    ASSERT_TRUE(f.ok);
    FixtureCourse fc;
    fc.Build(CourseTable.courses[0], 40, 40);
    const Course& c = CourseTable.courses[0];
    MapImage map(f.w(), c);
    f.display.keep = false;
    RaceRun run;
    run.totalLaps = 2;
    run.car.x = 330;
    run.car.y = 320;
    SetUpView(run);
    run.raceTicks = 300;
    run.state = TimeUp;
    Drive drive;
    drive.points = {{330, 320}, {620, 320}, {620, 600}, {30, 600}, {30, 30}, {330, 320}};
    int bad = 0, frames = 0;
    while (!drive.done()) {
        drive.Step(run.car);
        UpdateView(run);
        ASSERT_EQ(DrawRacingFrame(run), 1);
        bad += PlayfieldMismatches(f.w(), map, run, RacingExclusions(run), "time-up frame " + std::to_string(++frames));
        ASSERT_LT(bad, 5);
        run.finishTicks += 1;
    }
    EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(BothDisplayModes, RaceView, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Window" : "FullScreen"; });

TEST(RaceView, TileBlocksNeverReadBeyondTheMap) {
    WindowFixture f(true);
    ASSERT_TRUE(f.ok);
    // The tile array holds exactly the map: any read beyond it is caught by
    // the address sanitizer, and no filler tile may be drawn.
    Course c;
    std::vector<uint16_t> tiles(32 * 28, FIRST_MAP_TILE + 5);
    c.width = 32;
    c.height = 28;
    c.tiles = tiles.data();
    Surface& back = f.w().graphics.Back();
    std::fill(back.pixels.begin(), back.pixels.end(), 0x123456u);
    // Blocks at the right and bottom edges, beyond them, and at negative
    // map positions.
    const int blocks[][2] = {{500, 440}, {511, 447}, {520, 200}, {200, 460}, {-40, -40}, {-8, 100}};
    for (const auto& b : blocks) RedrawTileBlock(c, b[0], b[1], 0, 0);
    RestoreMessageArea(c, 400, 300, 0, 0);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            uint32_t v = back.pixels[static_cast<size_t>(y) * SCREEN_WIDTH + x];
            bool inPlayfield = x < PLAYFIELD_W && y >= 20 && y < 20 + PLAYFIELD_H;
            if (!inPlayfield) {
                ASSERT_EQ(v, 0x123456u) << "drawn outside the playfield at " << x << "," << y;
            } else if (v != 0x123456u) {
                ASSERT_EQ(v, MapPixel(f.w(), c, 0, 0, x, y - 20)) << x << "," << y;
            }
        }
    // The block at (500, 440) drew the visible part of tile (31, 27).
    EXPECT_EQ(back.pixels[static_cast<size_t>(20 + 447) * SCREEN_WIDTH + 511], MapPixel(f.w(), c, 0, 0, 511, 447));
}
