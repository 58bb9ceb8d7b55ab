// Car dynamics: tune constants, the direction table and UpdateCar.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "race/Car.h"

namespace {

// Comparing bit patterns is stricter than comparing doubles: it tells 0.0 from -0.0 and shows a
// difference of a single unit in the last place as plain integers.
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// SpeedFactor, CarTuning and DirectionTable are globals that UpdateCar works with, so the fixture
// sets all three before each test. A test that needs another tune or frame rate overrides them in
// its own body.
class CarTest : public ::testing::Test {
protected:
    void SetUp() override {
        SpeedFactor = 1.0;
        LoadCarTuning(0);
        BuildDirectionTable();
    }
    // Only SpeedFactor is put back here; the tune and the direction table stay as the test left
    // them, and the next SetUp reloads both.
    void TearDown() override { SpeedFactor = 1.0; }
};

TEST_F(CarTest, SpeedTuneConstantsAreOneUlpFromTheirDecimals) {
    LoadCarTuning(2);
    // The double nearest to 1.65 ends in ...666, so this constant is one step above it. The double
    // nearest to 0.4 ends in ...99A, so driftGrip is one step below. Writing the plain decimals in
    // the tune would fail here.
    EXPECT_EQ(Bits(CarTuning.yawLimitGrip), 0x3FFA666666666667u);
    EXPECT_EQ(Bits(CarTuning.driftGrip), 0x3FD9999999999999u);
    EXPECT_NE(CarTuning.yawLimitGrip, 1.65);
    EXPECT_EQ(CarTuning.maxSpeed, 7.79);
}

// Two different tunes are loaded before value 3. With only one, a fallback to a fixed default tune
// could pass for keeping the previous constants.
TEST_F(CarTest, TuneValueThreeKeepsThePreviousConstants) {
    LoadCarTuning(1);
    LoadCarTuning(3);
    EXPECT_EQ(CarTuning.yawLimitDrift, 2.9);
    EXPECT_EQ(CarTuning.maxSpeed, 7.21);
    LoadCarTuning(0);
    LoadCarTuning(3);
    EXPECT_EQ(CarTuning.yawLimitDrift, 3.1);
    EXPECT_EQ(CarTuning.gripRecovery, 0.00285);
}

TEST_F(CarTest, DirectionTableKeepsTheShortPi) {
    // Sector 0 points up, 6 left, 12 down, 18 right; the four-digit pi turns
    // every direction slightly short of its true angle.
    EXPECT_NEAR(DirectionTable.Sin[0], 1.0, 1e-8);
    // cos(3.1415 / 2) is about 4.63e-5, whereas a full-precision pi would give about 6e-17. This
    // lower bound is what rejects a more exact pi.
    EXPECT_GT(DirectionTable.Cos[0], 4e-5);
    EXPECT_NEAR(DirectionTable.Cos[6], -1.0, 1e-8);
    EXPECT_NEAR(DirectionTable.Sin[12], -1.0, 1e-7);
    EXPECT_NEAR(DirectionTable.Cos[18], 1.0, 1e-7);
    // The angle error grows with the sector. At sector 18, a full turn, it is about 1.85e-4
    // radians, so the cosine is about 1 - 1.7e-8: inside the 1e-7 tolerance above, yet measurably
    // below 1.
    EXPECT_LT(DirectionTable.Cos[18], 1.0);
}

// The table pinned bit for bit, so that a change of the maths library shows.
// (Sector 9's sine lies a hair off halfway between two doubles: the library,
// like an 80-bit evaluation, gives the neighbour of larger magnitude.)
TEST_F(CarTest, DirectionTableBitPatterns) {
    // Each row is one sector, cosine first and sine second.
    const uint64_t expect[DIRECTIONS][2] = {
        {0x3f0849e08d2f52d6u, 0x3fefffffff6c8425u},  // 0
        {0xbfd08fa2c917b200u, 0x3feee8fa9c9deaddu},  // 1
        {0xbfdfff1fa0afe1f7u, 0x3febb6bbac76b3e9u},  // 2
        {0xbfe6a037595ca10bu, 0x3fe6a10571cc8c28u},  // 3
        {0xbfebb629f0b3ac71u, 0x3fe0008c3a215c4bu},  // 4
        {0xbfeee8af2bd7f560u, 0x3fd091d5d8b0ed2fu},  // 5
        {0xbfeffffffdb21094u, 0x3f1849e08cbf6175u},  // 6
        {0xbfeee913bffb665du, 0xbfd08ee718089ae8u},  // 7
        {0xbfebb6ec3e63789du, 0xbfdffe7757dbb317u},  // 8
        {0xbfe6a14a22fb5b60u, 0xbfe69ff2a4eb8674u},  // 9
        {0xbfe000e05c3d824au, 0xbfebb5f95ac91caau},  // 10
        {0xbfd09291875d3c5cu, 0xbfeee8960406d03au},  // 11
        {0xbf2237686903bb5du, 0xbfeffffffad0a54cu},  // 12
        {0x3fd08e2b6660e2adu, 0xbfeee92ce23bf531u},  // 13
        {0x3fdffdcf0de09a9du, 0xbfebb71ccf50c62eu},  // 14
        {0x3fe69fadefa9df30u, 0xbfe6a18ed3599195u},  // 15
        {0x3febb5c8c3df1e7eu, 0xbfe001347dc62459u},  // 16
        {0x3feee87cdb18c2f1u, 0xbfd0934d3570c89eu},  // 17
        {0x3feffffff6c8424fu, 0xbf2849e08aff9bedu},  // 18
        {0x3feee946035f9670u, 0x3fd08d6fb4209022u},  // 19
        {0x3febb74d5f3e9ad5u, 0x3fdffd26c2be9eb5u},  // 20
        {0x3fe6a1d382e72c46u, 0x3fe69f693997adc0u},  // 21
        {0x3fe001889ebb3f72u, 0x3febb5982bf5b3adu},  // 22
        {0x3fd09408e2eb8b2du, 0x3feee863b10dce6bu},  // 23
    };
    for (int k = 0; k < DIRECTIONS; ++k) {
        EXPECT_EQ(Bits(DirectionTable.Cos[k]), expect[k][0]) << k;
        EXPECT_EQ(Bits(DirectionTable.Sin[k]), expect[k][1]) << k;
    }
}

// The start position is nonzero so that a reset to the origin would show as well as a drift. Grip
// rests at 1.0, the value of a car that is not sliding.
TEST_F(CarTest, AtRestWithNoControlEverythingStaysZero) {
    CarState car;
    car.x = 100;
    car.y = 200;
    for (int i = 0; i < 20; ++i) UpdateCar(car, 0, Racing, 60000);
    EXPECT_EQ(car.x, 100);
    EXPECT_EQ(car.y, 200);
    EXPECT_EQ(car.speed, 0);
    EXPECT_EQ(car.accel, 0);
    EXPECT_EQ(car.brakeDecel, 0);
    EXPECT_EQ(car.slideSpeed, 0);
    EXPECT_EQ(car.grip, 1.0);
    EXPECT_EQ(car.yawRate, 0);
    EXPECT_EQ(car.heading, 0);
    EXPECT_EQ(car.vx, 0);
    EXPECT_EQ(car.vy, 0);
}

// Braking must stop at zero speed and never drive the car backwards. Twenty frames go well past
// the point where the brake term reaches its full strength.
TEST_F(CarTest, BrakingAtRestStaysAtRest) {
    CarState car;
    for (int i = 0; i < 20; ++i) UpdateCar(car, INPUT_DOWN, Racing, 60000);
    EXPECT_EQ(car.speed, 0);
    EXPECT_EQ(car.x, 0);
    EXPECT_EQ(car.y, 0);
}

TEST_F(CarTest, ThrottleFromRestBuildsAccelThenSpeedUpToTheLimit) {
    CarState car;
    double speed = 0;
    for (int frame = 1; frame <= 8; ++frame) {
        UpdateCar(car, INPUT_UP, Racing, 60000);
        // Accel grows by 0.008 a frame and is capped at 0.06: frame 7 gives 0.056, and frame 8
        // would give 0.064. Speed then takes the already updated accel in the same frame.
        double expectAccel = frame < 8 ? 0.008 * frame : 0.06;
        EXPECT_NEAR(car.accel, expectAccel, 1e-15) << frame;
        speed += car.accel;
        EXPECT_NEAR(car.speed, speed, 1e-12) << frame;
    }
    // INPUT_BUTTON2 acts as throttle just like INPUT_UP. Speed is about 0.284 after the first
    // eight frames, so at 0.06 a frame it reaches 7.21 after some 116 more, and the rest of the
    // loop checks that it stays at the limit.
    for (int frame = 0; frame < 200; ++frame) UpdateCar(car, INPUT_BUTTON2, Racing, 60000);
    EXPECT_EQ(car.speed, 7.21);
    EXPECT_EQ(car.accel, 0.06);
    EXPECT_EQ(car.heading, 0);
    EXPECT_LT(car.y, -1000);  // moved up the map
}

TEST_F(CarTest, ControlsAreCutAfterTheFinishAndWithoutTime) {
    // Controls need both a running state and time left: one unit of remaining time is enough,
    // while zero cuts them even though the state is still Racing.
    struct Case {
        RaceState state;
        int32_t remaining;
        bool throttles;
    } cases[] = {
        {Racing, 1, true}, {CheckpointPassed, 5000, true}, {Racing, 0, false}, {Finished, 5000, false}, {TimeUp, 5000, false},
    };
    for (const Case& c : cases) {
        CarState car;
        car.speed = 5;
        car.slideSpeed = 5;
        UpdateCar(car, INPUT_UP, c.state, c.remaining);
        if (c.throttles) {
            EXPECT_EQ(car.accel, 0.008) << c.state;
            EXPECT_EQ(car.brakeDecel, 0) << c.state;
        } else {
            // No throttle and the brake acts by itself.
            EXPECT_EQ(car.accel, 0) << c.state;
            EXPECT_EQ(car.brakeDecel, 0.01) << c.state;
        }
    }
}

TEST_F(CarTest, BrakingAtSpeedStartsADriftOnTheFifthFrame) {
    CarState car;
    car.speed = 5;
    car.slideSpeed = 5;
    for (int frame = 1; frame <= 4; ++frame) {
        UpdateCar(car, INPUT_BUTTON1, Racing, 60000);
        EXPECT_EQ(car.brakeSlide, 0) << frame;
        EXPECT_EQ(car.grip, 1.0) << frame;
    }
    // Taken before the call because UpdateCar changes speed. It is an upper bound for slideSpeed
    // after the fifth frame.
    const double sBefore = car.speed - 0.015;
    UpdateCar(car, INPUT_BUTTON1, Racing, 60000);
    // The sum is spelled out so that it rounds in the same steps as the frame-by-frame
    // accumulation. The drift needs more than 0.04, which four steps do not exceed and five do.
    EXPECT_EQ(car.brakeDecel, 0.01 + 0.01 + 0.01 + 0.01 + 0.01);
    EXPECT_GT(car.brakeDecel, 0.04);
    EXPECT_EQ(car.brakeSlide, 1.0);
    EXPECT_EQ(car.grip, 0.62 + 0.00285);  // driftGrip plus one recovery step
    // slideSpeed took s, then trailed speed in the same frame.
    EXPECT_GT(car.slideSpeed, car.speed);
    EXPECT_LT(car.slideSpeed, sBefore);
    // Sixth frame: six steps of 0.01 exceed 0.06 and the term jumps to 0.08.
    UpdateCar(car, INPUT_BUTTON1, Racing, 60000);
    EXPECT_EQ(car.brakeDecel, 0.08);
    // Releasing the brake lets brakeSlide fall by 0.08 a frame.
    UpdateCar(car, 0, Racing, 60000);
    EXPECT_EQ(car.brakeDecel, 0);
    // Just one step has been taken off, although two frames have passed since the drift began:
    // brakeSlide stays at its start value while the brake is held.
    EXPECT_EQ(car.brakeSlide, 1.0 - 0.08);
}

// The steering test uses the speed after this frame's throttle step.
TEST_F(CarTest, SteeringNeedsSpeedAboveATenthOverF) {
    // At f the speed gains 0.008 / f / f in this frame and must then exceed 0.1 / f. For f = 1,
    // 0.05 becomes 0.058 and fails, 0.0925 becomes 0.1005 and passes. For f = 0.5 the limit is
    // 0.2: 0.16 becomes 0.192 and fails, 0.17 becomes 0.202 and passes.
    struct Case {
        double f, speed;
        bool turns;
    } cases[] = {{1.0, 0.05, false}, {1.0, 0.0925, true}, {0.5, 0.16, false},
                 {0.5, 0.17, true},  {2.0, 0.04, false},  {2.0, 0.05, true}};
    for (const Case& c : cases) {
        SpeedFactor = c.f;
        CarState car;
        car.speed = c.speed;
        UpdateCar(car, INPUT_LEFT | INPUT_UP, Racing, 60000);
        EXPECT_EQ(car.yawRate != 0, c.turns) << c.f << " " << c.speed;
        if (c.turns) {
            EXPECT_EQ(car.yawRate, 0.12 / c.f);
        }
    }
}

TEST_F(CarTest, RightWinsWhenBothAreHeld) {
    CarState car;
    car.speed = 3;
    car.accel = 0.01;
    UpdateCar(car, INPUT_LEFT | INPUT_RIGHT | INPUT_UP, Racing, 60000);
    // Left turns are positive yaw and right turns negative. Were the two inputs added, they would
    // cancel to zero.
    EXPECT_EQ(car.yawRate, -0.12);
}

TEST_F(CarTest, YawDecaysAndSnapsToZeroWhenReleased) {
    // Yaw is divided by 1.1 a frame, and small values are cut to zero so that the car does not
    // keep turning imperceptibly. 0.5 becomes about 0.4545 and survives, while 0.46 would become
    // about 0.418 and is cut. Both signs behave alike.
    struct Case {
        double yaw, expect;
    } cases[] = {{0.5, 0.5 / 1.1}, {0.45, 0}, {-0.5, -0.5 / 1.1}, {-0.46, 0}};
    for (const Case& c : cases) {
        CarState car;
        car.speed = 3;
        car.accel = 0.01;
        car.yawRate = c.yaw;
        UpdateCar(car, INPUT_UP, Racing, 60000);
        EXPECT_EQ(car.yawRate, c.expect) << c.yaw;
    }
}

// The throttle-kick drift: a throttle press while turning fast at speed,
// only while accel is still below 0.02/f.
TEST_F(CarTest, ThrottleKickDriftStartsOnlyInTheFirstFramesOfAPress) {
    // The accel compared with 0.02 is the one before this frame's step: 0.016 still kicks although
    // the step raises it to 0.024. Speed 3.5 is too slow and 3.6 is enough, and yawRate counts by
    // magnitude, so -1.5 kicks while steering left.
    struct Case {
        double speed, accel, yawRate;
        bool drifts;
    } cases[] = {
        {5.0, 0.0, 1.5, true},    {5.0, 0.008, 1.5, true},  {5.0, 0.016, 1.5, true}, {5.0, 0.024, 1.5, false},
        {5.0, 0.0, 1.0, false},   {3.5, 0.0, 1.5, false},   {3.6, 0.0, -1.5, true},  {5.0, -0.019, 1.5, true},
    };
    for (const Case& c : cases) {
        CarState car;
        car.speed = c.speed;
        car.slideSpeed = c.speed;
        car.accel = c.accel;
        car.yawRate = c.yawRate;
        UpdateCar(car, INPUT_UP | INPUT_LEFT, Racing, 60000);
        EXPECT_EQ(car.grip < 1.0, c.drifts) << c.speed << " " << c.accel << " " << c.yawRate;
        if (c.drifts) {
            EXPECT_EQ(car.grip, 0.4 + 0.00285);
        }
    }
}

// From rest, accel passes 0.02 on the third frame, when speed is only 0.048. By the time the car
// is fast enough to kick, the press is too old.
TEST_F(CarTest, HoldingThrottleThroughATurnNeverKicks) {
    CarState car;
    int drifts = 0;
    for (int i = 0; i < 400; ++i) {
        UpdateCar(car, INPUT_UP | INPUT_LEFT, Racing, 60000);
        drifts += car.grip < 1.0 ? 1 : 0;
    }
    EXPECT_EQ(drifts, 0);
    EXPECT_GT(car.speed, 7);
}

TEST_F(CarTest, KickAfterCruisingTurnRetriggersForThreeFrames) {
    CarState car;
    car.speed = 6;
    car.slideSpeed = 6;
    car.yawRate = 1.9;
    int kicks = 0;
    for (int i = 0; i < 6; ++i) {
        UpdateCar(car, INPUT_UP | INPUT_LEFT, Racing, 60000);
        if (car.grip == 0.4 + 0.00285) kicks += 1;  // set to 0.4 this frame, plus one recovery
    }
    // The car starts with accel 0, so the frames begin with 0, 0.008 and 0.016, all below 0.02;
    // the fourth begins with 0.024 and no longer kicks. Grip then only recovers, so the equality
    // above fails for the remaining frames.
    EXPECT_EQ(kicks, 3);
}

// After a throttle kick the grip is 0.4 plus one recovery step: below
// driftGrip for DRIFT and SEMI-DR, not for SPEED (0.41 > 0.39999999999999997).
TEST_F(CarTest, ThrottleKickYawLimitDependsOnTheTune) {
    struct Case {
        int tune;
        double limit;
    } cases[] = {{0, 3.1}, {1, 2.9}, {2, std::bit_cast<double>(uint64_t{0x3FFA666666666667})}};
    for (const Case& c : cases) {
        LoadCarTuning(c.tune);
        CarState car;
        car.speed = 5;
        car.slideSpeed = 5;
        // Beyond all three limits, so the yaw that comes out is the limit itself. Grip below
        // driftGrip selects yawLimitDrift; otherwise yawLimitGrip applies.
        car.yawRate = 3.5;
        UpdateCar(car, INPUT_UP | INPUT_LEFT, Racing, 60000);
        EXPECT_EQ(car.yawRate, c.limit) << c.tune;
    }
}

TEST_F(CarTest, DriftTuneStaysBelowDriftGripFor77FramesAfterAKick) {
    CarState car;
    car.speed = 5;
    car.slideSpeed = 5;
    car.yawRate = 1.5;
    UpdateCar(car, INPUT_UP | INPUT_LEFT, Racing, 60000);
    int frames = 0;
    // The bound of 1000 turns a grip that never recovers into a failed count instead of an endless
    // loop.
    while (car.grip < CarTuning.driftGrip && frames < 1000) {
        ++frames;
        UpdateCar(car, 0, Racing, 60000);  // coasting: no further kick
    }
    // Grip starts at 0.40285 and gains 0.00285 a frame: 76 frames give 0.61945, still below the
    // driftGrip of 0.62, and the 77th gives 0.6223.
    EXPECT_EQ(frames, 77);
}

TEST_F(CarTest, HeadingWraps) {
    // Above 360 the heading loses its fraction and is taken modulo 360, so 719.9 gives 359.
    // Exactly 360 is left alone. Below 0 it becomes 360 minus the heading, so -1 gives 361, not
    // 359; callers must accept headings above 360.
    struct Case {
        double h, expect;
    } cases[] = {{360.5, 0}, {361, 1}, {359.5, 359.5}, {360, 360}, {-1, 361}, {-0.25, 360.25}, {0, 0}, {719.9, 359}};
    for (const Case& c : cases) EXPECT_EQ(WrapHeading(c.h), c.expect) << c.h;
}

TEST_F(CarTest, TurningThroughHeadingZero) {
    // Left from 359.5 at a limit of 1 degree a frame (f = 2): trunc(360.5) mod 360.
    SpeedFactor = 2.0;
    CarState car;
    car.speed = 2;
    car.accel = 0.03;
    car.heading = car.slideHeading = 359.5;
    car.yawRate = 1.0;
    UpdateCar(car, INPUT_LEFT | INPUT_UP, Racing, 60000);
    EXPECT_EQ(car.heading, 0);
    EXPECT_EQ(car.headingSector, 0);

    // Right from 1 at -2 a frame (f = 1): 360 - (-1) = 361, then 359.
    SpeedFactor = 1.0;
    car = CarState{};
    car.speed = 3;
    car.accel = 0.01;
    car.heading = car.slideHeading = 1;
    car.yawRate = -2.0;
    UpdateCar(car, INPUT_RIGHT | INPUT_UP, Racing, 60000);
    EXPECT_EQ(car.heading, 361);
    EXPECT_EQ(car.headingSector, 0);
    // 361 - 2 is 359, already in range, so the wrap leaves it alone. Sectors are 15 degrees wide:
    // 361 still counts as sector 0 and 359 falls in sector 23.
    UpdateCar(car, INPUT_RIGHT | INPUT_UP, Racing, 60000);
    EXPECT_EQ(car.heading, 359);
    EXPECT_EQ(car.headingSector, 23);
}

TEST_F(CarTest, SlideHeadingTrailsAcrossTheWrap) {
    struct Case {
        double heading, slide, f, expect;
    } cases[] = {
        {100, 99.5, 1, 100},                           // closer than 1 degree: snaps
        {100, 90, 1, 90 + 10 / 65.0},                  // plain trail
        {100, 90, 0.5, 90 + 10 / (65 * 0.5)},          // per-frame amount over f
        {10, 350, 1, 350 + (10 - -10) / 65.0},         // slide above: trunc(slide - 360)
        {350, 10, 1, 10 + (350 - 360 - 10) / 65.0},    // slide below: heading - 360 - trunc(slide)
        {350, 0.01, 1, 360 - (0.01 + (350 - 360 - 0.0) / 65.0)},  // below 0: reflected
        {5, 359.99, 1, 359.99 + 5 / 65.0 - 360},       // above 360: reduced
    };
    for (const Case& c : cases) {
        // The gap is taken the short way round the circle, and 1/65 of it is added, over f. For
        // heading 350 and slide 0.01 the gap is -10, giving about -0.144, which reflects to about
        // 360.144. The comparison allows a few units in the last place, since the expected values
        // are written as separate expressions.
        EXPECT_DOUBLE_EQ(TrailSlideHeading(c.heading, c.slide, c.f), c.expect) << c.heading << " " << c.slide;
    }
}

TEST_F(CarTest, SpeedFactorScalesPerFrameAmounts) {
    // Half the frame rate (f = 0.5): twice the accel step and twice the limit.
    SpeedFactor = 0.5;
    CarState car;
    UpdateCar(car, INPUT_UP, Racing, 60000);
    EXPECT_EQ(car.accel, 0.016);
    // The factor enters twice: accel is 0.008 / 0.5 = 0.016, and speed gains accel / 0.5 = 0.032.
    EXPECT_EQ(car.speed, 0.032);
    for (int i = 0; i < 400; ++i) UpdateCar(car, INPUT_UP, Racing, 60000);
    EXPECT_EQ(car.speed, 7.21 / 0.5);
    EXPECT_EQ(car.accel, 0.06 / 0.5);
}

TEST_F(CarTest, MoveLeavesThePreviousPosition) {
    CarState car;
    car.x = 50;
    car.y = 60;
    car.speed = 4;
    car.slideSpeed = 4;
    car.accel = 0.01;
    car.heading = car.slideHeading = 90;  // left
    UpdateCar(car, INPUT_UP, Racing, 60000);
    EXPECT_EQ(car.prevX, 50);
    EXPECT_EQ(car.prevY, 60);
    EXPECT_EQ(car.headingSector, 6);
    EXPECT_LT(car.vx, -3.9);
    EXPECT_EQ(car.x, 50 + car.vx);
    // vy is positive upwards while y grows down the map, so y subtracts what x adds. The exact
    // comparisons also require that the move uses the velocity computed in this same frame.
    EXPECT_EQ(car.y, 60 - car.vy);
}

// A long drive through throttle kicks, braking drifts, wraps and all three
// tunes, folded into one hash of every field's bits: any change of rounding
// (a fused multiply-add, a reordered expression) changes it.
TEST_F(CarTest, LongDriveIsBitForBitStable) {
    uint64_t hash = 1469598103934665603u;
    // The multiply after each xor makes the hash depend on the order of the values, so the field
    // order in the loop below is part of the expected result.
    auto mix = [&hash](double v) {
        hash ^= Bits(v);
        hash *= 1099511628211u;
    };
    int drifting = 0, brakeSlides = 0, wraps = 0;
    for (int tune = 0; tune < 3; ++tune) {
        LoadCarTuning(tune);
        // Gives about 1.167, 1.029 and 0.921, so the drive covers factors on both sides of 1.
        SpeedFactor = 17.5 / (15 + 2 * tune);
        CarState car;
        for (int i = 0; i < 3000; ++i) {
            InputBits in = INPUT_UP;
            // Six phases of 90 frames make a cycle of 540, so each tune runs through the whole
            // script more than five times.
            const int phase = (i / 90) % 6;
            if (phase == 1) in = INPUT_UP | INPUT_LEFT;
            // Five frames without throttle let accel drop, so that the renewed press counts as a
            // kick while the car is still turning fast.
            if (phase == 2) in = (i % 90 < 5) ? INPUT_LEFT : INPUT_UP | INPUT_LEFT;  // throttle kick
            if (phase == 3) in = INPUT_DOWN | INPUT_RIGHT;                            // braking drift
            if (phase == 4) in = INPUT_RIGHT | INPUT_BUTTON2;
            if (phase == 5) in = 0;
            const double before = car.heading;
            UpdateCar(car, in, i < 2900 ? Racing : Finished, 1000);
            drifting += car.grip < 1.0 ? 1 : 0;
            brakeSlides += car.brakeSlide == CarTuning.brakeSlideStart ? 1 : 0;
            // Yaw limits are a few degrees a frame, so a jump of more than 180 can only come from
            // the wrap.
            wraps += std::fabs(car.heading - before) > 180 ? 1 : 0;
            for (double v : {car.x, car.y, car.speed, car.accel, car.brakeDecel, car.slideSpeed, car.grip,
                             car.brakeSlide, car.yawRate, car.heading, car.slideHeading, car.vx, car.vy}) {
                mix(v);
            }
            // The sector goes in by xor alone; the multiply for the next frame's first value
            // spreads it through the hash.
            hash ^= static_cast<uint64_t>(car.headingSector);
        }
    }
    // These counts prove that the script really reaches drifts, brake slides and wraps; without
    // them a stable hash could come from an uneventful drive.
    EXPECT_GT(drifting, 100);
    EXPECT_GT(brakeSlides, 3);
    EXPECT_GT(wraps, 10);
    // There is no tolerance here: a deliberate change to the dynamics, the tunes, the input script
    // or the field order also needs a new constant.
    EXPECT_EQ(hash, 4733289501339245924u);
}

}  // namespace
