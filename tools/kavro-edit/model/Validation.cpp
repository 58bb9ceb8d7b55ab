#include "Validation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "AutoDriver.h"
#include "DriveLaps.h"
#include "TrapCheck.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "race/Car.h"
#include "race/Laps.h"
#include "race/RaceProbe.h"
#include "race/RaceRun.h"
#include "race/Walls.h"

namespace {

// A problem's text in the player's language (as it stands without a
// translator: --check and the tests).
std::string Text(const char* text, std::initializer_list<std::string> args = {}) {
    return TranslatedText("Validation", text, args);
}

Problem Make(Rule rule, std::string text) { return Problem{rule, std::move(text), false, {}}; }
Problem Make(Rule rule, std::string text, int column, int row) {
    return Problem{rule, std::move(text), true, TilePoint{column, row}};
}

// The tiles a gate's rectangle covers: it spans left*16 to right*16 pixels,
// so a band from left to right covers the tiles left .. right-1 (a gate
// with right = left the one column left).
struct TileSpan {
    int c0, c1, r0, r1;
    bool Contains(int c, int r) const { return c >= c0 && c <= c1 && r >= r0 && r <= r1; }
};
TileSpan SpanOf(const Gate& g) {
    return TileSpan{g.left, std::max<int>(g.left, g.right - 1), g.top, std::max<int>(g.top, g.bottom - 1)};
}

// A move of one tile (dc, dr) in a gate's required sense, or against it.
bool MeetsGate(const Gate& g, int dc, int dr) {
    return (g.dirX > 0 && dc > 0) || (g.dirX < 0 && dc < 0) || (g.dirY > 0 && dr > 0) || (g.dirY < 0 && dr < 0);
}
bool AgainstGate(const Gate& g, int dc, int dr) {
    return (g.dirX > 0 && dc < 0) || (g.dirX < 0 && dc > 0) || (g.dirY > 0 && dr < 0) || (g.dirY < 0 && dr > 0);
}

constexpr int STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

class MapCheck {
public:
    MapCheck(const CourseMap& map, const uint8_t* mask) : map_(map), mask_(mask) {
        MakeGameCourse(map, {}, game_);
    }
    bool Wall(int c, int r) const { return IsWallTile(game_.course, mask_, c, r) != 0; }
    size_t Index(int c, int r) const { return size_t(r) * size_t(map_.width) + size_t(c); }

    // Road tiles the car can reach from the start, through edge- and
    // corner-sharing neighbours (a gap between two wall corners counts as
    // open). The first reached tile on the map's edge, if any.
    bool Reach(TilePoint& edge) {
        reach_.assign(map_.tiles.size(), 0);
        std::vector<TilePoint> stack{{map_.startColumn, map_.startRow}};
        reach_[Index(map_.startColumn, map_.startRow)] = 1;
        bool open = false;
        while (!stack.empty()) {
            TilePoint p = stack.back();
            stack.pop_back();
            if (!open && (p.column == 0 || p.row == 0 || p.column == map_.width - 1 || p.row == map_.height - 1)) {
                open = true;
                edge = p;
            }
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    int c = p.column + dc, r = p.row + dr;
                    if (!map_.Inside(c, r) || Wall(c, r) || reach_[Index(c, r)]) continue;
                    reach_[Index(c, r)] = 1;
                    stack.push_back({c, r});
                }
        }
        return !open;
    }
    bool Reached(int c, int r) const { return map_.Inside(c, r) && reach_[Index(c, r)]; }

    bool GateOnRoad(const Gate& g) const {
        TileSpan s = SpanOf(g);
        for (int r = std::max(s.r0, 0); r <= std::min(s.r1, map_.height - 1); ++r)
            for (int c = std::max(s.c0, 0); c <= std::min(s.c1, map_.width - 1); ++c)
                if (Reached(c, r)) return true;
        return false;
    }

