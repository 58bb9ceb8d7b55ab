#include "AutoDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "race/Walls.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double INF = std::numeric_limits<double>::infinity();

double WrapDegrees(double a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

// Heading of a map vector (y down): 0 up, 90 left, counter-clockwise.
double HeadingOf(double dx, double dy) { return std::atan2(-dx, -dy) * 180 / PI; }

}  // namespace

bool AutoDriver::Prepare(const Course& course, const uint8_t roadMask[256], int carTune, DriverSkill skill) {
    static const double yawGrip[3] = {2.0, 2.0, 1.65};
    static const double top[3] = {7.21, 7.21, 7.79};
    int tune = carTune >= 0 && carTune < 3 ? carTune : 0;
    yawLimit_ = yawGrip[tune];
    maxSpeed_ = top[tune];
    line_.clear();
    last_ = -1;
    recover_ = 0;
    skill_ = skill;
    seen_.clear();
    const int W = course.width, H = course.height;
    if (W <= 0 || H <= 0 || !course.tiles) return false;
    auto idx = [W](int c, int r) { return size_t(r) * W + c; };
    auto wall = [&](int c, int r) { return IsWallTile(course, roadMask, c, r) != 0; };

    // Clearance: distance in tiles from every tile centre to the nearest wall
    // tile centre (chamfer 3-4, so diagonals count about 1.33).
    std::vector<int> clear(size_t(W) * H, 1 << 20);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            if (wall(c, r)) clear[idx(c, r)] = 0;
    auto relax = [&](int c, int r, int dc, int dr, int cost) {
        int nc = c + dc, nr = r + dr;
        if (nc < 0 || nr < 0 || nc >= W || nr >= H) return;
        clear[idx(c, r)] = std::min(clear[idx(c, r)], clear[idx(nc, nr)] + cost);
    };
    // Two sweeps, forward and back, give the chamfer distance; the map's
    // outside counts as wall beyond the edge.
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            if (c == 0 || r == 0 || c == W - 1 || r == H - 1) clear[idx(c, r)] = std::min(clear[idx(c, r)], 3);
            relax(c, r, -1, 0, 3), relax(c, r, 0, -1, 3), relax(c, r, -1, -1, 4), relax(c, r, 1, -1, 4);
        }
    for (int r = H - 1; r >= 0; --r)
        for (int c = W - 1; c >= 0; --c)
            relax(c, r, 1, 0, 3), relax(c, r, 0, 1, 3), relax(c, r, 1, 1, 4), relax(c, r, -1, 1, 4);
    auto clearance = [&](int c, int r) { return clear[idx(c, r)] / 3.0; };

    // The start line: the edge of the start gate that the car crosses last,
    // stretched along its row or column to the walls on both sides.
    const Gate& g = course.gates[0];
    bool vertical = g.dirY != 0;  // the car crosses a row boundary
    int lineA, lineB;             // tiles on the approach side (A) and beyond (B)
    if (g.dirY < 0) lineA = g.top, lineB = g.top - 1;
    else if (g.dirY > 0) lineA = std::max<int>(g.top, g.bottom - 1), lineB = lineA + 1;
    else if (g.dirX < 0) lineA = g.left, lineB = g.left - 1;
    else if (g.dirX > 0) lineA = std::max<int>(g.left, g.right - 1), lineB = lineA + 1;
    else return false;
    int mid = vertical ? (g.left + std::max<int>(g.left, g.right - 1)) / 2 : (g.top + std::max<int>(g.top, g.bottom - 1)) / 2;
    auto at = [&](int along, int across) { return vertical ? std::pair{along, across} : std::pair{across, along}; };
    auto inMap = [&](int c, int r) { return c >= 0 && r >= 0 && c < W && r < H; };
    {
        auto [c, r] = at(mid, lineA);
        if (!inMap(c, r) || wall(c, r)) return false;
    }
    int spanLo = mid, spanHi = mid;
    auto open = [&](int along) {
        auto [c, r] = at(along, lineA);
        return inMap(c, r) && !wall(c, r);
    };
    while (open(spanLo - 1)) --spanLo;
    while (open(spanHi + 1)) ++spanHi;
    auto crossesLine = [&](int c0, int r0, int c1, int r1) {
        int a0 = vertical ? r0 : c0, a1 = vertical ? r1 : c1;
        int along0 = vertical ? c0 : r0, along1 = vertical ? c1 : r1;
        bool crosses = (a0 == lineA && a1 == lineB) || (a0 == lineB && a1 == lineA);
        return crosses && std::max(along0, along1) >= spanLo && std::min(along0, along1) <= spanHi;
    };

    // Distance to go, from every tile back to the start line the long way
    // round: a Dijkstra from the line, with a toll for running near walls.
    const double MIN_CLEAR = 2.5;
    std::vector<double> dist(size_t(W) * H, INF);
    using Node = std::pair<double, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> pq;
    for (int a = spanLo; a <= spanHi; ++a) {
        auto [c, r] = at(a, lineA);
        if (clearance(c, r) < 1) continue;
        dist[idx(c, r)] = 0;
        pq.push({0, int(idx(c, r))});
    }
    const int dc[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dr[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    while (!pq.empty()) {
        auto [d, i] = pq.top();
        pq.pop();
        if (d > dist[size_t(i)]) continue;
        int c = i % W, r = i / W;
        for (int k = 0; k < 8; ++k) {
            int nc = c + dc[k], nr = r + dr[k];
            if (!inMap(nc, nr) || wall(nc, nr)) continue;
            if (crossesLine(c, r, nc, nr)) continue;
            if (k >= 4 && (wall(c + dc[k], r) || wall(c, r + dr[k]))) continue;
            double cl = clearance(nc, nr);
            double step = (k < 4 ? 1.0 : 1.41421356) * (1 + 10.0 / (cl * cl)) * (cl < MIN_CLEAR ? 8 : 1);
            if (d + step < dist[idx(nc, nr)]) {
                dist[idx(nc, nr)] = d + step;
                pq.push({d + step, int(idx(nc, nr))});
            }
        }
    }

    // Walk down the distances from just beyond the line, back to it.
    std::vector<std::pair<double, double>> path;
    auto [sc, sr] = at(mid, lineB);
    if (!inMap(sc, sr) || dist[idx(sc, sr)] == INF) return false;
    int c = sc, r = sr;
    for (int steps = 0; steps < W * H; ++steps) {
        path.push_back({c * TILE_SIZE + TILE_SIZE / 2.0, r * TILE_SIZE + TILE_SIZE / 2.0});
        if (dist[idx(c, r)] == 0) break;
        int bc = c, br = r;
        double best = dist[idx(c, r)];
        for (int k = 0; k < 8; ++k) {
            int nc = c + dc[k], nr = r + dr[k];
            if (!inMap(nc, nr) || crossesLine(c, r, nc, nr)) continue;
            if (dist[idx(nc, nr)] < best) best = dist[idx(nc, nr)], bc = nc, br = nr;
        }
        if (bc == c && br == r) return false;
        c = bc, r = br;
    }
    if (path.size() < 8) return false;

    // Smooth the walk into a line and resample it evenly.
    const size_t n = path.size();
    for (int it = 0; it < 12; ++it) {
        std::vector<std::pair<double, double>> s(n);
        for (size_t i = 0; i < n; ++i) {
            auto& a = path[(i + n - 1) % n];
            auto& b = path[i];
            auto& d = path[(i + 1) % n];
            s[i] = {(a.first + 2 * b.first + d.first) / 4, (a.second + 2 * b.second + d.second) / 4};
        }
        path = s;
    }
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        auto& a = path[i];
        auto& b = path[(i + 1) % n];
        total += std::hypot(b.first - a.first, b.second - a.second);
    }
    int count = std::max(8, int(total / SPACING));
    double stepLen = total / count;
    size_t seg = 0;
    double segStart = 0;
    for (int k = 0; k < count; ++k) {
        double s = k * stepLen;
        for (;;) {
            auto& a = path[seg % n];
            auto& b = path[(seg + 1) % n];
            double len = std::hypot(b.first - a.first, b.second - a.second);
            if (s <= segStart + len || seg >= 2 * n) {
                double t = len > 0 ? (s - segStart) / len : 0;
                line_.push_back({a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t, 0});
                break;
            }
            segStart += len;
            ++seg;
        }
    }

    // Speeds: what the yaw limit allows in each bend, then what braking from
    // the straight before it allows.
    const int m = int(line_.size());
    const int K = 4;
    const double omega = yawLimit_ * PI / 180 * 0.85;
    for (int i = 0; i < m; ++i) {
        const Point& a = line_[size_t((i - K + m) % m)];
        const Point& b = line_[size_t(i)];
        const Point& d = line_[size_t((i + K) % m)];
        double turn = std::fabs(WrapDegrees(HeadingOf(d.x - b.x, d.y - b.y) - HeadingOf(b.x - a.x, b.y - a.y)));
        double radius = turn > 0.01 ? (K * SPACING) / (turn * PI / 180) : INF;
        line_[size_t(i)].maxSpeed = std::min(maxSpeed_, std::max(1.6, omega * radius));
    }
    const double BRAKE = 0.028;  // pulsed braking, which keeps the grip
    for (int pass = 0; pass < 2; ++pass)
        for (int i = m - 1; i >= 0; --i) {
            double next = line_[size_t((i + 1) % m)].maxSpeed;
            double v = std::sqrt(next * next + 2 * BRAKE * SPACING);
            line_[size_t(i)].maxSpeed = std::min(line_[size_t(i)].maxSpeed, v);
        }
    maxSpeed_ *= skill_.speedShare;
    for (Point& p : line_) p.maxSpeed *= skill_.speedShare;
    return true;
}

