/*
 * Turns text descriptions of courses into tile maps and the bytes of the game's data files.
 * LoadCourseSources runs each file through ParseCourse and BuildCourse: the track points become a
 * sampled centre line, distances from that line decide the tiles, and gates and arrows are laid on
 * top before the road is checked to be closed. SerialiseCourse, RecordsTemplate and BonusBlocks
 * then read the finished BuiltCourse values. A failure prints one line and returns false up the
 * chain.
 */
#include "Courses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <queue>
#include <sstream>

#include "Image.h"
#include "Tiles.h"
#include "course/CourseLoader.h"

namespace {

constexpr double SAMPLE_STEP = 0.2;  // tiles between centre-line samples
constexpr double KERB_RADIUS = 11.0; // bends this tight or tighter get kerbs
constexpr double PI = 3.14159265358979323846;

bool Fail(const std::string& file, const std::string& what) {
    std::fprintf(stderr, "kavro-data: %s: %s\n", file.c_str(), what.c_str());
    return false;
}

// Depends on its arguments alone, so building a map again gives the same scenery; the unsigned
// products are meant to wrap.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

}  // namespace

// Resets out, then reads one keyword per line, with the lines between track and end taken as
// points. Whatever depends on several keywords is checked after the loop, since size may come
// after the track.
bool ParseCourse(const std::string& path, CourseSource& out) {
    std::string text;
    if (!ReadTextFile(path, text)) return Fail(path, "cannot read");
    out = CourseSource{};
    out.file = path;
    std::istringstream in(text);
    std::string line;
    bool inTrack = false;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Cuts comments before anything is parsed, so a course name cannot contain a #.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string key;
        if (!(ls >> key)) continue;
        auto bad = [&](const char* what) {
            return Fail(path, "line " + std::to_string(lineNo) + ": " + what);
        };
        if (inTrack) {
            if (key == "end") {
                inTrack = false;
                continue;
            }
            TrackPoint p;
            // key has already swallowed the first number, so the line is read again from its
            // start.
            std::istringstream ps(line);
            if (!(ps >> p.x >> p.y >> p.width >> p.radius)) return bad("expected: x y width radius");
            if (p.width < 3 || p.width > 16 || p.radius < 0) return bad("width 3-16, radius >= 0");
            out.points.push_back(p);
        } else if (key == "name") {
            // Takes the rest of the line, so a name may contain spaces.
            std::getline(ls >> std::ws, out.name);
        } else if (key == "size") {
            if (!(ls >> out.width >> out.height)) return bad("expected: size W H");
            if (out.width < MIN_MAP_SIZE || out.height < MIN_MAP_SIZE || out.width > MAX_MAP_SIZE ||
                out.height > MAX_MAP_SIZE)
                return bad("sizes 32-511");
        } else if (key == "time") {
            if (!(ls >> out.timeLimit >> out.lapExtension)) return bad("expected: time START LAP");
        } else if (key == "runoff") {
            if (!(ls >> out.runoff) || out.runoff < 1) return bad("runoff of at least 1 tile");
        } else if (key == "theme") {
            if (!(ls >> out.theme) ||
                (out.theme != "park" && out.theme != "forest" && out.theme != "desert" && out.theme != "harbour"))
                return bad("theme park, forest, desert or harbour");
        } else if (key == "bonus") {
            out.bonus = true;
        } else if (key == "track") {
            inTrack = true;
        } else {
            return bad("unknown keyword");
        }
    }
    if (out.points.size() < 4) return Fail(path, "a track needs at least 4 points");
    for (size_t i = 0; i < out.points.size(); ++i) {
        const TrackPoint& p = out.points[i];
        // The modulo also compares the last point with the first. Two equal neighbours would give
        // a leg of length 0, by which SampleLine divides.
        const TrackPoint& q = out.points[(i + 1) % out.points.size()];
        if (!(p.x >= 2 && p.y >= 2 && p.x <= out.width - 2 && p.y <= out.height - 2))
            return Fail(path, "point " + std::to_string(i + 1) + " lies outside the map");
        if (p.x == q.x && p.y == q.y) return Fail(path, "point " + std::to_string(i + 1) + " repeats");
    }
    if (out.timeLimit <= 0 || out.lapExtension <= 0) return Fail(path, "missing time allowance");
    return true;
}

