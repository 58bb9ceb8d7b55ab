// Every rule of the checks, with a small course that breaks it and the
// course that passes; and the driver part: traps, the driver's three laps,
// its line and the suggested allowance.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "Fixtures.h"
#include "Validation.h"
#include "course/CourseModel.h"
#include "race/Car.h"
#include "race/RaceProbe.h"
#include "race/RaceRun.h"

namespace {

std::vector<Rule> Rules(const std::vector<Problem>& problems) {
    std::vector<Rule> rules;
    for (const Problem& p : problems) rules.push_back(p.rule);
    return rules;
}

struct RuleCase {
    const char* name;
    std::function<void(RingCourse&)> change;
    std::vector<Rule> expect;
};

}  // namespace

TEST(CheckCourse, EveryRuleFailsOnItsOwnCase) {
    const int W = RingCourse::SIZE;
    const std::vector<RuleCase> cases = {
        {"the ring as made", [](RingCourse&) {}, {}},
        {"a gap in the outer wall",
         [](RingCourse& r) {
             r.Set(0, 30, ROAD);
             r.Set(1, 30, ROAD);
         },
         {Rule::NotClosed}},
        {"a gap between two wall corners counts as open",
         [](RingCourse& r) {
             r.Set(1, 30, ROAD);
             r.Set(0, 31, ROAD);
         },
         {Rule::NotClosed}},
        {"the start on a wall", [](RingCourse& r) { r.map.startColumn = 0; }, {Rule::StartOffRoad}},
        {"the start off the map", [](RingCourse& r) { r.map.startRow = 60; }, {Rule::StartOffRoad}},
        {"the car's box on the start touches the island", [](RingCourse& r) { r.map.startColumn = 9; },
         {Rule::StartOffRoad}},
        {"the start gate in the island", [](RingCourse& r) { r.map.gates[0] = Gate{14, 20, 20, 21, 0, -1}; },
         {Rule::StartGateOffRoad}},
        {"the start gate without a direction", [](RingCourse& r) { r.map.gates[0].dirY = 0; },
         {Rule::StartGateOffRoad}},
        {"the start gate an empty rectangle", [](RingCourse& r) { r.map.gates[0].left = 12; },
         {Rule::StartGateOffRoad}},
        {"the check gate off the map", [](RingCourse& r) { r.map.gates[1] = Gate{100, 100, 104, 101, 0, 1}; },
         {Rule::CheckGateOffRoad}},
        {"the check gate is gate 0", [](RingCourse& r) { r.map.checkGate = 0; }, {Rule::CheckGateOffRoad}},
        {"the check gate the wrong way round", [](RingCourse& r) { r.map.gates[1].dirY = -1; },
         {Rule::GatesNotOnTheWay}},
        {"a check gate across the lap's way, in its sense, on the top straight",
         [W](RingCourse& r) { r.map.gates[1] = Gate{20, 2, 21, 10, 1, 0}; }, {}},
        {"the same the wrong way round", [W](RingCourse& r) { r.map.gates[1] = Gate{20, 2, 21, 10, -1, 0}; },
         {Rule::GatesNotOnTheWay}},
        {"the top straight blocked: the lap does not come round",
         [](RingCourse& r) {
             for (int row = 2; row < 10; ++row) r.Set(20, row, WALL);
         },
         {Rule::GatesNotOnTheWay, Rule::GatesNotOnTheWay}},
        // The left straight is road on columns 2 to 9 between walls on 1 and 10.
        {"the start gate a tile short of the right wall", [](RingCourse& r) { r.map.gates[0].right = 9; },
         {Rule::GateGap}},
        {"the start gate a tile short of the left wall", [](RingCourse& r) { r.map.gates[0].left = 3; },
         {Rule::GateGap}},
        {"the start gate over the walls on both sides", [](RingCourse& r) {
             r.map.gates[0].left = 1;
             r.map.gates[0].right = 11;
         },
         {}},
        {"the check gate short of the wall, its gap closed by a wall tile", [](RingCourse& r) {
             r.map.gates[1].right = 37;
             r.Set(37, 20, WALL);
         },
         {}},
        {"the check gate three tiles thick, a tile short of its wall", [W](RingCourse& r) {
             r.map.gates[1] = Gate{31, 19, W - 2, 22, 0, 1};
         },
         {Rule::GateGap}},
        {"the start beyond the start gate", [](RingCourse& r) { r.map.startRow = 16; }, {Rule::StartNotBeforeGate}},
        {"the start on the start gate", [](RingCourse& r) { r.map.startRow = 20; }, {}},
        {"both gates the other way round: the start now lies beyond the start gate",
         [](RingCourse& r) {
             r.map.gates[0].dirY = 1;
             r.map.gates[1].dirY = -1;
         },
         {Rule::StartNotBeforeGate}},
        {"both gates the other way round and the start above the start gate",
         [](RingCourse& r) {
             r.map.gates[0].dirY = 1;
             r.map.gates[1].dirY = -1;
             r.map.startRow = 16;
         },
         {}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        RingCourse ring;
        c.change(ring);
        std::vector<Problem> problems = CheckCourse(ring.map, ring.mask);
        EXPECT_EQ(Rules(problems), c.expect);
        for (const Problem& p : problems) {
            EXPECT_FALSE(p.text.empty());
            if (p.placed) {
                EXPECT_TRUE(ring.map.Inside(p.place.column, p.place.row)) << p.text;
            }
        }
    }
}

// The rules at the edges of things, a case on each side of each edge: the
// road reaching each side of the map or stopping a tile short of it, a wall
// under each tile of the car's box at the start or just beside the box, and
// the start one tile either side of where the box meets the island.
TEST(CheckCourse, EachRuleOnBothSidesOfItsEdges) {
    const int W = RingCourse::SIZE;
    struct EdgeCase {
        const char* name;
        std::function<void(RingCourse&)> change;
        std::vector<Rule> expect;
        TilePoint place;  // of the first problem, when there is one
    };
    auto road = [](std::vector<TilePoint> tiles) {
        return [tiles](RingCourse& r) {
            for (TilePoint t : tiles) r.Set(t.column, t.row, ROAD);
        };
    };
    auto wall = [](int c, int row) { return [c, row](RingCourse& r) { r.Set(c, row, WALL); }; };
    auto start = [](int c, int row) {
        return [c, row](RingCourse& r) {
            r.map.startColumn = c;
            r.map.startRow = row;
        };
    };
    const std::vector<EdgeCase> cases = {
        {"road to the left edge", road({{1, 30}, {0, 30}}), {Rule::NotClosed}, {0, 30}},
        {"road a tile short of the left edge", road({{1, 30}}), {}, {}},
        {"road to the right edge", road({{W - 2, 30}, {W - 1, 30}}), {Rule::NotClosed}, {W - 1, 30}},
        {"road a tile short of the right edge", road({{W - 2, 30}}), {}, {}},
        {"road to the top edge", road({{20, 1}, {20, 0}}), {Rule::NotClosed}, {20, 0}},
        {"road a tile short of the top edge", road({{20, 1}}), {}, {}},
        {"road to the bottom edge", road({{20, W - 2}, {20, W - 1}}), {Rule::NotClosed}, {20, W - 1}},
        {"road a tile short of the bottom edge", road({{20, W - 2}}), {}, {}},
        {"road to the bottom right corner", road({{W - 2, W - 2}, {W - 1, W - 1}}), {Rule::NotClosed}, {W - 1, W - 1}},
        // The start tile (4, 22): the box covers it and (5, 22), (4, 23), (5, 23).
        {"a wall right of the start tile, under the box", wall(5, 22), {Rule::StartOffRoad}, {4, 22}},
        {"a wall below the start tile, under the box", wall(4, 23), {Rule::StartOffRoad}, {4, 22}},
        {"a wall right and below, under the box", wall(5, 23), {Rule::StartOffRoad}, {4, 22}},
        {"a wall two tiles right, beside the box", wall(6, 22), {}, {}},
        {"a wall two tiles below, beside the box", wall(4, 24), {}, {}},
        {"a wall diagonally beyond the box", wall(6, 24), {}, {}},
        {"a wall left of the start tile", wall(3, 22), {}, {}},
        {"a wall above the start tile", wall(4, 21), {}, {}},
        {"the start with its box against the island", start(9, 22), {Rule::StartOffRoad}, {9, 22}},
        {"the start a tile further from the island", start(8, 22), {}, {}},
        {"the start with its box against the bottom wall", start(4, W - 3), {Rule::StartOffRoad}, {4, W - 3}},
        {"the start a tile above it", start(4, W - 4), {}, {}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RingCourse ring;
        c.change(ring);
        std::vector<Problem> problems = CheckCourse(ring.map, ring.mask);
        EXPECT_EQ(Rules(problems), c.expect);
        if (!c.expect.empty() && !problems.empty()) {
            EXPECT_TRUE(problems[0].placed);
            EXPECT_EQ(problems[0].place, c.place);
        }
    }
}

TEST(CheckCourse, ProblemsSayWhereAndWhat) {
    RingCourse ring;
    ring.Set(0, 30, ROAD);
    ring.Set(1, 30, ROAD);
    std::vector<Problem> p = CheckCourse(ring.map, ring.mask);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].text, "the road reaches the map's edge");
    EXPECT_TRUE(p[0].placed);
    EXPECT_EQ(p[0].place, (TilePoint{0, 30}));

    RingCourse reversed;
    reversed.map.gates[1].dirY = -1;
    p = CheckCourse(reversed.map, reversed.mask);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].text, "the way round the lap does not pass the check gate in its direction");
    EXPECT_EQ(p[0].place, (TilePoint{30, 20}));
}