int AutoDriver::NearestPoint(double x, double y) {
    const int m = int(line_.size());
    auto d2 = [&](int i) {
        const Point& p = line_[size_t((i % m + m) % m)];
        return (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
    };
    if (last_ < 0) {
        int best = 0;
        for (int i = 1; i < m; ++i)
            if (d2(i) < d2(best)) best = i;
        last_ = best;
        return best;
    }
    // Follow the car along the line; never jump across the map.
    int best = last_;
    for (int k = -6; k <= 24; ++k)
        if (d2(last_ + k) < d2(best)) best = last_ + k;
    last_ = (best % m + m) % m;
    return last_;
}

InputBits AutoDriver::Input(const CarState& now, double speedFactor) {
    if (line_.empty()) return 0;
    // A driver with a reaction delay acts on the car as it was that long
    // ago; until then on the first car it saw.
    const double f = speedFactor > 0 ? speedFactor : 1.0;
    const size_t delay = size_t(std::lround(std::max(0.0, skill_.reactionFrames) * f));
    if (delay == 0) return Decide(now, now, 0, f);
    seen_.push_back(now);
    if (seen_.size() > delay + 1) seen_.erase(seen_.begin());
    return Decide(seen_.front(), now, double(seen_.size() - 1), f);
}

// car: the car as the driver sees it; now: the car as it is, which only the
// driver's feel for its own controls uses (whether the throttle or the brake
// is down, and for how long); late: the frames between the two.
InputBits AutoDriver::Decide(const CarState& car, const CarState& now, double late, double f) {
    const int m = int(line_.size());
    // A late driver reckons where the car has gone on to meanwhile.
    const double cx = car.x + 8 + car.vx * late, cy = car.y + 8 - car.vy * late;
    const int i = NearestPoint(cx, cy);
    // The car's per-frame amounts are divided by the speed factor f; the
    // driver thinks in reference frames (f = 1), as its line's speeds are.
    const double speed = car.speed * f;

    // Aim ahead along the line, further at speed.
    int ahead = 3 + int(std::max(0.0, speed) * 1.1);
    const Point& t = line_[size_t((i + ahead) % m)];
    double want = HeadingOf(t.x - cx, t.y - cy);
    // While sliding, the car goes partly where it was going: turn the nose
    // further to bring the motion round.
    double motion = HeadingOf(car.vx, -car.vy);
    if (std::hypot(car.vx, car.vy) * f > 1.0 && car.grip < 0.97) {
        double lag = WrapDegrees(want - motion);
        want += std::clamp(lag, -35.0, 35.0) * 0.8;
    }
    lastWant = want;
    lastPoint = i;
    // Where the heading ends up if the steering were let go now.
    double yaw = car.yawRate * f;
    double coast = std::fabs(yaw) > 0.42 ? (std::fabs(yaw) - 0.42) * 10 * (yaw > 0 ? 1 : -1) : 0;
    coast += car.yawRate * late;
    double err = WrapDegrees(want - (car.heading + coast));
    InputBits in = 0;
    if (err > skill_.steerBand) in |= INPUT_LEFT;
    else if (err < -skill_.steerBand) in |= INPUT_RIGHT;

    // Speed: the lowest allowance of the next stretch.
    double allowed = maxSpeed_;
    for (int k = 0; k < 6; ++k) allowed = std::min(allowed, line_[size_t((i + k) % m)].maxSpeed);
    double heading = WrapDegrees(want - car.heading);
    if (std::fabs(heading) > 70) allowed = std::min(allowed, 2.5);
    lastAllowed = allowed;
    // Throttle with a little hysteresis. Pressing it again while turning at
    // speed would kick the car into a slide, so wait for the turn to ease.
    bool throttleOn = now.accel > 0;
    const double nowSpeed = now.speed * f, nowYaw = now.yawRate * f;
    bool throttle = speed < allowed - 0.05 || (throttleOn && speed < allowed + 0.15);
    if (throttle && !throttleOn && nowSpeed > 3.4 && std::fabs(nowYaw) > 0.95) throttle = false;
    // Brake in bursts of three frames: a longer press at speed starts a
    // braking slide.
    bool brake = speed > allowed + 0.35;
    if (brake && nowSpeed > 3.9 && now.brakeDecel * f > 0.025) brake = false;
    // After a wall hit the car rolls back a little: let it, steering, so it
    // comes off the wall turned the right way instead of pushing into it.
    if (speed < 0) recover_ = 14;
    if (recover_ > 0) {
        --recover_;
        if (speed < -0.1 || recover_ > 8) return in;
    }
    if (brake) in |= INPUT_DOWN;
    else if (throttle) in |= INPUT_UP;
    return in;
}

InputBits AutoDriverProbe::ReadInput() {
    if (finishing_) {
        // One press and release ends the finish picture.
        ++finishReads_;
        return finishReads_ == 2 ? INPUT_BUTTON1 : 0;
    }
    if (!started_) {
        started_ = true;  // the read at GO
        return 0;
    }
    InputBits in = driver_.Input(car_, SpeedFactor);  // the game race's factor
    inputs.push_back(in);
    return in;
}

void AutoDriverProbe::FrameDrawn(const RaceRun& run, uint32_t) {
    if (!finishing_ && inputs.empty()) car_ = run.car;  // the countdown: the car on its start tile
}

void AutoDriverProbe::RacingFrameDone(const RaceRun& run) {
    last = run;
    car_ = run.car;
}

void AutoDriverProbe::FinishPhaseBegins(const RaceRun& run) {
    last = run;
    finishing_ = true;
}

void AutoDriverProbe::Sound(RaceSoundCall call, int a, int, int) {
    if (call == SOUND_PLAY_SE && a == 3) ++wallHits;
}