    // The way round the lap runs over road tiles through edge-sharing moves
    // and never crosses the start gate against its sense: the start line
    // is a barrier except for the lap's end. Distance is the number of moves
    // from the start gate's tiles, -1 where the way does not come.
    // *closes: some move from the way passes the start gate again.
    std::vector<int> LapDistance(bool* closes) const {
        const Gate& start = map_.gates[0];
        const TileSpan ss = SpanOf(start);
        std::vector<int> dist(map_.tiles.size(), -1);
        std::vector<TilePoint> queue;
        for (int r = std::max(ss.r0, 0); r <= std::min(ss.r1, map_.height - 1); ++r)
            for (int c = std::max(ss.c0, 0); c <= std::min(ss.c1, map_.width - 1); ++c)
                if (Reached(c, r)) {
                    dist[Index(c, r)] = 0;
                    queue.push_back({c, r});
                }
        *closes = false;
        for (size_t head = 0; head < queue.size(); ++head) {
            TilePoint p = queue[head];
            const bool fromGate = ss.Contains(p.column, p.row);
            for (const auto& s : STEPS) {
                int c = p.column + s[0], r = p.row + s[1];
                if (!Reached(c, r)) continue;
                if (fromGate && AgainstGate(start, s[0], s[1])) continue;
                if (ss.Contains(c, r)) {
                    if (!fromGate && MeetsGate(start, s[0], s[1])) *closes = true;
                    continue;
                }
                if (dist[Index(c, r)] >= 0) continue;
                dist[Index(c, r)] = dist[Index(p.column, p.row)] + 1;
                queue.push_back({c, r});
            }
        }
        return dist;
    }

    // Some move along the way (from a tile to one a move further on) enters
    // or runs through gate g in its sense.
    bool WayPasses(const Gate& g, const std::vector<int>& dist) const {
        const TileSpan gs = SpanOf(g);
        for (int r = std::max(gs.r0, 0); r <= std::min(gs.r1, map_.height - 1); ++r)
            for (int c = std::max(gs.c0, 0); c <= std::min(gs.c1, map_.width - 1); ++c) {
                if (dist[Index(c, r)] < 0) continue;
                for (const auto& s : STEPS) {
                    int pc = c - s[0], pr = r - s[1];
                    if (!map_.Inside(pc, pr) || dist[Index(pc, pr)] < 0) continue;
                    if (dist[Index(c, r)] == dist[Index(pc, pr)] + 1 && MeetsGate(g, s[0], s[1])) return true;
                }
            }
        return false;
    }

    // From the start tile the way comes to the start gate, passing it in its
    // sense, without passing the check gate first and without crossing the
    // start gate backwards (on the start gate counts as before it).
    bool StartBeforeGate() const {
        const Gate& start = map_.gates[0];
        const Gate& check = map_.gates[map_.checkGate];
        const TileSpan ss = SpanOf(start), cs = SpanOf(check);
        if (ss.Contains(map_.startColumn, map_.startRow)) return true;
        std::vector<uint8_t> seen(map_.tiles.size(), 0);
        std::vector<TilePoint> queue{{map_.startColumn, map_.startRow}};
        seen[Index(map_.startColumn, map_.startRow)] = 1;
        for (size_t head = 0; head < queue.size(); ++head) {
            TilePoint p = queue[head];
            const bool fromGate = ss.Contains(p.column, p.row);
            for (const auto& s : STEPS) {
                int c = p.column + s[0], r = p.row + s[1];
                if (!Reached(c, r) || seen[Index(c, r)]) continue;
                if (fromGate && AgainstGate(start, s[0], s[1])) continue;
                if (ss.Contains(c, r) && !fromGate) {
                    if (MeetsGate(start, s[0], s[1])) return true;
                    if (AgainstGate(start, s[0], s[1])) continue;
                }
                if (cs.Contains(c, r) && MeetsGate(check, s[0], s[1])) continue;
                seen[Index(c, r)] = 1;
                queue.push_back({c, r});
            }
        }
        return false;
    }