// A gate that leaves road beside it names the first gap tile beside its end.
TEST(CheckCourse, AGateShortOfTheWallNamesTheGap) {
    RingCourse ring;
    ring.map.gates[0].right = 8;  // columns 2 to 7; the road goes on at 8 and 9
    std::vector<Problem> p = CheckCourse(ring.map, ring.mask);
    ASSERT_EQ(Rules(p), std::vector<Rule>{Rule::GateGap});
    EXPECT_EQ(p[0].text, "the start gate does not reach from wall to wall");
    EXPECT_EQ(p[0].place, (TilePoint{8, 20}));

    RingCourse check;
    check.map.gates[1].left = 32;  // the road at 30 and 31 goes round it
    p = CheckCourse(check.map, check.mask);
    ASSERT_EQ(Rules(p), std::vector<Rule>{Rule::GateGap});
    EXPECT_EQ(p[0].text, "the check gate does not reach from wall to wall");
    EXPECT_EQ(p[0].place, (TilePoint{31, 20}));
}

// A ring with cut corners: no square corner the car could be held in.
TEST(CheckWithDriver, ACleanRingPassesWithLineTimesAndSuggestion) {
    RingCourse ring(6);
    ASSERT_TRUE(CheckCourse(ring.map, ring.mask).empty());
    DriverReport d = CheckWithDriver(ring.map, ring.mask);
    for (const Problem& p : d.problems) ADD_FAILURE() << p.text << " at " << p.place.column << "," << p.place.row;
    EXPECT_FALSE(d.cancelled);
    ASSERT_TRUE(d.full.finished);
    ASSERT_EQ(d.full.lapTimes.size(), 3u);
    EXPECT_EQ(d.full.totalMs, d.full.lapTimes[0] + d.full.lapTimes[1] + d.full.lapTimes[2]);
    // One point a racing frame, every one of them on the road.
    EXPECT_EQ(int(d.line.size()), d.full.frames);
    for (const LinePoint& p : d.line) {
        const int c = int(p.x) / 16, r = int(p.y) / 16;
        ASSERT_TRUE(ring.map.Inside(c, r));
        EXPECT_EQ(ring.Get(c, r), ROAD) << p.x << "," << p.y;
    }
    // The novice is slower; the suggestion lies between the two.
    ASSERT_TRUE(d.novice.finished);
    EXPECT_GT(d.novice.totalMs, d.full.totalMs);
    ASSERT_TRUE(d.hasSuggestion);
    EXPECT_EQ(d.suggested, SuggestAllowance(d.full, d.novice));
    const int whole = d.suggested.timeLimit + 2 * d.suggested.lapExtension;
    EXPECT_GT(whole * 1000, int(d.full.totalMs));
    EXPECT_LT(whole * 1000, int(d.novice.totalMs) + 3000);
    EXPECT_GT(d.suggested.timeLimit * 1000, int(d.full.lapTimes[0]));
}