// Rounds every corner with its radius and samples the closed centre line.
static std::vector<TrackSample> SampleLine(const CourseSource& src) {
    struct Corner {
        double ax, ay, bx, by;  // arc ends
        double cx, cy, r;       // arc centre and radius (r 0: sharp)
        double a0, sweep;       // start angle and signed sweep of the arc
    };
    const auto& P = src.points;
    const size_t n = P.size();
    std::vector<Corner> corners(n);
    for (size_t i = 0; i < n; ++i) {
        const TrackPoint& prev = P[(i + n - 1) % n];
        const TrackPoint& cur = P[i];
        const TrackPoint& next = P[(i + 1) % n];
        double ux = cur.x - prev.x, uy = cur.y - prev.y, lu = std::hypot(ux, uy);
        double vx = next.x - cur.x, vy = next.y - cur.y, lv = std::hypot(vx, vy);
        ux /= lu, uy /= lu, vx /= lv, vy /= lv;
        double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
        // With y pointing down, a positive turn goes to the right: from up (0,-1) to right (1,0)
        // the cross product is +1.
        double turn = std::atan2(cross, dot);  // signed, screen coordinates
        Corner& c = corners[i];
        // A sharp corner keeps both arc ends on the point itself, so the straights on either side
        // meet there.
        c.ax = c.bx = cur.x;
        c.ay = c.by = cur.y;
        c.r = 0;
        // A straight-on point must stop here: half would be about 0 and is a divisor below.
        if (std::fabs(turn) < 1e-6 || cur.radius <= 0) continue;
        double half = std::tan(std::fabs(turn) / 2);
        double t = cur.radius * half;
        // The arc begins t before the corner and ends t after it. Holding t to half the shorter
        // leg keeps the arcs of neighbouring corners from overlapping, at the price of a smaller
        // radius: a 90 degree turn of radius 6 with legs of 10 and 20 has half 1 and t 6, cut to
        // 5, so r becomes 5.
        t = std::min(t, 0.5 * std::min(lu, lv));
        double r = t / half;
        c.ax = cur.x - ux * t, c.ay = cur.y - uy * t;
        c.bx = cur.x + vx * t, c.by = cur.y + vy * t;
        double side = turn > 0 ? 1 : -1;  // centre lies to the left (-) or right (+) of travel
        // Steps from the arc's start at a right angle to the travel. Going up with a right turn, u
        // is (0,-1) and side 1, which puts the centre r to the right of the start.
        c.cx = c.ax - uy * r * side, c.cy = c.ay + ux * r * side;
        c.r = r;
        c.a0 = std::atan2(c.ay - c.cy, c.ax - c.cx);
        c.sweep = turn;
    }
    std::vector<TrackSample> out;
    double s = 0;
    auto add = [&](double x, double y, double w, double r, double dx, double dy) {
        // s adds up the distances between samples, so it is 0 at the first sample and grows along
        // the lap.
        if (!out.empty()) s += std::hypot(x - out.back().x, y - out.back().y);
        out.push_back(TrackSample{x, y, w, r, dx, dy, s});
    };
    for (size_t i = 0; i < n; ++i) {
        const Corner& c = corners[i];
        const Corner& d = corners[(i + 1) % n];
        // The arc keeps the width of its own point; the straight after it changes evenly from w0
        // to w1.
        double w0 = P[i].width, w1 = P[(i + 1) % n].width;
        if (c.r > 0) {
            // A quarter turn of radius 6 is 9.42 tiles long and gets 48 steps. The arc's end is
            // left out, because the following straight starts with that point.
            int steps = std::max(1, int(std::ceil(std::fabs(c.sweep) * c.r / SAMPLE_STEP)));
            for (int k = 0; k < steps; ++k) {
                double a = c.a0 + c.sweep * k / steps;
                double x = c.cx + c.r * std::cos(a), y = c.cy + c.r * std::sin(a);
                double sgn = c.sweep > 0 ? 1 : -1;
                // The tangent of the circle, turned round for a left-hand sweep so that it points
                // along the travel.
                add(x, y, w0, c.r, -std::sin(a) * sgn, std::cos(a) * sgn);
            }
        }
        double lx = d.ax - c.bx, ly = d.ay - c.by, len = std::hypot(lx, ly);
        int steps = std::max(1, int(std::ceil(len / SAMPLE_STEP)));
        for (int k = 0; k < steps; ++k) {
            double t = double(k) / steps;
            add(c.bx + lx * t, c.by + ly * t, w0 + (w1 - w0) * t, 0, lx / len, ly / len);
        }
    }
    return out;
}