    // Road beside gate g that lets a car round it: with the gate's tiles
    // closed, the road just before the gate (in the axis it is crossed on)
    // reaches the road just after it within two tiles of the gate. *gap is
    // then the first such tile beside the gate's ends.
    bool GateGap(const Gate& g, TilePoint* gap) const {
        const TileSpan s = SpanOf(g);
        const int w = s.c1 - s.c0 + 1, h = s.r1 - s.r0 + 1;
        // Crossed on rows (a gate across a road that runs up and down) or on columns.
        const bool rows = (g.dirY != 0 && g.dirX == 0) || ((g.dirX == 0) == (g.dirY == 0) && w >= h);
        constexpr int M = 2;
        const int c0 = s.c0 - M, c1 = s.c1 + M, r0 = s.r0 - M, r1 = s.r1 + M;
        auto inWindow = [&](int c, int r) { return c >= c0 && c <= c1 && r >= r0 && r <= r1; };
        auto before = [&](int c, int r) { return rows ? r == s.r0 - 1 && c >= s.c0 && c <= s.c1 : c == s.c0 - 1 && r >= s.r0 && r <= s.r1; };
        auto after = [&](int c, int r) { return rows ? r == s.r1 + 1 && c >= s.c0 && c <= s.c1 : c == s.c1 + 1 && r >= s.r0 && r <= s.r1; };
        auto beside = [&](int c, int r) { return rows ? r >= s.r0 && r <= s.r1 : c >= s.c0 && c <= s.c1; };
        std::vector<uint8_t> seen(size_t(c1 - c0 + 1) * size_t(r1 - r0 + 1), 0);
        auto mark = [&](int c, int r) -> uint8_t& { return seen[size_t(r - r0) * size_t(c1 - c0 + 1) + size_t(c - c0)]; };
        std::vector<TilePoint> stack;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (before(c, r) && Reached(c, r)) {
                    mark(c, r) = 1;
                    stack.push_back({c, r});
                }
        std::optional<TilePoint> first;
        bool through = false;
        while (!stack.empty()) {
            const TilePoint p = stack.back();
            stack.pop_back();
            if (after(p.column, p.row)) through = true;
            if (beside(p.column, p.row) && !s.Contains(p.column, p.row)) {
                const int far = rows ? std::min(std::abs(p.column - s.c0), std::abs(p.column - s.c1))
                                     : std::min(std::abs(p.row - s.r0), std::abs(p.row - s.r1));
                const int best = !first ? 1 << 30
                                        : rows ? std::min(std::abs(first->column - s.c0), std::abs(first->column - s.c1))
                                               : std::min(std::abs(first->row - s.r0), std::abs(first->row - s.r1));
                if (far < best || (far == best && (p.row < first->row || (p.row == first->row && p.column < first->column))))
                    first = p;
            }
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int c = p.column + dc, r = p.row + dr;
                    if (!inWindow(c, r) || s.Contains(c, r) || !Reached(c, r) || mark(c, r)) continue;
                    mark(c, r) = 1;
                    stack.push_back({c, r});
                }
        }
        if (!through || !first) return false;
        *gap = *first;
        return true;
    }

private:
    const CourseMap& map_;
    const uint8_t* mask_;
    GameCourse game_;
    std::vector<uint8_t> reach_;
};