// A blind alley two tiles wide into the island: facing its end the car
// cannot turn round.
TEST(CheckWithDriver, FindsTheTrapOfABlindAlley) {
    RingCourse ring(6);
    for (int c = 10; c < 16; ++c) ring.Set(c, 28, ROAD), ring.Set(c, 29, ROAD);
    ASSERT_TRUE(CheckCourse(ring.map, ring.mask).empty());
    DriverOptions o;
    o.drive = false;
    DriverReport d = CheckWithDriver(ring.map, ring.mask, o);
    ASSERT_FALSE(d.problems.empty());
    bool inAlley = false;
    for (const Problem& p : d.problems) {
        EXPECT_EQ(p.rule, Rule::Trap);
        EXPECT_EQ(p.text, "a wall shape holds the car");
        EXPECT_TRUE(p.placed);
        if (p.place.row >= 27 && p.place.row <= 29 && p.place.column >= 10) inAlley = true;
    }
    EXPECT_TRUE(inAlley);
    EXPECT_FALSE(d.hasSuggestion);  // no drive
}

// A check gate in a pocket off the lap passes the quick part (the way can
// go in), but the driver keeps to the lap and never completes one.
TEST(CheckWithDriver, TheDriverDoesNotFinishWhenTheCheckGateIsOffItsLine) {
    RingCourse ring(6);
    for (int r = 24; r < 28; ++r)
        for (int c = 10; c < 14; ++c) ring.Set(c, r, ROAD);
    ring.map.gates[1] = Gate{10, 24, 14, 28, 1, 0};
    for (const Problem& p : CheckCourse(ring.map, ring.mask)) ADD_FAILURE() << p.text;
    DriverOptions o;
    o.checkTraps = false;
    DriverReport d = CheckWithDriver(ring.map, ring.mask, o);
    ASSERT_EQ(Rules(d.problems), std::vector<Rule>{Rule::DriverFails});
    EXPECT_EQ(d.problems[0].text, "the automatic driver does not finish three laps (0 done)");
    EXPECT_FALSE(d.full.finished);
    EXPECT_FALSE(d.hasSuggestion);
}

