#include "race/Car.h"

#include <bit>
#include <cmath>

// Kept: the tune value 3, which SETTING cannot choose but a stored settings
// word can hold, changes nothing; before the first race a race then starts from
// the constants of a default CarTuningType.
CarTuningType CarTuning;
const DirectionTableType& DirectionTable = BuildDirectionTable();

namespace {

// Two constants of the SPEED tune lie one unit in the last place away from
// the nearest double of their decimal value.
const double SPEED_YAW_LIMIT_GRIP = std::bit_cast<double>(uint64_t{0x3FFA666666666667});  // 1.65
const double SPEED_DRIFT_GRIP = std::bit_cast<double>(uint64_t{0x3FD9999999999999});      // 0.4

const CarTuningType TUNES[3] = {
    {2.0, 3.1, 0.62, 0.00285, 0.008, 7.21, 1.0},                                 // DRIFT
    {2.0, 2.9, 0.6, 0.004, 0.007, 7.21, 1.0},                                    // SEMI-DR
    {SPEED_YAW_LIMIT_GRIP, 2.2, SPEED_DRIFT_GRIP, 0.01, 0.005, 7.79, 1.0},       // SPEED
};

bool IsRacingState(RaceState state) { return state == Racing || state == CheckpointPassed; }

}  // namespace

void LoadCarTuning(CarTuningType& tuning, int carTune) {
    if (carTune >= 0 && carTune <= 2) tuning = TUNES[carTune];
}

void LoadCarTuning(int carTune) { LoadCarTuning(CarTuning, carTune); }

namespace {

DirectionTableType MakeDirectionTable() {
    DirectionTableType t;
    for (int k = 0; k < DIRECTIONS; ++k) {
        // Kept: degrees times 1/180 times a four-digit pi; the small error steers
        // every stored replay.
        // The angle passes through a volatile so that the C library's sine and
        // cosine work it out at run time: the compiler's own value for a
        // constant rounds one of them differently, and the replays follow the
        // library.
        volatile double a = static_cast<double>(90 + 15 * k) * 0.005555555555555556 * 3.1415;
        const double angle = a;
        t.Cos[k] = std::cos(angle);
        t.Sin[k] = std::sin(angle);
    }
    return t;
}

}  // namespace

const DirectionTableType& BuildDirectionTable() {
    static const DirectionTableType table = MakeDirectionTable();
    return table;
}

int HeadingSector(double angle) {
    // Headings stay at 0 or above; a negative or non-finite value (which the
    // update never produces) still yields a valid sector.
    if (!(angle >= 0.0 && angle < 2147483647.0)) return 0;
    return (static_cast<int>(std::trunc(angle)) % 360) / 15;
}

double WrapHeading(double h) {
    // Above 360 the fraction is dropped; below 0 the value is reflected
    // above 360 and reduced by the next wrap; 360 itself stays.
    if (h > 360) return static_cast<double>(static_cast<int>(std::trunc(h)) % 360);
    if (h < 0) return 360 - h;
    return h;
}

double TrailSlideHeading(double heading, double slideHeading, double f) {
    double d = heading - slideHeading;
    if (std::fabs(d) > 180) {
        if (slideHeading <= heading) {
            d = heading - 360 - std::trunc(slideHeading);
        } else {
            d = heading - std::trunc(slideHeading - 360);
        }
    }
    if (std::fabs(d) < 1) {
        slideHeading = heading;
    } else {
        slideHeading += d / (65 * f);
    }
    if (slideHeading > 360) {
        slideHeading = slideHeading - 360;
    } else if (slideHeading < 0) {
        slideHeading = 360 - slideHeading;
    }
    return slideHeading;
}

void UpdateCar(CarState& car, InputBits input, RaceState state, int32_t remainingMs) {
    UpdateCar(car, input, state, remainingMs, CarTuning, SpeedFactor);
}