bool GateUsable(const Gate& g, const char* name, const CourseMap& map, const MapCheck& check, Rule rule,
                std::vector<Problem>& out) {
    const std::string n = Text(name);
    if (g.dirX == 0 && g.dirY == 0) {
        out.push_back(Make(rule, Text(KAVRO_TEXT("Validation", "%1 has no direction"), {n}), g.left, g.top));
    } else if (g.left > g.right || g.top > g.bottom) {
        out.push_back(Make(rule, Text(KAVRO_TEXT("Validation", "%1 is an empty rectangle"), {n}), g.left, g.top));
    } else if (!check.GateOnRoad(g)) {
        const std::string offRoad = Text(KAVRO_TEXT("Validation", "%1 does not lie on the road"), {n});
        if (map.Inside(g.left, g.top)) out.push_back(Make(rule, offRoad, g.left, g.top));
        else out.push_back(Make(rule, offRoad));
    } else {
        return true;
    }
    return false;
}

// Words for a gate's required sense and for a motion in map pixels.
std::string SenseWords(int dirX, int dirY) {
    const std::string y = dirY > 0 ? Text(KAVRO_TEXT("Validation", "down")) : dirY < 0 ? Text(KAVRO_TEXT("Validation", "up")) : "";
    const std::string x = dirX > 0 ? Text(KAVRO_TEXT("Validation", "right")) : dirX < 0 ? Text(KAVRO_TEXT("Validation", "left")) : "";
    if (!x.empty() && !y.empty()) return Text(KAVRO_TEXT("Validation", "%1 or %2"), {y, x});
    return x.empty() ? y : x;
}
// What a drive's car did at a gate: its leading point (as the race tests
// gates with it) went into the gate's rectangle from one side and out of
// the other (a crossing, named by the way it went), and whether any frame
// in the gate met the gate's sense as the race judges it.
struct GateCrossing {
    bool passed = false, wasIn = false, started = false;
    GatePoint last;
    int entry = -1;           // side the point came in from: 0 left, 1 right, 2 above, 3 below
    const char* way = nullptr;  // the last crossing: "left", "right", "up" or "down"
    static int Side(const GateRect& r, GatePoint p) {
        return p.x < r.left ? 0 : p.x > r.right ? 1 : p.y < r.top ? 2 : p.y > r.bottom ? 3 : -1;
    }
    void Frame(const GateRect& rect, const CarState& car) {
        const GatePoint p = LeadingPoint(car);
        const bool in = PointInGate(rect, p);
        if (in) passed = passed || PassesGate(rect, car.vx, car.vy);
        if (in && !wasIn) entry = started ? Side(rect, last) : -1;
        if (!in && wasIn) {
            const int exit = Side(rect, p);
            static const char* const WAYS[4] = {"left", "right", "up", "down"};
            if (entry >= 0 && exit >= 0 && exit == (entry ^ 1)) way = WAYS[exit];
        }
        wasIn = in;
        last = p;
        started = true;
    }
};

}  // namespace