// The check gate on the right straight asks for "right" while the laps run
// down through it: the way round still has moves to the right in the gate
// (the quick part passes), the driver never completes a lap, and the check
// names the gate, its direction and the way the laps cross it.
TEST(CheckWithDriver, NamesAGateThatTheLapsCrossAgainstItsDirection) {
    RingCourse ring(6);
    ring.map.gates[1].dirX = 1;
    ring.map.gates[1].dirY = 0;
    for (const Problem& p : CheckCourse(ring.map, ring.mask)) ADD_FAILURE() << p.text;
    DriverOptions o;
    o.checkTraps = false;
    DriverReport d = CheckWithDriver(ring.map, ring.mask, o);
    ASSERT_EQ(Rules(d.problems), (std::vector<Rule>{Rule::GateDirection, Rule::DriverFails}));
    EXPECT_EQ(d.problems[0].text, "the check gate's direction is right, but the laps cross it going down");
    EXPECT_TRUE(d.problems[0].placed);
    EXPECT_EQ(d.problems[0].place, (TilePoint{30, 20}));

    // The same gate asking for "down or right" is met: no problem.
    ring.map.gates[1].dirY = 1;
    d = CheckWithDriver(ring.map, ring.mask, o);
    for (const Problem& p : d.problems) ADD_FAILURE() << p.text;
}

