// An automatic driver for any loaded course: it plans a line round the lap
// from the tile map (shortest way from the start line back to it, kept away
// from the walls), then steers the car along it frame by frame, braking
// for the bends it can see coming.
//
// It gives the input bits a player would give; the race core does the rest.
// AutoDriverProbe feeds it to RunRace through the race probe, so a whole
// race (countdown, laps, finish) runs without a player.
#pragma once

#include <cstdint>
#include <vector>

#include "course/CourseModel.h"
#include "input/Input.h"
#include "race/RaceProbe.h"
#include "race/RaceRun.h"

// How well the driver drives. Full skill takes every bend at the speed the
// tune's grip allows, reacts to the car at once and steers to within a
// degree or two. A novice keeps to three quarters of those speeds, acts on
// what it saw of the car 140 ms ago (reckoning on from it as it was going)
// and corrects the heading only once it is 5 degrees out. Neither kicks the
// car into a drift on purpose (no throttle pressed again while turning at
// speed, braking in short bursts), and both back off a wall they hit,
// steering, before they drive on.
struct DriverSkill {
    double speedShare = 1.0;    // share of the line's speed limits
    double reactionFrames = 0;  // delay, in 17.5 ms reference frames
    double steerBand = 1.5;     // heading error let stand, degrees
};
constexpr DriverSkill FULL_SKILL{1.0, 0, 1.5};
constexpr DriverSkill NOVICE{0.75, 8, 5.0};

class AutoDriver {
public:
    // Plans the line for course with the road mask and the tune's limits
    // (0 DRIFT, 1 SEMI-DR, 2 SPEED). False when the course has no way from
    // the start line round to it.
    bool Prepare(const Course& course, const uint8_t roadMask[256], int carTune, DriverSkill skill = FULL_SKILL);

    // The input of the next racing frame for the car as the last frame left
    // it, in a race at speedFactor.
    InputBits Input(const CarState& car, double speedFactor);

    // The planned line: car-centre points in map pixels, 8 pixels apart, from
    // the start line round the lap.
    struct Point {
        double x, y;
        double maxSpeed;  // px per frame the driver allows here
    };
    const std::vector<Point>& Line() const { return line_; }
    double LapLengthPx() const { return line_.size() * SPACING; }

    static constexpr double SPACING = 8.0;

    // What the last Input aimed at: heading (degrees), the speed it allowed
    // and the line point it took the car to be at.
    double lastWant = 0, lastAllowed = 0;
    int lastPoint = 0;

private:
    int NearestPoint(double x, double y);
    InputBits Decide(const CarState& car, const CarState& now, double late, double f);

    std::vector<Point> line_;
    DriverSkill skill_;
    std::vector<CarState> seen_;  // the cars of the last frames, for the delay
    int last_ = -1;
    int recover_ = 0;  // frames left of backing off a wall
    double yawLimit_ = 2.0;
    double maxSpeed_ = 7.21;
};

// A race probe that drives with an AutoDriver: it reads the car after every
// racing frame and answers the next input read; in the finish phase it
// presses a button once so the race returns. It keeps every racing input.
class AutoDriverProbe : public RaceProbe {
public:
    explicit AutoDriverProbe(AutoDriver& driver) : driver_(driver) {}

    InputBits ReadInput() override;
    void FrameDrawn(const RaceRun& run, uint32_t frameStart) override;
    void RacingFrameDone(const RaceRun& run) override;
    void FinishPhaseBegins(const RaceRun& run) override;

    std::vector<InputBits> inputs;  // one per racing frame
    RaceRun last;                   // the run after the last racing frame
    int wallHits = 0;               // frames with a hit sound
    void Sound(RaceSoundCall call, int a, int b, int c) override;

private:
    AutoDriver& driver_;
    bool started_ = false;
    bool finishing_ = false;
    int finishReads_ = 0;
    CarState car_;
};