std::vector<Problem> CheckCourse(const CourseMap& map, const uint8_t roadMask[256]) {
    std::vector<Problem> out;
    if (map.width <= 0 || map.height <= 0 || map.tiles.size() != size_t(map.width) * size_t(map.height)) {
        out.push_back(Make(Rule::NotClosed, Text(KAVRO_TEXT("Validation", "the map has no tiles"))));
        return out;
    }
    MapCheck check(map, roadMask);
    const int sc = map.startColumn, sr = map.startRow;
    if (!map.Inside(sc, sr) || check.Wall(sc, sr)) {
        out.push_back(map.Inside(sc, sr) ? Make(Rule::StartOffRoad, Text(KAVRO_TEXT("Validation", "the start tile is not on the road")), sc, sr)
                                         : Make(Rule::StartOffRoad, Text(KAVRO_TEXT("Validation", "the start tile lies outside the map"))));
        return out;  // nothing else can be judged without a start
    }
    // The car's box on the start tile covers the tile and those right of
    // and below it: the wall probe would hit at once.
    if (check.Wall(sc + 1, sr) || check.Wall(sc, sr + 1) || check.Wall(sc + 1, sr + 1))
        out.push_back(Make(Rule::StartOffRoad, Text(KAVRO_TEXT("Validation", "the car's box on the start tile touches a wall")), sc, sr));

    TilePoint edge;
    if (!check.Reach(edge)) out.push_back(Make(Rule::NotClosed, Text(KAVRO_TEXT("Validation", "the road reaches the map's edge")), edge.column, edge.row));

    const Gate& start = map.gates[0];
    bool gatesOk = GateUsable(start, KAVRO_TEXT("Validation", "the start gate"), map, check, Rule::StartGateOffRoad, out);
    if (map.checkGate <= 0 || map.checkGate >= MAX_GATES) {
        out.push_back(Make(Rule::CheckGateOffRoad, Text(KAVRO_TEXT("Validation", "the check gate is the start gate"))));
        return out;
    }
    const Gate& checkGate = map.gates[map.checkGate];
    gatesOk = GateUsable(checkGate, KAVRO_TEXT("Validation", "the check gate"), map, check, Rule::CheckGateOffRoad, out) && gatesOk;
    if (!gatesOk) return out;
    // The way round the lap below takes the gates as cuts across the road:
    // with road beside a gate it could go round it, so it is not judged.
    bool gaps = false;
    for (const auto& [g, name] : {std::pair{&start, KAVRO_TEXT("Validation", "the start gate")},
                                  std::pair{&checkGate, KAVRO_TEXT("Validation", "the check gate")}}) {
        TilePoint gap;
        if (!check.GateGap(*g, &gap)) continue;
        out.push_back(Make(Rule::GateGap, Text(KAVRO_TEXT("Validation", "%1 does not reach from wall to wall"), {Text(name)}),
                           gap.column, gap.row));
        gaps = true;
    }
    if (gaps) return out;

    if (!check.StartBeforeGate())
        out.push_back(Make(Rule::StartNotBeforeGate, Text(KAVRO_TEXT("Validation", "the start does not lie before the start gate")), sc, sr));
    bool closes = false;
    const std::vector<int> dist = check.LapDistance(&closes);
    if (!check.WayPasses(checkGate, dist))
        out.push_back(Make(Rule::GatesNotOnTheWay,
                           Text(KAVRO_TEXT("Validation", "the way round the lap does not pass the check gate in its direction")),
                           checkGate.left, checkGate.top));
    if (!closes)
        out.push_back(Make(Rule::GatesNotOnTheWay,
                           Text(KAVRO_TEXT("Validation",
                                           "the way round the lap does not come back through the start gate in its direction")),
                           start.left, start.top));
    return out;
}

// The rule comes from the shipped rounds, driven with the DRIFT tune at
// NO-WAIT pacing. Their whole allowance for three laps, A = START + 2 x LAP,
// lies between the full-skill driver's three-lap total F and the novice's
// N: the first rounds above N (a newcomer finishes with time in hand), the
// last ones about a quarter of the way from F to N, and the middle of the
// set (rounds 7 to 9, 11 to 13) half way, within 5 %. The suggestion is that
// middle, A = (F + N) / 2. START takes 38 % of A (the shipped rounds give 36
// to 43 %: the first lap starts from rest and the allowance must last
// through it), LAP half of the rest; both rounded up to whole seconds.
Allowance SuggestAllowance(const DriveResult& full, const DriveResult& novice) {
    const double a = (double(full.totalMs) + double(novice.totalMs)) / 2 / 1000;
    const int start = int(std::ceil(a * 0.38));
    const int lap = int(std::ceil((a - start) / 2));
    return Allowance{start, lap};
}