// A probe that counts the race's sound calls.
class SoundCount : public RaceProbe {
public:
    InputBits ReadInput() override { return 0; }
    void Sound(RaceSoundCall, int, int, int) override { ++calls; }
    std::atomic<int> calls{0};
};

// The car hits walls in the trap check and the drives; none of it reaches
// a probe (or a game window) of the program, on the check's thread or on
// another.
TEST(CheckWithDriver, MakesNoSound) {
    RingCourse ring(6);
    for (int c = 10; c < 16; ++c) ring.Set(c, 28, ROAD), ring.Set(c, 29, ROAD);
    SoundCount probe;
    SetRaceProbe(&probe);
    DriverReport here = CheckWithDriver(ring.map, ring.mask);
    DriverReport there;
    std::thread worker([&] { there = CheckWithDriver(ring.map, ring.mask); });
    worker.join();
    SetRaceProbe(nullptr);
    EXPECT_EQ(probe.calls.load(), 0);
    EXPECT_FALSE(here.problems.empty());  // the alley's traps: the car did hit walls
    EXPECT_EQ(there.problems.size(), here.problems.size());
    // Outside a check the calls reach the probe as before.
    SetRaceProbe(&probe);
    RacePlaySe(3);
    SetRaceProbe(nullptr);
    EXPECT_EQ(probe.calls.load(), 1);
}

// The drives run with a tuning, a speed factor and lap times of their own:
// the game's race state is as it was after a whole check.
TEST(CheckWithDriver, LeavesTheGamesRaceStateAlone) {
    RingCourse ring(6);
    LoadCarTuning(2);
    const CarTuningType tuning = CarTuning;
    SpeedFactor = 0.75;
    for (int k = 0; k < MAX_LAPS; ++k) CourseTable.lapTimes[k] = 1000u + uint32_t(k);
    DriverReport d = CheckWithDriver(ring.map, ring.mask);
    ASSERT_TRUE(d.full.finished);
    EXPECT_EQ(SpeedFactor, 0.75);
    EXPECT_EQ(CarTuning.maxSpeed, tuning.maxSpeed);
    EXPECT_EQ(CarTuning.yawLimitDrift, tuning.yawLimitDrift);
    EXPECT_EQ(CarTuning.driftGrip, tuning.driftGrip);
    for (int k = 0; k < MAX_LAPS; ++k) EXPECT_EQ(CourseTable.lapTimes[k], 1000u + uint32_t(k)) << k;
    SpeedFactor = 1.0;
    for (uint32_t& t : CourseTable.lapTimes) t = 0;
    LoadCarTuning(0);
}

TEST(CheckWithDriver, StopsWhenCancelled) {
    RingCourse ring(6);
    std::atomic<bool> cancel{true};
    DriverOptions o;
    o.cancel = &cancel;
    DriverReport d = CheckWithDriver(ring.map, ring.mask, o);
    EXPECT_TRUE(d.cancelled);
    EXPECT_TRUE(d.problems.empty());
    EXPECT_FALSE(d.hasSuggestion);
}

// Worked by hand: drives of 60 s and 80 s give a whole allowance of 70 s;
// START = ceil(0.38 x 70) = ceil(26.6) = 27, LAP = ceil((70 - 27) / 2) = 22.
TEST(SuggestAllowance, HalfWayBetweenTheDrivers) {
    DriveResult full, novice;
    full.totalMs = 60000;
    novice.totalMs = 80000;
    EXPECT_EQ(SuggestAllowance(full, novice), (Allowance{27, 22}));
    full.totalMs = novice.totalMs = 100000;  // 100: 38 and 31
    EXPECT_EQ(SuggestAllowance(full, novice), (Allowance{38, 31}));
}