// Works in steps that build on each other: line, distance field, tiles, gates, arrows, checks. out
// is reset first and left partly filled on failure, so it may be used only after true.
bool BuildCourse(const CourseSource& src, BuiltCourse& out) {
    out = BuiltCourse{};
    out.source = src;
    const auto& P = src.points;
    const TrackPoint& p0 = P[0];
    const TrackPoint& pl = P.back();
    const TrackPoint& p1 = P[1];
    // The last point must lie straight below the first and the second straight above it, with
    // exactly equal x. Gate 0 counts on this, as its direction is fixed to up.
    if (p1.x != p0.x || pl.x != p0.x || p1.y >= p0.y || pl.y <= p0.y)
        return Fail(src.file, "the first point must lie on a straight that runs up the map");
    out.line = SampleLine(src);
    // The first point has no turn, so sample 0 is that point and s measures from the start line.
    // The closing gap back to it is added here, as no sample covers it.
    out.lapLength = out.line.back().s + std::hypot(out.line.back().x - out.line[0].x,
                                                   out.line.back().y - out.line[0].y);
    const int W = src.width, H = src.height;

    // Signed distance from every tile corner to the road edge, and the sample
    // nearest to it.
    const int CW = W + 1, CH = H + 1;
    // There is one more corner than tiles each way. A corner that no sample reaches keeps 1e9 and
    // nearest -1, and so ends up as wall.
    std::vector<double> field(size_t(CW) * CH, 1e9);
    std::vector<int> nearest(size_t(CW) * CH, -1);
    // Each sample visits just the corners in a box round it. The box has to go past runoff to find
    // the wall's edge, and 4 tiles further for the scenery bands, which are told apart up to 3.5
    // tiles beyond the barrier.
    const double reach = src.runoff + 4;
    for (size_t k = 0; k < out.line.size(); ++k) {
        const TrackSample& t = out.line[k];
        double half = t.width / 2;
        int x0 = std::max(0, int(std::floor(t.x - half - reach)));
        int x1 = std::min(W, int(std::ceil(t.x + half + reach)));
        int y0 = std::max(0, int(std::floor(t.y - half - reach)));
        int y1 = std::min(H, int(std::ceil(t.y + half + reach)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Negative on the road: with a width of 8, a corner 3 tiles from the centre line
                // gets -1 and one 6 tiles away gets 2. The smallest value over the samples counts,
                // and a tie keeps the earlier sample.
                double f = std::hypot(x - t.x, y - t.y) - half;
                size_t i = size_t(y) * CW + x;
                if (f < field[i]) field[i] = f, nearest[i] = int(k);
            }
    }
    enum { ASPHALT, RUNOFF, WALL };
    std::vector<uint8_t> cls(field.size());
    for (int y = 0; y < CH; ++y)
        for (int x = 0; x < CW; ++x) {
            size_t i = size_t(y) * CW + x;
            double f = field[i];
            bool border = x <= 0 || y <= 0 || x >= W || y >= H;
            // With a runoff of 3, -1 is asphalt, 2 is runoff and 3 is wall. Corners on the map's
            // border are wall whatever their distance.
            cls[i] = border || f >= src.runoff ? WALL : f < 0 ? ASPHALT : RUNOFF;
        }

    // Start line, start tile and gate 0.
    const int lineRow = int(std::floor(p0.y));
    // The start box covers this column and the next, from tile centre to tile centre, so it sits
    // evenly about the line: x 20 gives column 19 and a box centred on 20. The row lies two below
    // the start line, as the lap runs up.
    out.startColumn = int(std::lround(p0.x)) - 1;
    out.startRow = lineRow + 2;

    out.tiles.assign(size_t(W) * H, 0);
    auto tileAt = [&](int x, int y) -> uint16_t& { return out.tiles[size_t(y) * W + x]; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Corners go clockwise from the top left, giving bits 1, 2, 4 and 8. A tile with both
            // upper corners in the wall has wallBits 3, and the code is the tile group's base plus
            // these bits.
            size_t c[4] = {size_t(y) * CW + x, size_t(y) * CW + x + 1, size_t(y + 1) * CW + x + 1,
                           size_t(y + 1) * CW + x};
            int wallBits = 0, asphaltBits = 0;
            for (int b = 0; b < 4; ++b) {
                if (cls[c[b]] == WALL) wallBits |= 1 << b;
                if (cls[c[b]] == ASPHALT) asphaltBits |= 1 << b;
            }
            double fc = (field[c[0]] + field[c[1]] + field[c[2]] + field[c[3]]) / 4;
            int near = nearest[c[0]];
            for (int b = 1; b < 4; ++b)
                if (nearest[c[b]] >= 0 && field[c[b]] < field[c[0]]) near = nearest[c[b]];
            uint32_t h = Hash(uint32_t(x), uint32_t(y), 17);
            uint16_t code;
            if (wallBits == 15) {
                // Scenery beyond the barrier: low bushes near it, woods further out,
                // the crowd along the start straight.
                double along = 1e9;
                if (near >= 0) {
                    double s = out.line[near].s;
                    // Distance to the start line along the lap, whichever way is shorter: on a lap
                    // of 300, s 290 is 10 away. This puts the crowd on both sides of the line.
                    along = std::min(s, out.lapLength - s);
                }
                bool border = x == 0 || y == 0 || x == W - 1 || y == H - 1;
                int sc;
                const std::string& theme = src.theme;
                const double d = fc - src.runoff;  // tiles beyond the barrier
                if (!border && along < 14 && d < 3.5) {
                    sc = (h & 1) ? SC_CROWD_A : SC_CROWD_B;
                } else if (theme == "desert") {
                    // The tests run in order, so each takes its share of what the earlier ones
                    // left: 26 gives a rock, 14 a dry bush, 15 SC_SAND_A.
                    sc = h % 13 == 0 ? SC_SAND_ROCK : h % 7 == 0 ? SC_DRY_BUSH : (h & 1) ? SC_SAND_A : SC_SAND_B;
                } else if (theme == "harbour" && d >= 3) {
                    // Must be tested before the sand branch, whose condition d >= 1.5 holds here
                    // too. Harbour tiles nearer than 1.5 fall through to the grass.
                    sc = (h % 3 == 0) ? SC_WATER_B : SC_WATER_A;
                } else if (theme == "harbour" && d >= 1.5) {
                    sc = h % 4 == 0 ? SC_SAND_ROCK : (h & 1) ? SC_SAND_A : SC_SAND_B;
                } else if (d < 1.5) {
                    sc = (h % 7 == 0) ? SC_BUSH : (h % 11 == 0) ? SC_FLOWERS : (h & 1) ? SC_GRASS_A : SC_GRASS_C;
                } else if (d < 3 && theme != "forest") {
                    sc = (h % 5 == 0) ? SC_TREE_A : (h % 9 == 0) ? SC_ROCK : (h % 4 == 0) ? SC_BUSH : SC_GRASS_B;
                } else {
                    // Repeated entries weight the draw; in pines, SC_TREE_D takes five of the
                    // eight places.
                    static const int woods[] = {SC_TREE_A, SC_TREE_B, SC_TREE_C, SC_TREE_D, SC_TREE_B,
                                                SC_TREE_A, SC_GRASS_B, SC_TREE_C};
                    static const int pines[] = {SC_TREE_D, SC_TREE_D, SC_TREE_B, SC_TREE_D, SC_TREE_C,
                                                SC_TREE_D, SC_TREE_A, SC_TREE_D};
                    sc = theme == "forest" ? pines[h % 8] : woods[h % 8];
                }
                code = uint16_t(TILE_SCENERY + sc);
            } else if (wallBits) {
                // One wall corner is enough for a barrier, even if other corners are asphalt, so
                // wall takes precedence over road.
                code = uint16_t(TILE_BARRIER + wallBits);
            } else if (asphaltBits == 15) {
                bool bend = near >= 0 && out.line[near].radius > 0 && out.line[near].radius <= KERB_RADIUS;
                // Code 100 still counts as plain asphalt: the start line and arrow steps below
                // accept TILE_ASPHALT up to 100.
                code = uint16_t(bend && h % 5 == 0 ? 100 : TILE_ASPHALT + h % 3);
            } else if (asphaltBits) {
                bool bend = near >= 0 && out.line[near].radius > 0 && out.line[near].radius <= KERB_RADIUS;
                code = uint16_t((bend ? TILE_KERB : TILE_EDGE) + asphaltBits);
            } else {
                code = uint16_t(TILE_GRASS + h % 3);
            }
            tileAt(x, y) = code;
        }

    // Gate rectangles: a band one tile thick across the drivable width.
    auto span = [&](int fixed, int from, bool horizontal, int& lo, int& hi) {
        auto passable = [&](int v) {
            int x = horizontal ? v : fixed, y = horizontal ? fixed : v;
            // Off the map counts as impassable, which also ends the two widening loops.
            if (x < 0 || y < 0 || x >= W || y >= H) return false;
            return !TileIsWall(tileAt(x, y));
        };
        // Widens from the given tile to both sides until a wall; lo and hi are both inside the
        // road. It fails when the tile itself is a wall.
        lo = hi = from;
        if (!passable(from)) return false;
        while (passable(lo - 1)) --lo;
        while (passable(hi + 1)) ++hi;
        return true;
    };
    int lo, hi;
    if (!span(lineRow, int(std::floor(p0.x)), true, lo, hi))
        return Fail(src.file, "the start line does not lie on the road");
    // The right and bottom bounds are exclusive, hence the + 1: columns 14 to 25 on row 40 give
    // 14, 40, 26, 41. The last two values are the crossing direction, here up.
    out.gates[0] = Gate{int16_t(lo), int16_t(lineRow), int16_t(hi + 1), int16_t(lineRow + 1), 0, -1};
    // Repaints plain asphalt alone; edge, kerb and grass tiles within the gate keep their codes.
    for (int x = lo; x <= hi; ++x)
        if (tileAt(x, lineRow) >= TILE_ASPHALT && tileAt(x, lineRow) <= 100) tileAt(x, lineRow) = TILE_START_LINE;

    // The checkpoint: half a lap on.
    const TrackSample* half = &out.line[0];
    // s rises along the line, so the last sample that passes the test is the one at or just before
    // half the lap.
    for (const TrackSample& t : out.line)
        if (t.s <= out.lapLength / 2) half = &t;
    // The band lies across the main direction of travel: mostly vertical travel gets a row, mostly
    // horizontal a column, with the sign telling which way the car crosses.
    if (std::fabs(half->dy) >= std::fabs(half->dx)) {
        int row = int(std::floor(half->y));
        if (!span(row, int(std::floor(half->x)), true, lo, hi)) return Fail(src.file, "checkpoint off the road");
        out.gates[1] = Gate{int16_t(lo), int16_t(row), int16_t(hi + 1), int16_t(row + 1), 0,
                            int16_t(half->dy > 0 ? 1 : -1)};
    } else {
        int col = int(std::floor(half->x));
        if (!span(col, int(std::floor(half->y)), false, lo, hi)) return Fail(src.file, "checkpoint off the road");
        out.gates[1] = Gate{int16_t(col), int16_t(lo), int16_t(col + 1), int16_t(hi + 1),
                            int16_t(half->dx > 0 ? 1 : -1), 0};
    }
    out.checkGate = 1;

    // Direction arrows in the tight bends: where the line has turned 45
    // degrees into the bend, pointing along it, so the arrow shows which way
    // the road goes on.
    for (size_t k = 1; k < out.line.size(); ++k) {
        const TrackSample& t = out.line[k];
        // Takes a bend once, at its first sample, where the line changes from a straight to an arc
        // of radius 7 or less.
        if (!(t.radius > 0 && t.radius <= 7 && out.line[k - 1].radius == 0)) continue;
        size_t end = k;
        while (end + 1 < out.line.size() && out.line[end + 1].radius == t.radius) ++end;
        double turn = std::atan2(out.line[end].dx * t.dy - out.line[end].dy * t.dx,
                                 out.line[end].dx * t.dx + out.line[end].dy * t.dy);
        // Bends that turn less than 60 degrees get no arrow.
        if (std::fabs(turn) < PI / 3) continue;
        size_t j = k;
        while (j < end) {
            const TrackSample& a = out.line[j];
            double turned = std::atan2(a.dx * t.dy - a.dy * t.dx, a.dx * t.dx + a.dy * t.dy);
            if (std::fabs(turned) >= PI / 4) break;
            ++j;
        }
        const TrackSample& a = out.line[j];
        int ax = int(std::floor(a.x)), ay = int(std::floor(a.y));
        if (ax < 0 || ay < 0 || ax >= W || ay >= H) continue;
        uint16_t& cell = tileAt(ax, ay);
        // Leaves edges, kerbs, earlier arrows and the start line as they are; an arrow is painted
        // on plain asphalt only.
        if (cell < TILE_ASPHALT || cell > 100 || ay == lineRow) continue;
        // Degrees counter-clockwise from up, in eighths of a turn: left is 90 and gives 2, right
        // is -90 and gives -2, which the modulo below brings to 6.
        double heading = std::atan2(-a.dx, -a.dy) * 180 / PI;
        int dir = int(std::lround(heading / 45.0));
        dir = ((dir % 8) + 8) % 8;
        cell = uint16_t(TILE_ARROW + dir);
    }

    // Must come before the fill and the start box test, which index tiles at and next to the start
    // tile without checking bounds.
    if (out.startColumn < 1 || out.startRow < 1 || out.startColumn + 2 >= W || out.startRow + 2 >= H)
        return Fail(src.file, "the start tile lies at the map's edge");
    // Closed by walls: no passable tile of the start's region may touch the
    // map's edge, and the start box must be clear.
    std::vector<uint8_t> seen(size_t(W) * H, 0);
    std::queue<std::pair<int, int>> q;
    q.push({out.startColumn, out.startRow});
    seen[size_t(out.startRow) * W + out.startColumn] = 1;
    while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop();
        // Can fail for the start tile only, since walls are never queued.
        if (TileIsWall(tileAt(x, y))) return Fail(src.file, "the start tile is a wall");
        // Returning here also keeps the neighbours below in bounds, as a tile that gets past this
        // has all four inside the map. The fill goes through sides, not diagonals.
        if (x == 0 || y == 0 || x == W - 1 || y == H - 1) return Fail(src.file, "the road reaches the map's edge");
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& v : d) {
            int nx = x + v[0], ny = y + v[1];
            size_t i = size_t(ny) * W + nx;
            // Marked when queued, not when taken out, so no tile enters the queue twice.
            if (seen[i] || TileIsWall(tileAt(nx, ny))) continue;
            seen[i] = 1;
            q.push({nx, ny});
        }
    }
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (TileIsWall(tileAt(out.startColumn + dx, out.startRow + dy)))
                return Fail(src.file, "the start box touches a wall");
    return true;
}