void UpdateCar(CarState& car, InputBits input, RaceState state, int32_t remainingMs, const CarTuningType& tuning,
               double speedFactor) {
    const double f = speedFactor;
    const bool throttle = (input & (INPUT_UP | INPUT_BUTTON2)) != 0;
    const bool brake = (input & (INPUT_DOWN | INPUT_BUTTON1)) != 0;

    // 1. Controls count only while racing with time left.
    const bool live = IsRacingState(state) && remainingMs != 0;
    const bool throttleOn = throttle && live;
    const bool brakeOff = !brake && live;

    // 2. Throttle, with the throttle-kick drift.
    double s;
    if (throttleOn) {
        if (car.speed > 3.5 / f && std::fabs(car.accel) < 0.02 / f && std::fabs(car.yawRate) > 1 / f) {
            car.slideSpeed = car.speed;
            car.grip = 0.4;
        }
        car.accel += tuning.accelStep / f;
        s = car.speed;
    } else {
        car.accel = 0;
        if (car.speed > 0.03 / f) {
            s = car.speed - 0.015 / f;
        } else if (car.speed < -0.03 / f) {
            s = car.speed + 0.015 / f;
        } else {
            s = 0;
        }
    }

    // 3. Brake, with the braking drift.
    if (brakeOff) {
        car.brakeDecel = 0;
        if (car.brakeSlide >= 0.02) {
            car.brakeSlide -= 0.08 / f;
        } else {
            car.brakeSlide = 0;
        }
    } else {
        car.brakeDecel += 0.01 / f;
        if (s > 4 / f && car.brakeDecel > 0.04 / f) {
            car.grip = tuning.driftGrip;
            car.slideSpeed = s;
            car.brakeSlide = tuning.brakeSlideStart;
        }
    }

    // 4. Term limits: the brake term jumps to 0.08/f.
    if (car.accel > 0.06 / f) car.accel = 0.06 / f;
    if (car.brakeDecel > 0.06 / f) car.brakeDecel = 0.08 / f;

    // 5. Grip recovery (may overshoot 1.0 for one frame).
    if (car.grip < 1.0) {
        car.grip += tuning.gripRecovery / f;
    } else {
        car.grip = 1.0;
    }

    // 6. Speed.
    double v = s + car.accel / f;
    if (v > 0) {
        car.speed = v - car.brakeDecel / f;
    } else {
        car.speed = v + car.brakeDecel / f;
    }

    // 7. Speed limit.
    const double maxSpeed = tuning.maxSpeed / f;
    if (car.speed > maxSpeed) car.speed = maxSpeed;
    if (car.speed < -maxSpeed) car.speed = -maxSpeed;

    // 8. Slide speed trails speed; a slow car with no throttle comes to rest.
    double w = car.slideSpeed + (car.speed - car.slideSpeed) / (8 / f);
    if (std::fabs(car.speed) <= 0.3 && car.accel <= 0 && std::fabs(w) <= 0.3) {
        w = 0;
        car.speed = 0;
        car.accel = 0;
        car.yawRate = 0;
        car.slideHeading = car.heading;
    }
    if (w > 7.5 / f) w = 7.5 / f;
    if (w < -7.5 / f) w = -7.5 / f;
    car.slideSpeed = w / (1 + 0.005 / f);

    // 9. Steering: right wins; no turning on the spot.
    if (std::fabs(car.speed) <= 0.1 / f) {
        car.yawRate = 0;
    } else if (input & INPUT_RIGHT) {
        car.yawRate -= 0.12 / f;
    } else if (input & INPUT_LEFT) {
        car.yawRate += 0.12 / f;
    } else {
        car.yawRate = car.yawRate / (1 + 0.1 / f);
        if (std::fabs(car.yawRate) < 0.42 / f) car.yawRate = 0;
    }

    // 10. After the finish or the time-up the car straightens and grips.
    if (state == Finished || state == TimeUp) {
        car.brakeSlide = 0;
        car.grip = 1.0;
        car.yawRate = 0;
    }

    // 11. Yaw limit.
    const double limit = (car.grip < tuning.driftGrip || car.brakeSlide > 0)
                             ? tuning.yawLimitDrift / f
                             : tuning.yawLimitGrip / f;
    if (car.yawRate > limit) car.yawRate = limit;
    if (car.yawRate < -limit) car.yawRate = -limit;

    // 12, 13. Heading and slide heading.
    car.heading = WrapHeading(car.heading + car.yawRate);
    car.slideHeading = TrailSlideHeading(car.heading, car.slideHeading, f);

    // 14. Velocity from the two quantised headings.
    car.headingSector = HeadingSector(car.heading);
    const int slideSector = HeadingSector(car.slideHeading);
    const DirectionTableType& t = DirectionTable;
    car.vx = car.speed * car.grip * t.Cos[car.headingSector] +
             (1 - car.grip) * car.slideSpeed * t.Cos[slideSector];
    car.vy = car.speed * car.grip * t.Sin[car.headingSector] +
             (1 - car.grip) * car.slideSpeed * t.Sin[slideSector];

    // 15. Move; the map y axis points down.
    car.prevX = car.x;
    car.prevY = car.y;
    car.x += car.vx;
    car.y -= car.vy;
}
