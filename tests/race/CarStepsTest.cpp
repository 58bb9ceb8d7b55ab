// UpdateCar step by step: one table per step of the update, each case a car
// set up so that the step under test decides the field that is checked. The
// expected values are the step's own formula written out with the numbers
// of the case (f = SpeedFactor), in the order the update applies them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "race/Car.h"

namespace {

// Pins down the arithmetic of UpdateCar one step at a time. A StepCase holds a starting car, the
// input and the race conditions; the fixture's Run loads the tune, sets SpeedFactor, updates a
// copy of the car once and compares a single field. Tuning and SpeedFactor are globals, so the
// fixture puts them back after a test. Since one call runs through the whole update, the starting
// values are chosen to keep the other steps from disturbing the checked field. The tests at the
// end cover headings, velocity, the tuning table and the sectors.
const double SPEED_GRIP_LIMIT = std::bit_cast<double>(uint64_t{0x3FFA666666666667});  // 1.65
// The bit patterns matter: this is the double just below the literal 0.4, and the one above is the
// double just after the literal 1.65. With the plain literals the exact comparisons would fail.
const double SPEED_DRIFT_GRIP = std::bit_cast<double>(uint64_t{0x3FD9999999999999});  // 0.4

// The values are the tune numbers passed to LoadCarTuning, and they also index the expected rows
// in CarTunes.
enum { DRIFT = 0, SEMI = 1, SPEED = 2 };
constexpr InputBits UP = INPUT_UP, DOWN = INPUT_DOWN, LEFT = INPUT_LEFT, RIGHT = INPUT_RIGHT;
constexpr InputBits B1 = INPUT_BUTTON1, B2 = INPUT_BUTTON2;

// The tables fill these members by position, so a new member belongs at the end, or the tables
// must change with it.
struct StepCase {
    const char* name;
    CarState car;  // only the fields that matter are set
    InputBits input = 0;
    double f = 1.0;
    int tune = DRIFT;
    RaceState state = Racing;
    // The default is simply a time allowance that is not 0, which keeps the controls live while
    // racing.
    int32_t remaining = 60000;
    // A pointer to member lets one loop check a different field in each row. It can only name
    // fields of type double.
    double CarState::*field = &CarState::speed;
    double expect = 0;
};

class CarSteps : public ::testing::Test {
protected:
    // The update reads both globals, so a test that left f at 0.5 or another tune loaded would
    // change the results of the next one.
    void TearDown() override {
        SpeedFactor = 1.0;
        LoadCarTuning(DRIFT);
    }
    void Run(const StepCase* cases, size_t n) {
        // The update takes its directions from this table, so it has to be built before the first
        // call.
        BuildDirectionTable();
        for (size_t i = 0; i < n; ++i) {
            const StepCase& c = cases[i];
            LoadCarTuning(c.tune);
            SpeedFactor = c.f;
            // The row stays untouched; the update changes this copy.
            CarState car = c.car;
            UpdateCar(car, c.input, c.state, c.remaining);
            // Compared for exact equality, not within a tolerance. The expected expressions
            // therefore keep the update's order of operations: regrouping (2 - 0.015) - 0.01 into
            // 2 - 0.025 could differ in the last bit.
            EXPECT_EQ(car.*c.field, c.expect) << c.name;
        }
    }
    // Deduces the number of rows, so a table can grow without a count to maintain.
    template <size_t N>
    void Run(const StepCase (&cases)[N]) {
        Run(cases, N);
    }
};

using C = CarState;
constexpr auto SPD = &CarState::speed;
constexpr auto ACC = &CarState::accel;
constexpr auto BRK = &CarState::brakeDecel;
constexpr auto SLD = &CarState::slideSpeed;
constexpr auto GRP = &CarState::grip;
constexpr auto BSL = &CarState::brakeSlide;
constexpr auto YAW = &CarState::yawRate;
constexpr auto HDG = &CarState::heading;
constexpr auto SHD = &CarState::slideHeading;

// 1. Throttle and brake count only while racing with time left (any
// allowance other than 0, even one below zero); otherwise the throttle is
// cut and the brake acts by itself.
TEST_F(CarSteps, Step1ControlsAreLiveOnlyWhileRacingWithTime) {
    // Both terms start at 0, so one live frame gives exactly one step: 0.008 for accel in the
    // DRIFT tune, 0.01 for brakeDecel. Speed 5 is far from the rest rule of step 8.
    const C moving{.speed = 5, .slideSpeed = 5};
    const StepCase cases[] = {
        {"UP while racing", moving, UP, 1, DRIFT, Racing, 1, ACC, 0.008},
        {"BUTTON2 is throttle too", moving, B2, 1, DRIFT, CheckpointPassed, 5000, ACC, 0.008},
        {"allowance below zero is not zero", moving, UP, 1, DRIFT, Racing, -5, ACC, 0.008},
        {"no throttle without time", moving, UP, 1, DRIFT, Racing, 0, ACC, 0},
        {"no throttle after the finish", moving, UP, 1, DRIFT, Finished, 5000, ACC, 0},
        {"no throttle at time up", moving, B2, 1, DRIFT, TimeUp, 5000, ACC, 0},
        {"DOWN brakes", moving, DOWN, 1, DRIFT, Racing, 5000, BRK, 0.01},
        {"BUTTON1 brakes", moving, B1, 1, DRIFT, Racing, 5000, BRK, 0.01},
        {"brake acts by itself without time", moving, 0, 1, DRIFT, Racing, 0, BRK, 0.01},
        {"brake acts by itself after the finish", moving, 0, 1, DRIFT, Finished, 5000, BRK, 0.01},
        {"brake acts by itself at time up", moving, UP, 1, DRIFT, TimeUp, 5000, BRK, 0.01},
        {"no brake while racing", C{.speed = 5, .brakeDecel = 0.03, .slideSpeed = 5}, UP, 1, DRIFT,
         Racing, -5, BRK, 0},
    };
    Run(cases);
}

// 2. Throttle: accel grows by accelStep/f and the working speed is the
// speed; off throttle accel is 0 and the speed rolls down by 0.015/f
// outside a dead band of 0.03/f. The throttle-kick drift needs speed above
// 3.5/f, |accel| below 0.02/f and |yawRate| above 1/f.
TEST_F(CarSteps, Step2ThrottleAndRolling) {
    // Cars with a speed of 0.05 carry slideSpeed 2, because with a slow slide step 8 would bring
    // them to rest and the dead band could not be told apart. At f 1 the band is 0.03, so 0.05
    // rolls to 0.035; at f 0.5 it is 0.06, so 0.05 becomes 0.
    const StepCase cases[] = {
        {"rolling forward", C{.speed = 2, .slideSpeed = 2}, 0, 1, DRIFT, Racing, 60000, SPD, 2 - 0.015},
        {"rolling forward, f 0.5", C{.speed = 2, .slideSpeed = 2}, 0, 0.5, DRIFT, Racing, 60000, SPD,
         2 - 0.015 / 0.5},
        {"rolling backwards", C{.speed = -2, .slideSpeed = -2}, 0, 1, DRIFT, Racing, 60000, SPD, -2 + 0.015},
        {"just above the dead band", C{.speed = 0.05, .slideSpeed = 2}, 0, 1, DRIFT, Racing, 60000, SPD,
         0.05 - 0.015},
        {"just below it backwards", C{.speed = -0.05, .slideSpeed = 2}, 0, 1, DRIFT, Racing, 60000, SPD,
         -0.05 + 0.015},
        {"inside the band of 0.03/f at f 0.5", C{.speed = 0.05, .slideSpeed = 2}, 0, 0.5, DRIFT, Racing,
         60000, SPD, 0},
        {"backwards inside the band at f 0.5", C{.speed = -0.05, .slideSpeed = 2}, 0, 0.5, DRIFT, Racing,
         60000, SPD, 0},
        {"off throttle accel is 0", C{.speed = 2, .accel = 0.04, .slideSpeed = 2}, 0, 1, DRIFT, Racing,
         60000, ACC, 0},
        {"accel step of SEMI-DR at f 0.5", C{.speed = 1, .accel = 0.01, .slideSpeed = 1}, UP, 0.5, SEMI,
         Racing, 60000, ACC, 0.01 + 0.007 / 0.5},
        {"accel step of SPEED", C{.speed = 1, .accel = 0.01, .slideSpeed = 1}, UP, 1, SPEED, Racing, 60000,
         ACC, 0.01 + 0.005},
        {"under throttle the speed does not roll down", C{.speed = 2, .accel = 0.02, .slideSpeed = 2}, UP, 1,
         DRIFT, Racing, 60000, SPD, 2 + (0.02 + 0.008)},
        // Kick: slideSpeed takes the speed, then trails the new speed (step 8).
        {"kick takes the speed into the slide", C{.speed = 5, .slideSpeed = 2, .yawRate = 1.5}, UP | LEFT, 1,
         DRIFT, Racing, 60000, SLD, (5 + ((5 + 0.008) - 5) / 8) / (1 + 0.005)},
        {"kick at f 0.5: accel 0.03 is below 0.02/f", C{.speed = 7.5, .accel = 0.03, .slideSpeed = 7.5,
                                                         .yawRate = 2.5},
         UP | LEFT, 0.5, DRIFT, Racing, 60000, GRP, 0.4 + 0.00285 / 0.5},
        {"no kick at f 0.5: speed 6.5 is not above 3.5/f",
         C{.speed = 6.5, .slideSpeed = 6.5, .yawRate = 2.5}, UP | LEFT, 0.5, DRIFT, Racing, 60000, GRP, 1.0},
        {"no kick at f 0.5: yaw 1.5 is not above 1/f", C{.speed = 7.5, .slideSpeed = 7.5, .yawRate = 1.5},
         UP | LEFT, 0.5, DRIFT, Racing, 60000, GRP, 1.0},
        {"no kick at f 2: accel 0.015 is not below 0.02/f",
         C{.speed = 3, .accel = 0.015, .slideSpeed = 3, .yawRate = 1.0}, UP | LEFT, 2, DRIFT, Racing, 60000,
         GRP, 1.0},
        {"kick at f 2: speed 1.8 and yaw 0.6", C{.speed = 1.8, .slideSpeed = 1.8, .yawRate = 0.6}, UP | LEFT,
         2, DRIFT, Racing, 60000, GRP, 0.4 + 0.00285 / 2},
        {"no kick without throttle", C{.speed = 5, .slideSpeed = 5, .yawRate = 1.5}, LEFT, 1, DRIFT, Racing,
         60000, GRP, 1.0},
    };
    // The kick judges the accel the car came in with: at f 0.5, 0.03 is below 0.04 and kicks,
    // although this frame's step takes accel to 0.046. The kick sets grip to 0.4 and step 5 then
    // recovers it in the same frame, hence 0.4 + 0.00285. The slide row starts from speed 5, not
    // from its own 2: (5 + 0.008 / 8) / 1.005.
    Run(cases);
}

// 3. Brake off: brakeDecel 0 and brakeSlide falls by 0.08/f while it is at
// least 0.02 (a threshold not divided by f), else it becomes 0. Brake on:
// brakeDecel grows by 0.01/f; with s above 4/f and brakeDecel above 0.04/f
// the braking drift sets grip, slideSpeed and brakeSlide.
TEST_F(CarSteps, Step3BrakeAndBrakingDrift) {
    // Rolling comes before the brake test, so s is 4.985 here. For the same reason a car at 4.01
    // has s = 3.995 and does not drift, while one at 4.02 has 4.005 and does.
    const double s = 5 - 0.015;  // working speed of a car at 5 off throttle
    // brakeDecel has already grown when it is used: 4.985 - 0.045 = 4.94. In the drift row the
    // slide takes 4.985 and then moves an eighth of the way towards 4.94 before damping.
    const double v = s - (0.035 + 0.01);  // and its speed after the brake term
    const StepCase cases[] = {
        {"brakeSlide falls", C{.speed = 3, .slideSpeed = 3, .brakeSlide = 0.5}, UP, 1, DRIFT, Racing, 60000,
         BSL, 0.5 - 0.08},
        {"brakeSlide falls by 0.08/f", C{.speed = 3, .slideSpeed = 3, .brakeSlide = 0.5}, UP, 0.5, DRIFT,
         Racing, 60000, BSL, 0.5 - 0.08 / 0.5},
        {"0.02 still falls (below zero)", C{.speed = 3, .slideSpeed = 3, .brakeSlide = 0.02}, UP, 1, DRIFT,
         Racing, 60000, BSL, 0.02 - 0.08},
        {"below 0.02 it ends", C{.speed = 3, .slideSpeed = 3, .brakeSlide = 0.019}, UP, 1, DRIFT, Racing,
         60000, BSL, 0},
        {"0.02 is not divided by f", C{.speed = 3, .slideSpeed = 3, .brakeSlide = 0.03}, UP, 0.5, DRIFT,
         Racing, 60000, BSL, 0.03 - 0.08 / 0.5},
        {"brake term grows", C{.speed = 3, .brakeDecel = 0.02, .slideSpeed = 3}, DOWN, 1, DRIFT, Racing, 60000,
         BRK, 0.02 + 0.01},
        {"brake term grows by 0.01/f", C{.speed = 3, .brakeDecel = 0.02, .slideSpeed = 3}, DOWN, 0.5, DRIFT,
         Racing, 60000, BRK, 0.02 + 0.01 / 0.5},
        {"braking drift: grip", C{.speed = 5, .brakeDecel = 0.035, .slideSpeed = 5}, DOWN, 1, DRIFT, Racing,
         60000, GRP, 0.62 + 0.00285},
        {"braking drift: brakeSlide", C{.speed = 5, .brakeDecel = 0.035, .slideSpeed = 5}, DOWN, 1, DRIFT,
         Racing, 60000, BSL, 1.0},
        {"braking drift: slide takes s", C{.speed = 5, .brakeDecel = 0.035, .slideSpeed = 2}, DOWN, 1, DRIFT,
         Racing, 60000, SLD, (s + (v - s) / 8) / (1 + 0.005)},
        {"SEMI-DR drift grip", C{.speed = 5, .brakeDecel = 0.035, .slideSpeed = 5}, B1, 1, SEMI, Racing, 60000,
         GRP, 0.6 + 0.004},
        {"SPEED drift grip", C{.speed = 5, .brakeDecel = 0.035, .slideSpeed = 5}, B1, 1, SPEED, Racing, 60000,
         GRP, SPEED_DRIFT_GRIP + 0.01},
        {"no drift with brakeDecel 0.03", C{.speed = 5, .brakeDecel = 0.02, .slideSpeed = 5}, DOWN, 1, DRIFT,
         Racing, 60000, GRP, 1.0},
        {"no drift with s below 4", C{.speed = 4.01, .brakeDecel = 0.035, .slideSpeed = 4}, DOWN, 1, DRIFT,
         Racing, 60000, BSL, 0},
        {"drift with s just above 4", C{.speed = 4.02, .brakeDecel = 0.035, .slideSpeed = 4}, DOWN, 1, DRIFT,
         Racing, 60000, BSL, 1.0},
        {"drift at f 0.5 above 8 and 0.08", C{.speed = 9, .brakeDecel = 0.07, .slideSpeed = 9}, DOWN, 0.5,
         DRIFT, Racing, 60000, GRP, 0.62 + 0.00285 / 0.5},
        {"no drift at f 0.5: s 7.47 is not above 4/f", C{.speed = 7.5, .brakeDecel = 0.07, .slideSpeed = 7.5},
         DOWN, 0.5, DRIFT, Racing, 60000, GRP, 1.0},
        {"no drift at f 0.5: 0.07 is not above 0.04/f", C{.speed = 9, .brakeDecel = 0.05, .slideSpeed = 9},
         DOWN, 0.5, DRIFT, Racing, 60000, GRP, 1.0},
        {"drift by the automatic brake without time",
         C{.speed = 5, .brakeDecel = 0.035, .slideSpeed = 5, .brakeSlide = 0}, 0, 1, DRIFT, Racing, 0, BSL,
         1.0},
    };
    // The drift threshold also sees the grown term: 0.035 + 0.01 = 0.045 is above 0.04, while 0.02
    // + 0.01 = 0.03 is not. brakeSlide may go below zero for a frame: 0.02 becomes -0.06, and the
    // next frame without the brake finds it under 0.02 and sets 0.
    Run(cases);
}

// 4. accel is clamped to 0.06/f; brakeDecel above 0.06/f jumps to 0.08/f.
TEST_F(CarSteps, Step4TermLimits) {
    // Speed 1 is below the drift and kick speeds at the factors used here, so neither drift comes
    // into play.
    const C slow{.speed = 1, .slideSpeed = 1};
    // One copy per row, named after the term and its starting value; a single field differs from
    // slow.
    C a055 = slow, a05 = slow, a11 = slow, b055 = slow, b045 = slow, b11 = slow, b026 = slow, b05 = slow;
    a055.accel = 0.055;
    a05.accel = 0.05;
    a11.accel = 0.11;
    b055.brakeDecel = 0.055;
    b045.brakeDecel = 0.045;
    b11.brakeDecel = 0.11;
    b026.brakeDecel = 0.026;
    b05.brakeDecel = 0.05;
    const StepCase cases[] = {
        {"accel clamped", a055, UP, 1, DRIFT, Racing, 60000, ACC, 0.06},
        {"accel below the limit", a05, UP, 1, DRIFT, Racing, 60000, ACC, 0.05 + 0.008},
        {"accel clamped to 0.06/f", a11, UP, 0.5, DRIFT, Racing, 60000, ACC, 0.06 / 0.5},
        {"brake term jumps to 0.08", b055, DOWN, 1, DRIFT, Racing, 60000, BRK, 0.08},
        {"brake term below the limit", b045, DOWN, 1, DRIFT, Racing, 60000, BRK, 0.045 + 0.01},
        {"brake term jumps to 0.08/f at f 0.5", b11, DOWN, 0.5, DRIFT, Racing, 60000, BRK, 0.08 / 0.5},
        {"brake term jumps to 0.08/f at f 2", b026, DOWN, 2, DRIFT, Racing, 60000, BRK, 0.08 / 2},
        // 0.05 + 0.01 is 0.060000000000000005 in doubles: above 0.06.
        {"sixth brake step jumps", b05, DOWN, 1, DRIFT, Racing, 60000, BRK, 0.08},
    };
    // The limits act on the grown term. accel 0.055 + 0.008 = 0.063 is cut to 0.06. brakeDecel
    // 0.055 + 0.01 = 0.065 goes up to 0.08 instead of back to the threshold, and at f 2, 0.026 +
    // 0.005 = 0.031 exceeds 0.03 and becomes 0.04.
    Run(cases);
}

// 5. grip below 1 recovers by gripRecovery/f and may pass 1 for a frame;
// at or above 1 it is set to 1.
TEST_F(CarSteps, Step5GripRecovery) {
    // Speed 3 without throttle or brake keeps both drifts out, since either would overwrite the
    // grip. The last two rows are consecutive frames: 0.999 + 0.00285 gives 1.00185, which is
    // stored as it is, and the frame that starts from 1.00185 sets 1.
    const StepCase cases[] = {
        {"DRIFT", C{.speed = 3, .slideSpeed = 3, .grip = 0.5}, 0, 1, DRIFT, Racing, 60000, GRP, 0.5 + 0.00285},
        {"SEMI-DR", C{.speed = 3, .slideSpeed = 3, .grip = 0.5}, 0, 1, SEMI, Racing, 60000, GRP, 0.5 + 0.004},
        {"SPEED", C{.speed = 3, .slideSpeed = 3, .grip = 0.5}, 0, 1, SPEED, Racing, 60000, GRP, 0.5 + 0.01},
        {"over f", C{.speed = 3, .slideSpeed = 3, .grip = 0.5}, 0, 0.5, DRIFT, Racing, 60000, GRP,
         0.5 + 0.00285 / 0.5},
        {"overshoot kept one frame", C{.speed = 3, .slideSpeed = 3, .grip = 0.999}, 0, 1, DRIFT, Racing, 60000,
         GRP, 0.999 + 0.00285},
        {"then back to 1", C{.speed = 3, .slideSpeed = 3, .grip = 1.00185}, 0, 1, DRIFT, Racing, 60000, GRP,
         1.0},
    };
    Run(cases);
}

// 6. v = s + accel/f; the brake term is taken off a positive v and added
// to any other.
TEST_F(CarSteps, Step6Speed) {
    // f enters twice, once as the term grows and once as it is applied. Throttle at f 0.5: accel
    // becomes 0.02 + 0.016 = 0.036 and adds 0.036 / 0.5 = 0.072, so the speed is 1.072.
    const StepCase cases[] = {
        {"braking forward", C{.speed = 2, .slideSpeed = 2}, DOWN, 1, DRIFT, Racing, 60000, SPD,
         (2 - 0.015) - 0.01},
        {"braking backwards", C{.speed = -2, .slideSpeed = -2}, DOWN, 1, DRIFT, Racing, 60000, SPD,
         (-2 + 0.015) + 0.01},
        {"braking at 0 pushes forward", C{.speed = 0, .slideSpeed = 2}, DOWN, 1, DRIFT, Racing, 60000, SPD,
         0 + 0.01},
        {"accel over f again", C{.speed = 1, .accel = 0.02, .slideSpeed = 1}, UP, 0.5, DRIFT, Racing, 60000,
         SPD, 1 + (0.02 + 0.008 / 0.5) / 0.5},
        {"brake term over f again", C{.speed = 2, .slideSpeed = 2}, DOWN, 0.5, DRIFT, Racing, 60000, SPD,
         (2 - 0.015 / 0.5) - (0.01 / 0.5) / 0.5},
        {"throttle and brake together", C{.speed = 2, .accel = 0.01, .brakeDecel = 0.02, .slideSpeed = 2},
         UP | DOWN, 1, DRIFT, Racing, 60000, SPD, (2 + (0.01 + 0.008)) - (0.02 + 0.01)},
    };
    // The car at 0 has slideSpeed 2 so that the rest rule does not erase the 0.01. With throttle
    // and brake together the speed does not roll down first: 2 + 0.018 - 0.03 = 1.988.
    Run(cases);
}

// 7. speed is clamped to [-maxSpeed/f, maxSpeed/f].
TEST_F(CarSteps, Step7SpeedLimit) {
    // accel starts at its own limit from step 4, so the unclamped speed is easy to follow: 7.2 +
    // 0.06 = 7.26 is cut to 7.21, while 7.1 + 0.06 = 7.16 stays. At f 0.5, 14.4 + 0.12 / 0.5 =
    // 14.64 is cut to 14.42.
    const StepCase cases[] = {
        {"DRIFT", C{.speed = 7.2, .accel = 0.06, .slideSpeed = 7.2}, UP, 1, DRIFT, Racing, 60000, SPD, 7.21},
        {"SPEED", C{.speed = 7.78, .accel = 0.06, .slideSpeed = 7.78}, UP, 1, SPEED, Racing, 60000, SPD, 7.79},
        {"over f", C{.speed = 14.4, .accel = 0.12, .slideSpeed = 14.4}, UP, 0.5, DRIFT, Racing, 60000, SPD,
         7.21 / 0.5},
        {"over f 2", C{.speed = 3.6, .accel = 0.03, .slideSpeed = 3.6}, UP, 2, DRIFT, Racing, 60000, SPD,
         7.21 / 2},
        {"backwards", C{.speed = -7.5, .slideSpeed = -7.5}, 0, 1, DRIFT, Racing, 60000, SPD, -7.21},
        {"just below the limit", C{.speed = 7.1, .accel = 0.06, .slideSpeed = 7.1}, UP, 1, DRIFT, Racing, 60000,
         SPD, 7.1 + 0.06},
    };
    Run(cases);
}

// 8. The slide speed trails the new speed by an eighth (times f), is
// clamped to 7.5/f and damped by 1 + 0.005/f; a slow car with no accel and
// a slow slide comes to rest (thresholds 0.3, not divided by f).
TEST_F(CarSteps, Step8SlideSpeedAndRest) {
    // Speed after rolling at f 0.5: 5 - 0.03 = 4.97. The slide then covers a sixteenth of the gap,
    // 8 / 0.5 = 16, in place of an eighth.
    const double s05 = 5 - 0.015 / 0.5;
    // Speed and slide are both under 0.3. The headings differ by 10 degrees, so a slide heading
    // that jumps to 100 at rest cannot be mistaken for one that merely trails.
    const C resting{.speed = 0.25, .slideSpeed = 0.25, .yawRate = 1.0, .heading = 100, .slideHeading = 90};
    const StepCase cases[] = {
        {"trails", C{.speed = 5, .slideSpeed = 3}, 0, 1, DRIFT, Racing, 60000, SLD,
         (3 + ((5 - 0.015) - 3) / 8) / (1 + 0.005)},
        {"trails at f 0.5", C{.speed = 5, .slideSpeed = 3}, 0, 0.5, DRIFT, Racing, 60000, SLD,
         (3 + (s05 - 3) / (8 / 0.5)) / (1 + 0.005 / 0.5)},
        {"clamped to 7.5", C{.speed = 7, .slideSpeed = 9}, 0, 1, DRIFT, Racing, 60000, SLD, 7.5 / (1 + 0.005)},
        {"clamped to -7.5", C{.speed = -7, .slideSpeed = -9}, 0, 1, DRIFT, Racing, 60000, SLD,
         -7.5 / (1 + 0.005)},
        {"clamped to 7.5/f at f 2", C{.speed = 3, .slideSpeed = 5}, 0, 2, DRIFT, Racing, 60000, SLD,
         (7.5 / 2) / (1 + 0.005 / 2)},
        {"not clamped just below", C{.speed = 2, .slideSpeed = 2.4}, 0, 2, DRIFT, Racing, 60000, SLD,
         (2.4 + ((2 - 0.015 / 2) - 2.4) / (8 / 2.0)) / (1 + 0.005 / 2)},
        {"rest: speed", resting, 0, 1, DRIFT, Racing, 60000, SPD, 0},
        {"rest: slide", resting, 0, 1, DRIFT, Racing, 60000, SLD, 0},
        {"rest: yaw", resting, 0, 1, DRIFT, Racing, 60000, YAW, 0},
        {"rest: slide heading takes the heading", resting, 0, 1, DRIFT, Racing, 60000, SHD, 100},
        {"rest at f 2 (0.3 is not divided)", resting, 0, 2, DRIFT, Racing, 60000, SPD, 0},
        {"no rest at f 0.5 with speed 0.47", C{.speed = 0.5, .slideSpeed = 0.5}, 0, 0.5, DRIFT, Racing, 60000,
         SPD, 0.5 - 0.015 / 0.5},
        {"no rest with a fast slide", C{.speed = 0.25, .slideSpeed = 2}, 0, 1, DRIFT, Racing, 60000, SPD,
         0.25 - 0.015},
        {"no rest under throttle", C{.speed = 0.2, .slideSpeed = 0.2}, UP, 1, DRIFT, Racing, 60000, SPD,
         0.2 + 0.008},
        {"rest on the brake too", C{.speed = 0.2, .slideSpeed = 0.1}, DOWN, 1, DRIFT, Racing, 60000, SPD, 0},
    };
    // Clamping comes before damping, so a slide cut to 7.5 is stored as 7.5 / 1.005. The rest rows
    // at other factors show the fixed threshold: 0.25 rests at f 2, where 0.3 / f would be 0.15,
    // and 0.47 keeps rolling at f 0.5, where 0.3 / f would be 0.6.
    Run(cases);
}

// 9. No steering at or below 0.1/f; right wins over left, each adding
// 0.12/f; released, the yaw rate decays by 1 + 0.1/f and snaps to 0 below
// 0.42/f.
TEST_F(CarSteps, Step9Steering) {
    // accel 0.03 keeps the throttle kick away at f 2, where speed 3 is above 3.5 / 2 = 1.75. Yaw
    // 0.5 with one steering step stays inside the yaw limits of step 11.
    const C cruising{.speed = 3, .accel = 0.03, .slideSpeed = 3, .yawRate = 0.5};
    C y12 = cruising, y10 = cruising, y045 = cruising, y1 = cruising;
    y12.yawRate = 1.2;
    y10.yawRate = 1.0;
    y045.yawRate = 0.45;
    y1.yawRate = 1.0;
    const StepCase cases[] = {
        {"left", cruising, UP | LEFT, 1, DRIFT, Racing, 60000, YAW, 0.5 + 0.12},
        {"right", cruising, UP | RIGHT, 1, DRIFT, Racing, 60000, YAW, 0.5 - 0.12},
        {"right wins", cruising, UP | LEFT | RIGHT, 1, DRIFT, Racing, 60000, YAW, 0.5 - 0.12},
        {"left over f", cruising, UP | LEFT, 0.5, DRIFT, Racing, 60000, YAW, 0.5 + 0.12 / 0.5},
        {"right over f", cruising, UP | RIGHT, 2, DRIFT, Racing, 60000, YAW, 0.5 - 0.12 / 2},
        {"decay", y1, UP, 1, DRIFT, Racing, 60000, YAW, 1.0 / (1 + 0.1)},
        {"decay at f 0.5 stays above 0.42/f", y12, UP, 0.5, DRIFT, Racing, 60000, YAW, 1.2 / (1 + 0.1 / 0.5)},
        {"decay at f 0.5 snaps below 0.42/f", y10, UP, 0.5, DRIFT, Racing, 60000, YAW, 0},
        {"decay at f 2 stays above 0.42/f", y045, UP, 2, DRIFT, Racing, 60000, YAW, 0.45 / (1 + 0.1 / 2)},
        {"decay at f 1 snaps", y045, UP, 1, DRIFT, Racing, 60000, YAW, 0},
        {"too slow to steer", C{.speed = 0.05, .slideSpeed = 2, .yawRate = 0.5}, LEFT, 1, DRIFT, Racing, 60000,
         YAW, 0},
        {"too slow at f 0.5 (0.1/f)", C{.speed = 0.19, .slideSpeed = 2, .yawRate = 0.5}, LEFT, 0.5, DRIFT,
         Racing, 60000, YAW, 0},
        {"fast enough at f 2 (0.1/f)", C{.speed = 0.06, .slideSpeed = 2, .yawRate = 0.5}, LEFT, 2, DRIFT,
         Racing, 60000, YAW, 0.5 + 0.12 / 2},
    };
    // The snap is tested after the decay: at f 0.5, 1.2 / 1.2 = 1.0 stays above 0.84 but 1.0 / 1.2
    // = 0.833 becomes 0; at f 1, 0.45 / 1.1 = 0.409 is under 0.42. A car too slow to steer loses
    // the yaw rate it had. The speed counts after rolling: at f 2, 0.06 - 0.0075 = 0.0525 is still
    // above 0.05.
    Run(cases);
}

// 10. After the finish and at time up the car straightens and grips.
TEST_F(CarSteps, Step10FinishedCarStraightens) {
    // Grip, brakeSlide and yaw all start away from their straightened values, so a row that
    // expects 1 or 0 shows a real change. Ordinary recovery would bring the grip only to 0.50285.
    const C drifting{.speed = 5, .slideSpeed = 5, .grip = 0.5, .brakeSlide = 0.5, .yawRate = 1.5};
    const StepCase cases[] = {
        {"finished: grip", drifting, UP | LEFT, 1, DRIFT, Finished, 5000, GRP, 1.0},
        {"finished: brakeSlide", drifting, UP | LEFT, 1, DRIFT, Finished, 5000, BSL, 0},
        {"finished: yaw", drifting, UP | LEFT, 1, DRIFT, Finished, 5000, YAW, 0},
        {"time up: grip", drifting, LEFT, 1, DRIFT, TimeUp, 0, GRP, 1.0},
        {"time up: yaw", drifting, LEFT, 1, DRIFT, TimeUp, 0, YAW, 0},
        {"time up: brakeSlide", drifting, LEFT, 1, DRIFT, TimeUp, 0, BSL, 0},
        {"no time left is not time up", drifting, LEFT, 1, DRIFT, Racing, 0, GRP, 0.5 + 0.00285},
        {"checkpoint passed keeps drifting", drifting, UP | LEFT, 1, DRIFT, CheckpointPassed, 5000, YAW,
         1.5 + 0.12},
    };
    // The race state decides, not the clock: with an allowance of 0 while Racing the grip recovers
    // as usual, although the controls are already cut by step 1.
    Run(cases);
}

// 11. The drift limit applies while grip is below driftGrip (after this
// frame's recovery) or brakeSlide is above 0; else the grip limit.
TEST_F(CarSteps, Step11YawLimit) {
    // Speed 3 with accel 0.03 keeps the kick from replacing the grip given here, so grip and
    // brakeSlide alone choose the limit.
    auto turning = [](double yaw, double grip, double brakeSlide) {
        return C{.speed = 3, .accel = 0.03, .slideSpeed = 3, .grip = grip, .brakeSlide = brakeSlide,
                 .yawRate = yaw};
    };
    const StepCase cases[] = {
        {"grip limit left", turning(1.95, 1, 0), UP | LEFT, 1, DRIFT, Racing, 60000, YAW, 2.0},
        {"grip limit right", turning(-1.95, 1, 0), UP | RIGHT, 1, DRIFT, Racing, 60000, YAW, -2.0},
        {"below the limit", turning(1.8, 1, 0), UP | LEFT, 1, DRIFT, Racing, 60000, YAW, 1.8 + 0.12},
        {"drift limit by grip", turning(3.05, 0.5, 0), UP | LEFT, 1, DRIFT, Racing, 60000, YAW, 3.1},
        {"drift limit right", turning(-3.05, 0.5, 0), UP | RIGHT, 1, DRIFT, Racing, 60000, YAW, -3.1},
        {"drift limit by brakeSlide", turning(3.05, 1, 0.5), UP | LEFT, 1, DRIFT, Racing, 60000, YAW, 3.1},
        {"brakeSlide fallen below 0", turning(3.05, 1, 0.05), UP | LEFT, 1, DRIFT, Racing, 60000, YAW, 2.0},
        {"recovery first: 0.6 + 0.00285 < 0.62", turning(3.05, 0.6, 0), UP | LEFT, 1, DRIFT, Racing, 60000, YAW,
         3.1},
        {"recovery first: 0.62 + 0.00285 is not", turning(3.05, 0.62, 0), UP | LEFT, 1, DRIFT, Racing, 60000,
         YAW, 2.0},
        {"grip limit over f", turning(3.9, 1, 0), UP | LEFT, 0.5, DRIFT, Racing, 60000, YAW, 2.0 / 0.5},
        {"drift limit over f", turning(6.1, 0.5, 0), UP | LEFT, 0.5, DRIFT, Racing, 60000, YAW, 3.1 / 0.5},
        {"SEMI-DR drift limit", turning(2.85, 0.5, 0), UP | LEFT, 1, SEMI, Racing, 60000, YAW, 2.9},
        {"SPEED grip limit", turning(1.6, 1, 0), UP | LEFT, 1, SPEED, Racing, 60000, YAW, SPEED_GRIP_LIMIT},
        {"SPEED drift limit", turning(2.15, 0.2, 0), UP | LEFT, 1, SPEED, Racing, 60000, YAW, 2.2},
    };
    // The limit sees what the earlier steps left. brakeSlide 0.05 has fallen to -0.03 and no
    // longer counts, so 3.05 + 0.12 = 3.17 is cut to 2.0; with 0.5 it is still 0.42 and the cut is
    // to 3.1. Both limits divide by f: at f 0.5, 6.1 + 0.24 = 6.34 becomes 6.2.
    Run(cases);
}

// Grip that recovers to exactly driftGrip is not below it: the grip limit.
TEST_F(CarSteps, Step11GripEqualToDriftGripKeepsTheGripLimit) {
    BuildDirectionTable();
    LoadCarTuning(DRIFT);
    // Rounding may leave the sum beside 0.62, so the two loops move g by one representable double
    // at a time, first up and then down, until the recovery lands on it.
    double g = 0.62 - 0.00285;
    while (g + 0.00285 < 0.62) g = std::nextafter(g, 1.0);
    while (g + 0.00285 > 0.62) g = std::nextafter(g, 0.0);
    // Without exact equality the rest would test a neighbouring case and say nothing about the
    // boundary.
    ASSERT_EQ(g + 0.00285, 0.62);
    // One steering step makes the yaw 3.17, above both limits, so the result tells which was
    // applied: 2.0 for grip, 3.1 for drift.
    CarState car{.speed = 3, .accel = 0.03, .slideSpeed = 3, .grip = g, .yawRate = 3.05};
    UpdateCar(car, UP | LEFT, Racing, 60000);
    EXPECT_EQ(car.grip, 0.62);
    EXPECT_EQ(car.yawRate, 2.0);
}

// 12, 13 through the update: the heading adds the yaw rate; the slide
// heading trails it by d / (65 f).
TEST_F(CarSteps, Steps12And13Headings) {
    // Yaw 0 with no steering leaves the heading alone, so the trailing rows have an exact gap to
    // work with.
    auto car = [](double heading, double slide, double yaw) {
        return C{.speed = 3, .accel = 0.03, .slideSpeed = 3, .yawRate = yaw, .heading = heading,
                 .slideHeading = slide};
    };
    const StepCase cases[] = {
        {"heading adds the yaw", car(100, 100, 1.5), UP | LEFT, 1, DRIFT, Racing, 60000, HDG, 100 + (1.5 + 0.12)},
        {"wrap above 360 drops the fraction", car(359.5, 359.5, 1.5), UP | LEFT, 1, DRIFT, Racing, 60000, HDG,
         1},
        {"below 0 reflects", car(1, 1, -1.5), UP | RIGHT, 1, DRIFT, Racing, 60000, HDG, 360 - (1 + (-1.5 - 0.12))},
        {"slide trails", car(100, 90, 0), UP, 1, DRIFT, Racing, 60000, SHD, 90 + 10 / 65.0},
        {"slide trails over f", car(100, 90, 0), UP, 0.5, DRIFT, Racing, 60000, SHD, 90 + 10 / (65 * 0.5)},
        {"slide snaps within 1 degree", car(100, 99.2, 0), UP, 1, DRIFT, Racing, 60000, SHD, 100},
        {"slide trails across 0", car(10, 350, 0), UP, 1, DRIFT, Racing, 60000, SHD, 350 + (10 - (350 - 360)) / 65.0},
    };
    // Wrapping keeps whole degrees: 359.5 + 1.62 = 361.12 becomes 1. The slide heading turns the
    // short way round: from 350 to 10 the gap is 10 - (350 - 360) = 20, so it moves to 350 + 20 /
    // 65. A gap under a degree, such as 0.8, closes at once.
    Run(cases);
}

// Sector k points at (90 + 15k) degrees, computed with a four-digit pi.
double Cos(int k) { return std::cos((90 + 15 * k) * 0.005555555555555556 * 3.1415); }
// The expected values must use the same shortened pi, since the exact one would miss by far more
// than the comparison allows. Sector 0 points up and sector 6, at 180 degrees, points left, so a
// growing heading turns the car to the left.
double Sin(int k) { return std::sin((90 + 15 * k) * 0.005555555555555556 * 3.1415); }

// 14, 15: the velocity blends the grip part along the heading's sector and
// the slide part along the slide heading's sector; the position moves by it
// (y down the map).
TEST_F(CarSteps, Steps14And15VelocityAndMove) {
    const struct {
        // The sectors are those after the update. 180 trailing towards 270 reaches 180 + 90 / 65 =
        // 181.38, sector 12, and 200.7 is cut to 200, sector 13.
        double heading, slideHeading, grip;
        int sector, slideSector;
    } cases[] = {
        {90, 0, 0.5, 6, 0},       // slide heading trails to 1.38: sector 0
        {200.7, 350, 0.3, 13, 23}, // 350 - 149.3/65 = 347.7: sector 23
        {44.9, 44.9, 1.0, 2, 2},
        {359.2, 359.2, 0.8, 23, 23},
        {270, 180, 0.45, 18, 12},
    };
    BuildDirectionTable();
    LoadCarTuning(DRIFT);
    // These cases do not go through Run, so the table, the tune and the factor are set here.
    SpeedFactor = 1.0;
    for (const auto& c : cases) {
        CarState car{.x = 300, .y = 400, .speed = 4, .accel = 0.03, .slideSpeed = 2, .grip = c.grip,
                     .heading = c.heading, .slideHeading = c.slideHeading};
        UpdateCar(car, INPUT_UP, Racing, 60000);
        EXPECT_EQ(car.headingSector, c.sector) << c.heading;
        // Uses speed, grip and slideSpeed as the update left them, because the velocity is worked
        // out after those steps. At full grip the slide part vanishes.
        const double vx = car.speed * car.grip * Cos(c.sector) + (1 - car.grip) * car.slideSpeed * Cos(c.slideSector);
        const double vy = car.speed * car.grip * Sin(c.sector) + (1 - car.grip) * car.slideSpeed * Sin(c.slideSector);
        // A few units in the last place are allowed here, because this sum may be rounded in a
        // different order from the update's.
        EXPECT_DOUBLE_EQ(car.vx, vx) << c.heading;
        EXPECT_DOUBLE_EQ(car.vy, vy) << c.heading;
        // The position from before the move is kept in prevX and prevY.
        EXPECT_EQ(car.prevX, 300);
        EXPECT_EQ(car.prevY, 400);
        EXPECT_EQ(car.x, 300 + car.vx) << c.heading;
        // Subtracted because vy points up while y grows down the map.
        EXPECT_EQ(car.y, 400 - car.vy) << c.heading;
    }
}

// The seven constants of each tune, as the table gives them.
TEST(CarTunes, EveryConstantOfEveryTune) {
    // Rows are filled by position in the order of the checks below, and the row number is the
    // tune.
    const CarTuningType expect[3] = {
        {2.0, 3.1, 0.62, 0.00285, 0.008, 7.21, 1.0},
        {2.0, 2.9, 0.6, 0.004, 0.007, 7.21, 1.0},
        {SPEED_GRIP_LIMIT, 2.2, SPEED_DRIFT_GRIP, 0.01, 0.005, 7.79, 1.0},
    };
    for (int tune = 0; tune < 3; ++tune) {
        LoadCarTuning(tune);
        // Refers to the global itself, so it shows what the call above has just loaded.
        const CarTuningType& t = CarTuning;
        const CarTuningType& e = expect[tune];
        EXPECT_EQ(t.yawLimitGrip, e.yawLimitGrip) << tune;
        EXPECT_EQ(t.yawLimitDrift, e.yawLimitDrift) << tune;
        EXPECT_EQ(t.driftGrip, e.driftGrip) << tune;
        EXPECT_EQ(t.gripRecovery, e.gripRecovery) << tune;
        EXPECT_EQ(t.accelStep, e.accelStep) << tune;
        EXPECT_EQ(t.maxSpeed, e.maxSpeed) << tune;
        EXPECT_EQ(t.brakeSlideStart, e.brakeSlideStart) << tune;
    }
    // These tests do not use the CarSteps fixture, so the default tune is put back by hand.
    LoadCarTuning(DRIFT);
}

// The heading's sector: (trunc(heading) mod 360) div 15.
TEST(CarTunes, HeadingSectors) {
    // Fractions are dropped before dividing: 344.5 counts as 344 and stays in sector 22, while 345
    // opens sector 23. Headings of 360 and more wrap first: 375.5 gives 375 - 360 = 15, sector 1.
    const struct {
        double heading;
        int sector;
    } cases[] = {{0, 0}, {14.99, 0}, {15, 1}, {89.9, 5}, {90, 6}, {344.5, 22}, {345, 23}, {359.99, 23},
                 {360, 0}, {361, 0}, {375.5, 1}};
    for (const auto& c : cases) EXPECT_EQ(HeadingSector(c.heading), c.sector) << c.heading;
}

}  // namespace