// course points straight at c.tiles without a copy, and the const_cast relies on the encoder only
// reading them. The time allowance is not passed on here; it travels in CourseBlock.
std::vector<uint8_t> SerialiseCourse(const BuiltCourse& c) {
    Course course;
    course.width = int16_t(c.source.width);
    course.height = int16_t(c.source.height);
    course.tiles = const_cast<uint16_t*>(c.tiles.data());
    course.startColumn = int16_t(c.startColumn);
    course.startRow = int16_t(c.startRow);
    std::copy_n(c.gates, MAX_GATES, course.gates);
    course.checkGate = c.checkGate;
    return EncodeMapMember(course, c.source.width == 64 && c.source.height == 64);
}

// A six-byte header, then one byte for each of the 256 tile codes, 1 for a wall: 262 bytes in all.
std::vector<uint8_t> RoadMaskFile() {
    std::vector<uint8_t> f = {'m', 's', 'k', '1', 16, 16};
    for (int code = 0; code < 256; ++code) f.push_back(TileIsWall(code) ? 1 : 0);
    return f;
}

static std::string CourseBlock(const BuiltCourse& c) {
    std::string b = std::to_string(c.source.timeLimit) + "," + std::to_string(c.source.lapExtension) + "\n";
    // Empty places: their time is beaten by any finished race.
    for (int i = 0; i < 2 * RANK_PLACES; ++i) b += "-----,599999,-\n";
    return b + "\n";
}