DriverReport CheckWithDriver(const CourseMap& map, const uint8_t roadMask[256], const DriverOptions& options) {
    DriverReport report;
    auto cancelled = [&]() { return options.cancel && options.cancel->load(); };
    RaceSoundsOff quiet;  // the wall hits of the drives and the trap check

    GameCourse game;
    // An allowance without end: the drives measure, the allowance is judged
    // from them.
    MakeGameCourse(map, Allowance{1000000, 0}, game);
    const Course& course = game.course;

    if (options.checkTraps) {
        TrapCheckOptions o;
        o.carTune = options.carTune;
        o.cancel = options.cancel;
        std::set<std::pair<int, int>> places;
        for (const Trap& t : FindTraps(course, roadMask, o)) {
            if (!places.insert({t.row, t.column}).second) continue;
            report.problems.push_back(Make(Rule::Trap, Text(KAVRO_TEXT("Validation", "a wall shape holds the car")), t.column, t.row));
        }
    }

    GateCrossing crossings[2];  // the start gate, the check gate (full-skill drive)
    auto drive = [&](DriverSkill skill, DriveResult& result, std::vector<LinePoint>* line) {
        AutoDriver driver;
        if (!driver.Prepare(course, roadMask, options.carTune, skill)) return false;
        DriveOutcome o = DriveLaps(course, roadMask, options.carTune, driver, 1.0, 3, [&](const RaceRun& run) {
            if (line) {
                line->push_back({run.car.x, run.car.y});
                crossings[0].Frame(run.startRect, run.car);
                crossings[1].Frame(run.checkpointRect, run.car);
            }
            return !cancelled();
        });
        result.finished = o.state == Finished && o.lapsDone == 3;
        result.lapsDone = o.lapsDone;
        result.frames = o.frames;
        result.wallHits = o.wallHits;
        result.totalMs = 0;
        for (int k = 0; k < o.lapsDone && k < MAX_LAPS; ++k) {
            result.lapTimes.push_back(o.laps[k]);
            result.totalMs += o.laps[k];
        }
        return true;
    };
    if (options.drive && !cancelled()) {
        if (!drive(FULL_SKILL, report.full, &report.line)) {
            report.problems.push_back(Make(Rule::DriverFails, Text(KAVRO_TEXT("Validation", "the automatic driver finds no way round the lap"))));
        } else if (!report.full.finished && !cancelled()) {
            // A gate the car ran through but never in its sense: the gate's
            // direction is what stops the laps.
            const char* names[2] = {KAVRO_TEXT("Validation", "the start gate"), KAVRO_TEXT("Validation", "the check gate")};
            const int index[2] = {0, map.checkGate};
            for (int k = 0; k < 2; ++k) {
                const GateCrossing& x = crossings[k];
                if (index[k] < 0 || index[k] >= MAX_GATES || !x.way || x.passed) continue;
                const Gate& g = map.gates[index[k]];
                report.problems.push_back(Make(Rule::GateDirection,
                                               Text(KAVRO_TEXT("Validation", "%1's direction is %2, but the laps cross it going %3"),
                                                    {Text(names[k]), SenseWords(g.dirX, g.dirY), Text(x.way)}),
                                               std::clamp<int>(g.left, 0, map.width - 1), std::clamp<int>(g.top, 0, map.height - 1)));
            }
            report.problems.push_back(Make(Rule::DriverFails,
                                                Text(KAVRO_TEXT("Validation", "the automatic driver does not finish three laps (%1 done)"),
                                                     {std::to_string(report.full.lapsDone)})));
        }
    }
    if (options.drive && !cancelled() && report.full.finished && drive(NOVICE, report.novice, nullptr) && report.novice.finished) {
        report.hasSuggestion = true;
        report.suggested = SuggestAllowance(report.full, report.novice);
    }
    report.cancelled = cancelled();
    return report;
}

std::vector<Problem> ValidateCourse(const CourseMap& map, const uint8_t roadMask[256]) {
    std::vector<Problem> problems = CheckCourse(map, roadMask);
    DriverOptions o;
    DriverReport d;
    if (problems.empty()) {
        d = CheckWithDriver(map, roadMask, o);
    } else {
        o.drive = false;
        d = CheckWithDriver(map, roadMask, o);
    }
    problems.insert(problems.end(), d.problems.begin(), d.problems.end());
    return problems;
}