// Holds the main courses alone, in list order after the header. The bonus courses' blocks come
// from BonusBlocks, without a header, and go into the course archive.
std::string RecordsTemplate(const std::vector<BuiltCourse>& courses) {
    std::string t = "0010,3\nSTD\n";
    for (const BuiltCourse& c : courses)
        if (!c.source.bonus) t += CourseBlock(c);
    return t;
}

std::string BonusBlocks(const std::vector<BuiltCourse>& courses) {
    std::string t;
    for (const BuiltCourse& c : courses)
        if (c.source.bonus) t += CourseBlock(c);
    return t;
}

// Fills courses in the order the archive will have. On false the list may hold the courses built
// before the failure.
bool LoadCourseSources(const std::string& srcDir, std::vector<BuiltCourse>& courses) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty loop instead of an exception, and is
    // reported after it.
    for (const auto& e : fs::directory_iterator(srcDir + "/courses", ec))
        if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path().string());
    if (ec) return Fail(srcDir + "/courses", "cannot list");
    // Directory order is unspecified, so the paths are sorted to fix the course order. The
    // comparison is by character: c10.txt comes before c2.txt, so numbers in names need equal
    // lengths.
    std::sort(files.begin(), files.end());
    courses.clear();
    int main = 0, bonus = 0;
    for (const std::string& f : files) {
        CourseSource src;
        if (!ParseCourse(f, src)) return false;
        BuiltCourse c;
        if (!BuildCourse(src, c)) return false;
        if (src.bonus) {
            ++bonus;
        } else {
            // A main course after a bonus one is refused, so the main courses keep the first
            // places in the list.
            if (bonus) return Fail(f, "main courses come before the bonus courses");
            ++main;
        }
        courses.push_back(std::move(c));
    }
    if (main != 10 || bonus != 6) return Fail(srcDir + "/courses", "expected 10 main and 6 bonus courses");
    return true;
}
