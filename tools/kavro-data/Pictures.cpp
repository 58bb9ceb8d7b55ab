/*
 * Draws the game's bitmaps by calculation from two text sources, a pixel font and a car made of
 * simple shapes. BuildPictures draws four canvases, reduces each to an indexed picture, checks
 * that their colours fit a shared budget of 216 and then writes the BMP files. The tile sheet is
 * one canvas with car frames in the top 96 rows, 16 x 16 tiles placed by their code, and lettered
 * plates from row 288 down. Grain and variation come from a hash of pixel position and seed, so
 * the same sources give the same pictures on every run.
 */
#include "Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "Tiles.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// ---- colours ---------------------------------------------------------------

constexpr Colour NEAR_BLACK{14, 14, 18};
// This ramp and those for grass, outer ground and trees run from dark to light, so the pixel
// painters change a tone by stepping the index.
constexpr Colour ASPHALT[7] = {{52, 52, 58}, {62, 62, 68}, {72, 72, 80}, {82, 82, 90},
                               {92, 92, 100}, {104, 104, 112}, {118, 118, 126}};
constexpr Colour SKID{40, 40, 46};
constexpr Colour WHITE{240, 240, 232};
constexpr Colour LIGHT_GREY{196, 196, 192};
constexpr Colour MID_GREY{150, 150, 154};
constexpr Colour RED{212, 36, 40};
constexpr Colour DARK_RED{150, 22, 28};
constexpr Colour GRASS[5] = {{52, 116, 42}, {62, 134, 48}, {74, 150, 56}, {86, 164, 62}, {100, 178, 72}};
constexpr Colour OUTER[3] = {{30, 78, 30}, {38, 92, 36}, {46, 104, 40}};
constexpr Colour TREE[5] = {{20, 60, 26}, {30, 84, 32}, {48, 116, 44}, {72, 146, 58}, {104, 172, 76}};
constexpr Colour TRUNK{92, 62, 34};
constexpr Colour TYRE[3] = {{28, 28, 32}, {46, 46, 52}, {66, 66, 74}};
constexpr Colour YELLOW{244, 212, 52};
constexpr Colour PINK{236, 100, 164};
constexpr Colour BLUE{52, 96, 220};
constexpr Colour SKIN{228, 180, 132};
constexpr Colour ORANGE{240, 140, 40};
constexpr Colour NAVY{14, 18, 52};
constexpr Colour WATER[3] = {{24, 64, 132}, {36, 88, 164}, {96, 150, 210}};
constexpr Colour SAND[3] = {{176, 150, 100}, {200, 176, 124}, {222, 204, 158}};
constexpr Colour NAVY2{24, 32, 84};
constexpr Colour PANEL[3] = {{18, 26, 60}, {30, 42, 96}, {90, 110, 196}};
// Entries 0 to 3 go from deep to pale blue, 4 is a dark violet, and 5 to 8 go from brown to pale
// gold. The plates pick entries by number, so the order matters.
constexpr Colour CHROME[9] = {{32, 64, 176},  {56, 104, 224}, {112, 160, 244}, {200, 228, 255}, {40, 24, 64},
                              {112, 56, 20},  {184, 104, 36}, {236, 168, 64},  {255, 224, 150}};

// The 68 colours the sheet may end up with, 69 with the leading black. Averaged car pixels, bevel
// blends and the gravel shades are not listed, so Quantise moves them to the nearest entry. On a
// tie the earlier entry wins, which makes the order count as well.
std::vector<Colour> SheetPalette() {
    std::vector<Colour> p = {NEAR_BLACK, SKID, WHITE, LIGHT_GREY, MID_GREY, RED, DARK_RED, TRUNK, YELLOW,
                             PINK, BLUE, SKIN, ORANGE, NAVY, NAVY2};
    for (auto& c : ASPHALT) p.push_back(c);
    for (auto& c : GRASS) p.push_back(c);
    for (auto& c : OUTER) p.push_back(c);
    for (auto& c : TREE) p.push_back(c);
    for (auto& c : TYRE) p.push_back(c);
    for (auto& c : PANEL) p.push_back(c);
    for (auto& c : CHROME) p.push_back(c);
    for (auto& c : WATER) p.push_back(c);
    for (auto& c : SAND) p.push_back(c);
    // The car's paint, glass and lights.
    for (Colour c : {Colour{140, 16, 20}, Colour{236, 90, 68}, Colour{168, 24, 28}, Colour{112, 16, 20},
                     Colour{255, 244, 192}, Colour{48, 48, 56}, Colour{28, 44, 76}, Colour{90, 130, 192},
                     Colour{255, 58, 36}, Colour{58, 58, 68}, Colour{186, 60, 56}, Colour{226, 150, 140}})
        p.push_back(c);
    return p;
}

// Mixes position and seed without any stored state, so the order in which pixels are drawn has no
// effect. Callers test low bits to get odds: (h & 15) == 0 is true for about one pixel in sixteen.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y + 0x3C6EF372) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Value noise that repeats every period pixels in y (0 = no repeat).
double Noise(double x, double y, double cell, uint32_t seed, int periodY = 0) {
    // Blends the hashed values of the four lattice points around (x, y); cell is the lattice
    // spacing in pixels and the result lies between 0 and 1.
    double fx = x / cell, fy = y / cell;
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    // This curve is flat at 0 and 1, which hides creases where two lattice cells meet.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The repeat is exact only if cell divides the period: 480 rows with a cell of 6 make 80
    // lattice rows.
    int cellsY = periodY ? int(std::lround(periodY / cell)) : 0;
    auto v = [&](int a, int b) {
        // The remainder of a negative number is negative in C++, hence the added cellsY: row -1 of
        // 80 becomes 79.
        if (cellsY) b = ((b % cellsY) + cellsY) % cellsY;
        return (Hash(a, b, seed) & 0xFFFF) / 65535.0;
    };
    double a = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
    double b = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}

// ---- the font --------------------------------------------------------------

using Glyph = std::array<std::array<bool, 7>, 7>;

// The map sorts its keys, so the order of the file is kept separately; DrawFont puts the glyph at
// position i of order into cell i.
struct Font {
    std::map<std::string, Glyph> glyphs;
    std::vector<std::string> order;  // the sheet's character map
};

// Reads glyphs as one key line followed by seven pixel rows, where '#' is ink and a short row
// leaves the rest blank. A row of -1 means that the next line is a key. On failure the font may be
// partly filled, which DrawTileSheet detects by the glyph count.
bool LoadFont(const std::string& srcDir, Font& font) {
    std::string text;
    if (!ReadTextFile(srcDir + "/art/font.txt", text)) {
        std::fprintf(stderr, "kavro-data: cannot read %s/art/font.txt\n", srcDir.c_str());
        return false;
    }
    std::istringstream in(text);
    std::string line, key;
    Glyph g{};
    int row = -1;
    while (std::getline(in, line)) {
        // This also applies inside a glyph: an empty line, or one starting with '#' and a space,
        // does not count as a pixel row. Blank pixels therefore need a visible filler character.
        if (line.empty() || line.rfind("# ", 0) == 0) continue;  // a comment
        if (row < 0) {
            key = line;
            row = 0;
            g = Glyph{};
            continue;
        }
        for (int x = 0; x < 7 && x < int(line.size()); ++x) g[row][x] = line[x] == '#';
        if (++row == 7) {
            // A repeated key replaces the earlier drawing but is added to order again, so it still
            // counts towards the 48.
            font.glyphs[key] = g;
            font.order.push_back(key);
            row = -1;
        }
    }
    if (font.order.size() != 48) {
        std::fprintf(stderr, "kavro-data: font.txt must hold 48 glyphs, holds %zu\n", font.order.size());
        return false;
    }
    return true;
}

// Keeps one font per source directory, so drawing many labels reads the file once. A failed load
// is kept too: the message is not repeated, and the caller gets a font with missing glyphs. The
// returned reference stays valid because map entries do not move when others are added.
const Font& TheFont(const std::string& srcDir) {
    static std::map<std::string, Font> fonts;
    auto it = fonts.find(srcDir);
    if (it == fonts.end()) {
        Font f;
        LoadFont(srcDir, f);
        it = fonts.emplace(srcDir, f).first;
    }
    return it->second;
}

// Ink mask of a text set in the font: sx by sy pixels per font pixel,
// advance 8 font pixels (minus squeeze) per character, an italic slant.
struct Mask {
    int width = 0, height = 0;
    std::vector<uint8_t> on;
    // Anything outside the mask reads as no ink, so PaintLettering can probe neighbours beyond the
    // edges.
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y) * width + x]; }
};

// Works backwards from each mask pixel to the font pixel under it, so sx and sy may be fractions.
// "KAVRO" at 5.0 by 5.4 with gap 6 and slant 0.22 is ceil(37.8) = 38 high and ceil(175 + 24 +
// 8.36) + 1 = 209 wide. The slant moves upper rows to the right, and its share of the width makes
// room for that.
Mask TextMask(const Font& font, const std::string& text, double sx, double sy, double gap, double slant) {
    int n = int(text.size());
    Mask m;
    m.height = int(std::ceil(7 * sy));
    m.width = int(std::ceil(n * 7 * sx + (n - 1) * gap + slant * m.height)) + 1;
    m.on.assign(size_t(m.width) * m.height, 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            // Sample the pixel centre back in the unslanted text.
            double px = x + 0.5 - slant * (m.height - (y + 0.5)), py = y + 0.5;
            // One character with its gap. Positions in the gap give gx of 7 or more and are
            // dropped below.
            double cellW = 7 * sx + gap;
            int i = int(std::floor(px / cellW));
            if (i < 0 || i >= n) continue;
            double gx = (px - i * cellW) / sx, gy = py / sy;
            if (gx < 0 || gx >= 7 || gy < 0 || gy >= 7) continue;
            // Looks up a key of one byte; a character without a glyph leaves a blank of normal
            // width.
            auto it = font.glyphs.find(std::string(1, text[size_t(i)]));
            if (it != font.glyphs.end() && it->second[int(gy)][int(gx)]) m.on[size_t(y) * m.width + x] = 1;
        }
    return m;
}

// ---- the car ---------------------------------------------------------------

struct Shape {
    // The kind decides how v is read: a rectangle holds left, top, right, bottom and corner
    // radius, an ellipse its centre and two radii, a polygon x, y pairs. For the car and the
    // arrows the origin is the centre of the picture and negative y points to the nose or tip.
    enum Kind { RECT, ELLIPSE, POLY } kind;
    Colour colour;
    std::vector<double> v;
};

// Takes the form #rrggbb: "#D42428" gives 212, 36, 40.
bool ParseColour(const std::string& s, Colour& c) {
    if (s.size() != 7 || s[0] != '#') return false;
    unsigned value = 0;
    if (std::sscanf(s.c_str() + 1, "%6x", &value) != 1) return false;
    c = Colour{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return true;
}

// Reads one shape per line and appends it in file order, which is also the painting order. After a
// bad line, shapes read earlier remain in the vector, so callers use it only when the result is
// true.
bool LoadCar(const std::string& srcDir, std::vector<Shape>& shapes) {
    std::string text;
    std::string path = srcDir + "/art/car.txt";
    if (!ReadTextFile(path, text)) {
        std::fprintf(stderr, "kavro-data: cannot read %s\n", path.c_str());
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string kind;
        if (!(ls >> kind) || kind[0] == '#') continue;
        Shape s{Shape::RECT, {}, {}};
        std::string colour;
        double d;
        bool ok = true;
        if (kind == "rect" || kind == "ellipse") {
            s.kind = kind == "rect" ? Shape::RECT : Shape::ELLIPSE;
            int count = kind == "rect" ? 5 : 4;
            // d is pushed even when reading fails, but then ok is false and the whole shape is
            // rejected below.
            for (int i = 0; i < count && ok; ++i) ok = bool(ls >> d), s.v.push_back(d);
            ok = ok && (ls >> colour) && ParseColour(colour, s.colour);
        } else if (kind == "poly") {
            s.kind = Shape::POLY;
            // A polygon names its colour first because its list of numbers has no fixed length.
            ok = (ls >> colour) && ParseColour(colour, s.colour);
            while (ok && ls >> d) s.v.push_back(d);
            // At least three points, and a y for every x.
            ok = ok && s.v.size() >= 6 && s.v.size() % 2 == 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "kavro-data: %s: line %d: bad shape\n", path.c_str(), lineNo);
            return false;
        }
        shapes.push_back(s);
    }
    return true;
}

bool InShape(const Shape& s, double x, double y) {
    switch (s.kind) {
        case Shape::RECT: {
            double x0 = s.v[0], y0 = s.v[1], x1 = s.v[2], y1 = s.v[3], r = s.v[4];
            if (x < x0 || x > x1 || y < y0 || y > y1) return false;
            // Finds the nearest point of the rectangle shrunk by r on all sides; being within r of
            // it rounds the corners. The radius must not exceed half the shorter side, or the
            // limits given to clamp would be reversed. With r = 0 every point that passed the
            // bounds check is inside.
            double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        }
        case Shape::ELLIPSE: {
            double dx = (x - s.v[0]) / s.v[2], dy = (y - s.v[1]) / s.v[3];
            return dx * dx + dy * dy <= 1;
        }
        case Shape::POLY: {
            bool in = false;
            size_t n = s.v.size() / 2;
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                double xi = s.v[2 * i], yi = s.v[2 * i + 1], xj = s.v[2 * j], yj = s.v[2 * j + 1];
                // Counts the edges crossed by a ray to the right; an odd number means inside. The
                // first condition also rules out horizontal edges, so the division never meets a
                // zero.
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
            }
            return in;
        }
    }
    return false;
}

// One 32 x 32 frame of the car turned counter-clockwise by degrees, with a
// stippled shadow down and to the right.
Canvas DrawCarFrame(const std::vector<Shape>& shapes, double degrees) {
    // Each pixel is tested at 6 x 6 points, which gives smoother edges than one test per pixel.
    constexpr int SS = 6;
    const double a = degrees * PI / 180, c = std::cos(a), s = std::sin(a);
    Canvas out(32, 32);
    std::vector<uint8_t> body(32 * 32, 0);
    for (int py = 0; py < 32; ++py)
        for (int px = 0; px < 32; ++px) {
            int hits = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < SS; ++sy)
                for (int sx = 0; sx < SS; ++sx) {
                    // Offsets are taken from the frame's centre at (16, 16). At 90 degrees the
                    // lines below give lx = -Y and ly = X, so the nose, at negative ly, points to
                    // the left of the screen.
                    double X = px + (sx + 0.5) / SS - 16, Y = py + (sy + 0.5) / SS - 16;
                    // Back into the car's own frame (nose up).
                    double lx = X * c - Y * s, ly = X * s + Y * c;
                    // There is no early exit from the loop: the last shape that contains the point
                    // wins, so later lines of the car file lie on top.
                    const Shape* top = nullptr;
                    for (const Shape& sh : shapes)
                        if (InShape(sh, lx, ly)) top = &sh;
                    if (!top) continue;
                    ++hits;
                    r += top->colour.r, g += top->colour.g, b += top->colour.b;
                }
            // A pixel becomes opaque when at least 18 of its 36 points hit the car. The colour is
            // averaged over the hits alone, so edge pixels are not darkened by the empty part.
            if (hits * 2 >= SS * SS) {
                out.Set(px, py, Colour{uint8_t(r / hits), uint8_t(g / hits), uint8_t(b / hits)});
                body[size_t(py) * 32 + px] = 1;
            }
        }
    // The shadow needs the finished body mask and so has its own pass. A free pixel is shaded if
    // the body covers the one two to the left and two up, and only on one colour of a
    // checkerboard, which lets the road show through.
    for (int py = 0; py < 32; ++py)
        for (int px = 0; px < 32; ++px) {
            if (body[size_t(py) * 32 + px] || ((px + py) & 1)) continue;
            int qx = px - 2, qy = py - 2;
            if (qx >= 0 && qy >= 0 && body[size_t(qy) * 32 + qx]) out.Set(px, py, NEAR_BLACK);
        }
    return out;
}

// ---- road tiles ------------------------------------------------------------

// The polygon of a marching-squares pattern in tile pixels, and its cut
// segments (the boundary lines that cross the tile).
struct Pattern {
    // Points in walking order round the tile, so the last one joins the first.
    std::vector<std::pair<double, double>> poly;
    std::vector<std::array<double, 4>> cuts;
};

// A set bit means that this corner lies inside the area. Bits 3 (top left and top right) give the
// corners (0,0) and (16,0) and the midpoints (16,8) and (0,8): the upper half, with one cut across
// the middle. Bits 5 set two opposite corners and give a band joining them, with two cuts. Bits 0
// and 15 have no cut.
Pattern MakePattern(int bits) {
    // Walk: TL, top-mid, TR, right-mid, BR, bottom-mid, BL, left-mid.
    const double pts[8][2] = {{0, 0}, {8, 0}, {16, 0}, {16, 8}, {16, 16}, {8, 16}, {0, 16}, {0, 8}};
    const int cornerBit[4] = {1, 2, 4, 8};  // TL, TR, BR, BL
    Pattern p;
    std::vector<int> kinds;  // 0 corner, 1 midpoint
    for (int i = 0; i < 8; ++i) {
        if (i % 2 == 0) {
            if (bits & cornerBit[i / 2]) p.poly.push_back({pts[i][0], pts[i][1]}), kinds.push_back(0);
        } else {
            bool a = bits & cornerBit[i / 2], b = bits & cornerBit[(i / 2 + 1) % 4];
            // The boundary crosses a side only where its two corners differ, and it does so at the
            // midpoint.
            if (a != b) p.poly.push_back({pts[i][0], pts[i][1]}), kinds.push_back(1);
        }
    }
    // Two midpoints in a row form a boundary inside the tile. A side that touches a corner lies on
    // the tile's border and is no cut, so no line is drawn there.
    for (size_t i = 0; i < p.poly.size(); ++i) {
        size_t j = (i + 1) % p.poly.size();
        if (kinds[i] == 1 && kinds[j] == 1)
            p.cuts.push_back({p.poly[i].first, p.poly[i].second, p.poly[j].first, p.poly[j].second});
    }
    return p;
}

bool InPoly(const std::vector<std::pair<double, double>>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        auto [xi, yi] = poly[i];
        auto [xj, yj] = poly[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// The projection is limited to the segment, so beyond its ends the distance is to the end point.
// The segment must have some length, as its square is the divisor; cuts join two different
// midpoints and meet this.
double SegDistance(const std::array<double, 4>& s, double x, double y, double* along = nullptr) {
    double dx = s[2] - s[0], dy = s[3] - s[1];
    double t = std::clamp(((x - s[0]) * dx + (y - s[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    if (along) *along = t;
    return std::hypot(x - (s[0] + dx * t), y - (s[1] + dy * t));
}

// Distance to the nearest cut and that cut's direction.
double CutDistance(const Pattern& p, double x, double y, double* dirX = nullptr, double* dirY = nullptr) {
    // Without cuts the result stays 1e9 and the direction is not written, so callers set a default
    // first. dirX and dirY are to be passed together.
    double best = 1e9;
    for (const auto& s : p.cuts) {
        double d = SegDistance(s, x, y);
        if (d < best) {
            best = d;
            if (dirX) *dirX = s[2] - s[0], *dirY = s[3] - s[1];
        }
    }
    return best;
}

// Broad noise picks one of three tones, then the hash adds grain: about one pixel in 16 is a step
// darker and one in 32 two steps lighter. Seed 11 is shared by the first plain tile and the edge,
// start line, skid and arrow tiles, so their bare asphalt matches pixel for pixel.
Colour AsphaltPixel(int x, int y, uint32_t seed) {
    uint32_t h = Hash(x, y, seed);
    double n = Noise(x, y, 4, seed + 7);
    int i = 3;
    if (n < 0.3) i = 2;
    if (n > 0.75) i = 4;
    if ((h & 15) == 0) i -= 1;
    if ((h & 31) == 1) i += 2;
    return ASPHALT[std::clamp(i, 0, 6)];
}

// Mown grass: two shades in 8-pixel bands, with tufts.
Colour GrassPixel(int x, int y, uint32_t seed) {
    // A tile is 16 rows high and holds exactly one light and one dark band, so the mowing pattern
    // continues from tile to tile.
    uint32_t h = Hash(x, y, seed);
    int i = (y / 8) % 2 ? 2 : 3;
    if ((h & 7) == 0) i -= 1;
    if ((h & 15) == 1) i += 1;
    return GRASS[std::clamp(i, 0, 4)];
}

Colour OuterPixel(int x, int y, uint32_t seed) {
    uint32_t h = Hash(x, y, seed);
    int i = 1;
    if ((h & 3) == 0) i = 0;
    if ((h & 7) == 1) i = 2;
    return OUTER[i];
}

// A stripe of the kerbs and painted tyres: red or white, 4 pixels long,
// across a cut of direction (dx, dy); seamless between tiles.
bool StripeRed(int x, int y, double dx, double dy) {
    // t counts pixels along the cut, which is horizontal, vertical or at 45 degrees. A red and a
    // white stripe take 8 pixels together, and 8 divides the tile size, so the pattern meets at
    // the borders. The 64 keeps x - y positive: division rounds towards zero, and a sign change
    // would make one stripe too long.
    int t;
    if (std::fabs(dy) < 1e-9) t = x;
    else if (std::fabs(dx) < 1e-9) t = y;
    else if (dx * dy > 0) t = x + y;
    else t = x - y + 64;
    return (t / 4) % 2 == 0;
}


// The sheet has 16 tiles to a row, so code 100 starts at x = 64, y = 96. f receives coordinates
// within the tile, and each of the 256 pixels becomes opaque.
void PaintTile(Canvas& sheet, int code, const std::function<Colour(int, int)>& f) {
    int ox = (code % 16) * 16, oy = (code / 16) * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) sheet.Set(ox + x, oy + y, f(x, y));
}

// Set bits are the road corners. Colours are chosen by the distance d from the cut, nearest band
// first, so the order of the tests matters. Away from the cut the tile shows the same pixels as
// the first plain asphalt and grass tiles, because it uses their seeds.
void DrawEdgeTile(Canvas& sheet, int code, int bits, bool kerb) {
    Pattern p = MakePattern(bits);
    PaintTile(sheet, code, [&](int x, int y) {
        double cx = x + 0.5, cy = y + 0.5, dx = 1, dy = 0;
        double d = CutDistance(p, cx, cy, &dx, &dy);
        if (InPoly(p.poly, cx, cy)) {
            if (kerb) {
                // The kerb lies on the road side: a dark rim below 0.9 pixels, then stripes up to
                // 4.5.
                if (d < 4.5) return d < 0.9 ? DARK_RED : StripeRed(x, y, dx, dy) ? RED : WHITE;
            } else {
                if (d < 1.0) return ASPHALT[1];
                // About one pixel in sixteen of the white line is grey, which makes it look worn.
                if (d < 3.0) return (Hash(x, y, 5) & 15) ? WHITE : LIGHT_GREY;
            }
            return AsphaltPixel(x, y, 11);
        }
        if (d < 1.2) return GRASS[0];
        return GrassPixel(x, y, 23);
    });
}

// Here the set bits are the corners behind the barrier. Seen from the cut there follow a dark rim,
// the tyres, another dark line from 5.5 to 6.5, and then the outer ground. The half pixel added to
// the test lets the rim reach slightly over the cut.
void DrawBarrierTile(Canvas& sheet, int code, int bits) {
    Pattern p = MakePattern(bits);
    PaintTile(sheet, code, [&](int x, int y) {
        double cx = x + 0.5, cy = y + 0.5, dx = 1, dy = 0;
        double d = CutDistance(p, cx, cy, &dx, &dy);
        if (InPoly(p.poly, cx, cy) || d < 0.5) {
            // A stack of painted tyres along the cut, dark grass behind it.
            if (d < 1.0) return NEAR_BLACK;
            if (d < 5.5) {
                bool red = StripeRed(x, y, dx, dy);
                // Runs from 0 to 4.5 across the tyre band: highlight below 1.2, body up to 3.6,
                // dark edge beyond. At d = 3 it is 2.0, the body colour.
                double ring = std::fmod(d - 1.0, 4.5);
                if (ring > 3.6) return TYRE[0];
                if (ring < 1.2) return red ? Colour{236, 90, 68} : WHITE;
                return red ? RED : LIGHT_GREY;
            }
            if (d < 6.5) return TYRE[0];
            return OuterPixel(x, y, 31);
        }
        if (d < 2.0) return GRASS[0];  // shadow of the barrier
        return GrassPixel(x, y, 23);
    });
}

// A round tree crown lit from the top left, shading the ground below right.
Colour TreePixel(int x, int y, double cx, double cy, double r, Colour ground, uint32_t seed) {
    double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    double d = std::hypot(dx, dy);
    // Noise taken along the angle cuts up to 0.9 pixels off the radius and makes the crown's
    // outline ragged.
    double wobble = 0.9 * Noise(std::atan2(dy, dx) * 3 + 10, 0, 1, seed);
    if (d < r - wobble) {
        // The first term is positive towards the top left and near 1 at the rim there, near -1 at
        // the opposite rim; noise breaks up the steps between the five tones.
        double light = (-dx - dy) / (r * 1.41) + 0.15 * Noise(x, y, 2, seed + 1) + 0.2;
        int i = light > 0.55 ? 4 : light > 0.2 ? 3 : light > -0.2 ? 2 : light > -0.55 ? 1 : 0;
        return TREE[i];
    }
    // The shadow is the crown's circle moved by 2.5 pixels. It is tested after the crown, so the
    // crown covers it.
    double sx = x + 0.5 - cx - 2.5, sy = y + 0.5 - cy - 2.5;
    if (std::hypot(sx, sy) < r - 0.5) return TREE[0];
    return ground;
}

// Paints one scenery tile. Most cases add the variant number to the hash seed or use a seed of
// their own, so tiles of one kind differ. A number without a case leaves its cell untouched.
void DrawScenery(Canvas& sheet, int which) {
    int code = TILE_SCENERY + which;
    // The same seed as the ground behind the barrier tiles, so both show the same grass.
    auto outer = [](int x, int y) { return OuterPixel(x, y, 31); };
    switch (which) {
        case SC_GRASS_A:
        case SC_GRASS_B:
        case SC_GRASS_C:
            PaintTile(sheet, code, [&](int x, int y) {
                Colour g = OuterPixel(x, y, 40 + which);
                uint32_t h = Hash(x, y, 90 + which);
                if (which == SC_GRASS_B && h % 23 == 0) return TREE[3];
                if (which == SC_GRASS_C && h % 29 == 0) return OUTER[2];
                return g;
            });
            break;
        case SC_TREE_A:
            PaintTile(sheet, code, [&](int x, int y) { return TreePixel(x, y, 8, 8, 7, outer(x, y), 3); });
            break;
        case SC_TREE_B:
            PaintTile(sheet, code, [&](int x, int y) {
                // The first crown's result is passed as the ground of the second, which makes the
                // second tree and its shadow lie over the first.
                Colour c = TreePixel(x, y, 5, 6, 4.5, outer(x, y), 4);
                return TreePixel(x, y, 11, 11, 4.5, c, 5);
            });
            break;
        case SC_TREE_C:
            PaintTile(sheet, code, [&](int x, int y) { return TreePixel(x, y, 9, 7, 6, outer(x, y), 6); });
            break;
        case SC_TREE_D:  // a pine: a dark star of needles
            PaintTile(sheet, code, [&](int x, int y) {
                double dx = x + 0.5 - 8, dy = y + 0.5 - 8, d = std::hypot(dx, dy);
                double a = std::atan2(dy, dx);
                // Eight points round the circle, with the radius swinging between 3.4 and 7
                // pixels.
                double r = 5.2 + 1.8 * std::cos(a * 8);
                if (d < 1.2) return TRUNK;
                if (d < r) return d < r * 0.5 ? TREE[2] : ((-dx - dy) > 0 ? TREE[1] : TREE[0]);
                if (std::hypot(dx - 2, dy - 2) < r) return TREE[0];
                return outer(x, y);
            });
            break;
        case SC_BUSH:
            PaintTile(sheet, code, [&](int x, int y) {
                Colour c = TreePixel(x, y, 5, 10, 3.2, outer(x, y), 7);
                return TreePixel(x, y, 11, 6, 3.0, c, 8);
            });
            break;
        case SC_CROWD_A:
        case SC_CROWD_B:
            // A grandstand: stepped rows of spectators.
            PaintTile(sheet, code, [&](int x, int y) {
                int row = y % 4;
                if (row == 3) return TYRE[1];
                if (row == 2) return MID_GREY;
                static const Colour shirts[] = {RED, BLUE, YELLOW, WHITE, PINK, ORANGE, GRASS[3], SKIN};
                // Blocks 2 pixels wide and 4 high share a hash, so a spectator's shirt has one
                // colour in both of its rows.
                uint32_t h = Hash(x / 2, y / 4, 60 + which);
                if (row == 0 && (x % 2 == 0)) return SKIN;
                if ((h & 7) == 7) return MID_GREY;
                return shirts[h % 8];
            });
            break;
        case SC_ROCK:
            PaintTile(sheet, code, [&](int x, int y) {
                double dx = x + 0.5 - 8, dy = y + 0.5 - 9;
                // Scaling dy more than dx makes the rock wider than high, and the noise in the
                // next test roughens its edge.
                double d = std::hypot(dx * 0.9, dy * 1.2);
                if (d < 5 + Noise(x, y, 3, 9)) {
                    double l = (-dx - dy) / 7;
                    return l > 0.4 ? LIGHT_GREY : l > -0.2 ? MID_GREY : ASPHALT[5];
                }
                if (std::hypot(dx - 2, dy - 2) < 5.5) return OUTER[0];
                return outer(x, y);
            });
            break;
        case SC_WATER_A:
        case SC_WATER_B:
            // Open water with ripples; rows of ripples line up across tiles.
            PaintTile(sheet, code, [&](int x, int y) {
                int phase = which == SC_WATER_A ? 0 : 8;
                int ry = (y + phase) % 16;
                // The shift of 8 exchanges the two crests, so both tiles have them in rows 3 and
                // 11. In the first tile they cover columns 0 to 5 and 8 to 12, in the second 0 to
                // 4 and 8 to 13.
                bool crest = (ry == 3 && (x + phase) % 16 < 6) || (ry == 11 && (x + phase + 8) % 16 < 5);
                if (crest) return WATER[2];
                if (ry == 4 && (x + phase) % 16 < 6) return WATER[0];
                return (Hash(x, y, 70 + which) % 9 == 0) ? WATER[0] : WATER[1];
            });
            break;
        case SC_SAND_A:
        case SC_SAND_B:
            PaintTile(sheet, code, [&](int x, int y) {
                uint32_t h = Hash(x, y, 80 + which);
                if (which == SC_SAND_B && ((x + 2 * y) % 11 == 0)) return SAND[0];  // wind ripples
                return h % 7 == 0 ? SAND[0] : h % 5 == 0 ? SAND[2] : SAND[1];
            });
            break;
        case SC_DRY_BUSH:
            PaintTile(sheet, code, [&](int x, int y) {
                double dx = x + 0.5 - 8, dy = y + 0.5 - 8, d = std::hypot(dx, dy);
                double a = std::atan2(dy, dx);
                // The absolute sine of five times the angle has ten peaks, which leaves ten twigs
                // with ground between them.
                if (d < 5.5 && std::fabs(std::sin(a * 5)) > 0.55) return d < 3 ? TRUNK : TREE[2];
                if (std::hypot(dx - 2, dy - 2) < 5) return SAND[0];
                return (Hash(x, y, 84) % 5 == 0) ? SAND[2] : SAND[1];
            });
            break;
        case SC_SAND_ROCK:
            PaintTile(sheet, code, [&](int x, int y) {
                double dx = x + 0.5 - 7, dy = y + 0.5 - 8;
                double d = std::hypot(dx * 0.85, dy * 1.15);
                if (d < 5.5 + Noise(x, y, 3, 19)) {
                    double l = (-dx - dy) / 7;
                    return l > 0.4 ? LIGHT_GREY : l > -0.2 ? MID_GREY : ASPHALT[4];
                }
                if (std::hypot(dx - 2, dy - 2) < 6) return SAND[0];
                return (Hash(x, y, 85) % 5 == 0) ? SAND[2] : SAND[1];
            });
            break;
        case SC_FLOWERS:
            PaintTile(sheet, code, [&](int x, int y) {
                // Blocks of 2 x 2 pixels share a hash; about one in nine is a flower, drawn on one
                // diagonal. Its colour comes from a higher bit of the same hash.
                uint32_t h = Hash(x / 2, y / 2, 77);
                if (h % 9 == 0 && (x & 1) == (y & 1)) return (h >> 8) & 1 ? YELLOW : PINK;
                return OuterPixel(x, y, 44);
            });
            break;
    }
}

void DrawArrowTile(Canvas& sheet, int code, int dir) {
    // Turns in the same sense as the car frames: 0 points up and 2, at 90 degrees, to the left.
    double a = dir * 45 * PI / 180, c = std::cos(a), s = std::sin(a);
    Shape head{Shape::POLY, WHITE, {0, -6.5, 5, -1, 1.8, -1, 1.8, 6, -1.8, 6, -1.8, -1, -5, -1}};
    PaintTile(sheet, code, [&](int x, int y) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) {
                double X = x + (sx + 0.5) / 4 - 8, Y = y + (sy + 0.5) / 4 - 8;
                double lx = X * c - Y * s, ly = X * s + Y * c;
                hits += InShape(head, lx, ly);
            }
        Colour base = AsphaltPixel(x, y, 11);
        // Of 16 points per pixel, 8 or more give full white and 3 to 7 a half blend that softens
        // the slanted edges.
        if (hits >= 8) return WHITE;
        if (hits >= 3) return Mix(base, WHITE, 0.5);
        return base;
    });
}

void DrawRoadTiles(Canvas& sheet) {
    // The first variant keeps seed 11, which the edge tiles rely on; the others use 112 and 113.
    // The grass tiles below do the same with 23.
    for (int v = 0; v < 3; ++v)
        PaintTile(sheet, TILE_ASPHALT + v, [&](int x, int y) { return AsphaltPixel(x, y, 11 + (v ? 100 + v : 0)); });
    PaintTile(sheet, TILE_START_LINE, [&](int x, int y) {
        // Rows 4 to 11 hold two rows of 4-pixel squares, and 16 pixels fit four of them, so the
        // chequers continue into a neighbouring tile.
        if (y >= 4 && y < 12) return ((x / 4) + (y / 4)) % 2 ? NEAR_BLACK : WHITE;
        if (y == 3 || y == 12) return ASPHALT[1];
        return AsphaltPixel(x, y, 11);
    });
    PaintTile(sheet, 100, [&](int x, int y) {  // skid marks of earlier drifts
        double u = x + 0.5, v = y + 0.5;
        double m1 = std::fabs(u - (4.5 + 3 * std::sin(v / 6))), m2 = std::fabs(u - (11.5 + 3 * std::sin(v / 6)));
        // Two wavy tracks 7 pixels apart; the hash leaves out about a quarter of their pixels.
        if ((m1 < 1.1 || m2 < 1.1) && (Hash(x, y, 3) & 3)) return SKID;
        return AsphaltPixel(x, y, 11);
    });
    for (int d = 0; d < 8; ++d) DrawArrowTile(sheet, TILE_ARROW + d, d);
    for (int v = 0; v < 3; ++v)
        PaintTile(sheet, TILE_GRASS + v, [&](int x, int y) { return GrassPixel(x, y, 23 + (v ? 50 + v : 0)); });
    // Patterns 0 and 15 are left out because they have no boundary. The bit pattern is added to
    // the base code, so the code alone tells which corners are set.
    for (int bits = 1; bits < 15; ++bits) {
        DrawEdgeTile(sheet, TILE_EDGE + bits, bits, false);
        DrawEdgeTile(sheet, TILE_KERB + bits, bits, true);
        DrawBarrierTile(sheet, TILE_BARRIER + bits, bits);
    }
    PaintTile(sheet, TILE_GRAVEL, [&](int x, int y) {
        uint32_t h = Hash(x, y, 12);
        static const Colour g[] = {{196, 176, 132}, {176, 156, 112}, {216, 200, 160}};
        return g[h % 3];
    });
    // Four blocks of 8 x 8 in chequered colours, lit on the left and top and with a dark gap on
    // the right and bottom.
    PaintTile(sheet, TILE_BARRIER_FULL, [&](int x, int y) {
        int ring = (x % 8), row = y % 8;
        bool red = ((x / 8) + (y / 8)) % 2;
        if (ring == 7 || row == 7) return TYRE[0];
        if (ring < 2 || row < 2) return red ? Colour{236, 90, 68} : WHITE;
        return red ? RED : LIGHT_GREY;
    });
    for (int sc = 0; sc < SCENERY_COUNT; ++sc) DrawScenery(sheet, sc);
}

// ---- plates ----------------------------------------------------------------

// Paints a text mask with a vertical gradient, a one-pixel bevel, an outline
// and a drop shadow into the canvas at (ox, oy).
void PaintLettering(Canvas& c, const Mask& m, int ox, int oy, const std::vector<Colour>& gradient,
                    Colour outline, int outlineWidth, int shadow) {
    // Looks for ink in a square of r pixels in every direction, so outlines get square corners.
    auto near = [&](int x, int y, int r) {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (m.At(x + dx, y + dy)) return true;
        return false;
    };
    // Outline and shadow reach beyond the mask, so both loops run over this margin too.
    const int pad = outlineWidth + shadow;
    // The shadow goes first so that the outline and letters of the second pass can cover it. It is
    // cast by the outlined shape, not by the ink alone.
    for (int y = -pad; y < m.height + pad; ++y)
        for (int x = -pad; x < m.width + pad; ++x) {
            if (m.At(x, y)) continue;
            if (shadow && near(x - shadow, y - shadow, outlineWidth)) c.Set(ox + x, oy + y, NEAR_BLACK);
        }
    for (int y = -pad; y < m.height + pad; ++y)
        for (int x = -pad; x < m.width + pad; ++x) {
            if (m.At(x, y)) {
                // Spreads the colours over the height: with 12 colours and 38 rows, row 19 gets 19
                // * 12 / 38 = 6, the dark horizon of the title.
                size_t i = std::min(gradient.size() - 1, size_t(y * int(gradient.size()) / m.height));
                Colour col = gradient[i];
                // Light edges are tested first, so a stroke one pixel wide comes out bright, not
                // dark.
                if (!m.At(x - 1, y) || !m.At(x, y - 1)) col = Mix(col, Colour{255, 255, 255}, 0.45);
                else if (!m.At(x + 1, y) || !m.At(x, y + 1)) col = Scale(col, 0.7);
                c.Set(ox + x, oy + y, col);
            } else if (near(x, y, outlineWidth)) {
                c.Set(ox + x, oy + y, outline);
            }
        }
}

void DrawTitlePlate(Canvas& sheet, const Font& font) {
    // 80s chrome: sky above a sharp horizon, warm metal below.
    std::vector<Colour> chrome = {CHROME[3], CHROME[2], CHROME[2], CHROME[1], CHROME[1], CHROME[0],
                                  CHROME[4], CHROME[5], CHROME[6], CHROME[7], CHROME[8], CHROME[7]};
    Mask m = TextMask(font, "KAVRO", 5.0, 5.4, 6, 0.22);
    // With a mask of 209 x 38 this gives ox = 8 + 15 + 6 = 29 and oy = 288 + 5 - 1 = 292.
    int ox = 8 + (240 - m.width) / 2 + 6, oy = 288 + (48 - m.height) / 2 - 1;
    // Speed streaks trailing to the left of the name.
    for (int k = 0; k < 4; ++k) {
        // Each streak is 6 pixels shorter than the one above. The first begins at x = -9, and Set
        // drops the columns left of the sheet. They are drawn before the lettering, whose outline
        // then covers their ends.
        int y = oy + 6 + k * 8, len = 34 - k * 6;
        for (int x = ox - len - 4; x < ox - 2 - k * 2; ++x) {
            Colour col = k % 2 ? CHROME[2] : CHROME[7];
            // The first ten columns skip every other pixel, so the tail fades out.
            if (x < ox - len + 6 && (x & 1)) continue;
            sheet.Set(x, y, col);
            sheet.Set(x, y + 1, NAVY);
        }
    }
    PaintLettering(sheet, m, ox, oy, chrome, NAVY, 2, 2);
}

void DrawLogoPlate(Canvas& sheet, const Font& font) {
    const int X = 0, Y = 336, W = 126, H = 26;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Distance from the plate shrunk by 5 pixels: 0 in the middle and rising to 5 at the
            // border, which gives rounded corners and the rings of the frame. Pixels beyond 5 stay
            // transparent.
            double cx = std::clamp(double(x) + 0.5, 5.0, W - 5.0), cy = std::clamp(double(y) + 0.5, 5.0, H - 5.0);
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > 5) continue;
            Colour col = d > 4 ? PANEL[2] : d > 3 ? NAVY : (y < H / 2 ? PANEL[1] : PANEL[0]);
            sheet.Set(X + x, Y + y, col);
        }
    std::vector<Colour> gold = {CHROME[8], CHROME[8], CHROME[7], CHROME[7], CHROME[6], CHROME[6], CHROME[5]};
    Mask m = TextMask(font, "KAVRO", 2.0, 2.3, 3, 0.2);
    PaintLettering(sheet, m, X + (W - m.width) / 2, Y + (H - m.height) / 2, gold, NAVY, 1, 1);
}

void DrawBanner(Canvas& sheet, const Font& font) {
    const int X = 128, Y = 336, W = 128, H = 20;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A ribbon with swallow-tail ends.
            int notch = 8 - std::abs(2 * y - (H - 1)) / 2 - 3;
            // notch is 5 in the middle rows 9 and 10 and loses one per row, falling below zero
            // near the top and bottom, so each end is cut in as a V.
            if (x < notch || W - 1 - x < notch) continue;
            Colour col = y < 2 || y >= H - 2 ? DARK_RED : (y < H / 2 ? RED : Colour{186, 60, 56});
            if (y == 2) col = Colour{236, 90, 68};
            if (x < 12 || W - 1 - x < 12) col = Scale(col, 0.75);
            sheet.Set(X + x, Y + y, col);
        }
    std::vector<Colour> white = {WHITE, WHITE, LIGHT_GREY};
    Mask m = TextMask(font, "RANKING", 2.0, 2.0, 2, 0.0);
    PaintLettering(sheet, m, X + (W - m.width) / 2, Y + (H - m.height) / 2, white, NAVY, 1, 0);
}

// ---- the other bitmaps -----------------------------------------------------

Canvas DrawFont(const Font& font) {
    // Two banks of 48 cells, normal and highlighted, fill 6 rows of 16. Font pixels are doubled to
    // 14 x 14, which leaves room in the 16 x 16 cell for the shadow. Exactly 48 glyphs must be
    // loaded.
    Canvas c(256, 96);
    const Colour normal[4] = {{255, 255, 255}, {224, 232, 255}, {176, 196, 244}, {132, 152, 220}};
    const Colour high[4] = {{255, 255, 176}, {255, 224, 80}, {255, 176, 40}, {240, 120, 24}};
    const Colour shadow{12, 12, 30};
    for (int bank = 0; bank < 2; ++bank)
        for (int i = 0; i < 48; ++i) {
            const Glyph& g = font.glyphs.at(font.order[size_t(i)]);
            // Glyph 5 of the second bank is cell 53 and lands at x = 80, y = 48.
            int cell = bank * 48 + i, ox = (cell % 16) * 16, oy = (cell / 16) * 16;
            auto ink = [&](int x, int y) { return x >= 0 && y >= 0 && x < 14 && y < 14 && g[y / 2][x / 2]; };
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    if (ink(x, y)) {
                        int band = y < 4 ? 0 : y < 8 ? 1 : y < 11 ? 2 : 3;
                        c.Set(ox + x, oy + y, bank ? high[band] : normal[band]);
                    } else if (ink(x - 1, y - 1) || ink(x - 1, y) || ink(x, y - 1)) {
                        c.Set(ox + x, oy + y, shadow);
                    }
                }
        }
    return c;
}

// The road seen from above, as the background of the results screens and
// the staff roll; it repeats every 480 rows, so it scrolls without a seam.
// Those screens place their texts 32 pixels right of the screen's centre
// (the screens' horizontal offset), so the road is centred there too.
Canvas DrawRoadBackground() {
    const int W = 640, H = 480;
    const int SHIFT = 32;
    Canvas c(W, H);
    const Colour road[5] = {{34, 36, 44}, {42, 44, 54}, {50, 52, 62}, {58, 60, 72}, {70, 72, 84}};
    const Colour grass[4] = {{22, 58, 26}, {28, 70, 30}, {36, 84, 36}, {46, 98, 42}};
    const Colour tree[3] = {{12, 38, 18}, {20, 54, 24}, {40, 86, 40}};
    const Colour kerbRed{170, 30, 34}, kerbWhite{200, 200, 196}, line{150, 150, 146};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Colour col;
            const int u = x - SHIFT;  // position in the road's own design
            if (u < 96 || u >= 544) {
                // The grass bands repeat every 48 rows and the kerb stripes below every 32; both
                // divide 480, so they meet at the seam.
                int i = ((y / 24) % 2) ? 1 : 2;
                double n = Noise(x, y, 6, 5, H);
                if (n < 0.25) i -= 1;
                if (n > 0.8) i += 1;
                col = grass[std::clamp(i, 0, 3)];
            } else if (u < 112 || u >= 528) {
                bool red = (y / 16) % 2;
                col = red ? kerbRed : kerbWhite;
                if (u == 111 || u == 528) col = road[0];
            } else {
                // Asphalt with long streaks of rubber along the lanes.
                double n = Noise(x, y, 3, 9, H) * 0.6 + Noise(x, y, 16, 10, H) * 0.4;
                // The first term ignores y and gives lanes that run the full height; the second
                // varies them along the way. Where the sum passes 0.62 the road turns darker.
                double streak = Noise(x, 0, 5, 11) * 0.5 + Noise(x, y, 40, 12, H) * 0.5;
                double v = n * 0.7 + 0.3 - (streak > 0.62 ? 0.3 : 0);
                int i = v < 0.3 ? 0 : v < 0.48 ? 1 : v < 0.66 ? 2 : 3;
                if ((Hash(x, y % H, 13) & 63) == 0) i = 4;
                col = road[i];
                if ((u >= 124 && u < 128) || (u >= 512 && u < 516)) col = line;
            }
            c.Set(x, y, col);
        }
    // Trees beside the road, wrapped at the picture's top and bottom.
    for (int k = 0; k < 26; ++k) {
        // One hash per tree: low bits place it across, bits from 8 up along the road, and bits
        // from 20 up give a radius of 9 to 16.
        uint32_t h = Hash(k, 0, 21);
        int side = k % 2;
        double cx = side ? 590 + h % 40 : 12 + h % 100, cy = double((h >> 8) % H), r = 9 + (h >> 20) % 8;
        for (int dy = -int(r) - 5; dy <= int(r) + 5; ++dy)
            for (int dx = -int(r) - 5; dx <= int(r) + 5; ++dx) {
                // Rows wrap round, so a tree cut by the top edge continues at the bottom. Columns
                // do not wrap, and the road is kept free with a margin of 4 pixels beyond the
                // kerbs.
                int x = int(cx) + dx, y = ((int(cy) + dy) % H + H) % H;
                if (x < 0 || x >= W || (x >= 92 + SHIFT && x < 548 + SHIFT)) continue;
                double d = std::hypot(dx, dy);
                if (d < r) {
                    double l = (-dx - dy) / (r * 1.41) + 0.2 * Noise(x, y, 3, 14, H);
                    c.Set(x, y, l > 0.35 ? tree[2] : l > -0.25 ? tree[1] : tree[0]);
                } else if (std::hypot(dx - 4, dy - 4) < r && d >= r) {
                    c.Set(x, y, tree[0]);
                }
            }
    }
    return c;
}

// The gold medal on its ribbon, shaded from a height field lit from the
// top left.
Canvas DrawMedal() {
    const int S = 128;
    Canvas c(S, S);
    const double cx = 63, cy = 74, R = 48;
    const Colour gold[10] = {{60, 34, 6},    {96, 60, 12},   {132, 88, 18},  {168, 118, 28}, {200, 148, 40},
                             {226, 178, 56}, {244, 204, 80}, {252, 226, 124}, {255, 242, 178}, {255, 252, 232}};
    const Colour blue[3] = {{20, 34, 100}, {32, 58, 156}, {58, 92, 200}};
    // Ribbon: two straps from the top edge to behind the disc.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < S; ++x) {
            for (int side = 0; side < 2; ++side) {
                // The straps lean towards each other, their centres going from 34 and 92 at the
                // top towards 60 and 66. The right one is drawn second and lies on top where they
                // meet.
                double t = y / 70.0;
                double centre = side ? 92 - 26 * t : 34 + 26 * t;
                double u = (x + 0.5 - centre) / 15.0;
                if (std::fabs(u) > 1) continue;
                Colour col = std::fabs(u) < 0.22 ? (side ? WHITE : RED) : blue[side ? 1 : 2];
                if (std::fabs(u) > 0.85) col = blue[0];
                if (y < 2) col = blue[0];
                c.Set(x, y, col);
            }
        }
    // Surface height at a point, built up from a shallow dome, the rim, the beads and the star. It
    // returns -1 outside the disc, which the shading loop uses as a marker.
    auto height = [&](double x, double y) {
        double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        if (r > R) return -1.0;
        double h = 0.35 * std::sqrt(std::max(0.0, 1 - (r / R) * (r / R)));
        if (r > R - 7) h += 1.0 - std::fabs(r - (R - 3.5)) / 5.0;  // raised rim
        else if (r < R - 10 && r > R - 14) {
            // a ring of beads inside the rim
            double a = std::atan2(dy, dx);
            // Gives the distance from the nearest of 36 bead centres, from 0 to 0.5. The added
            // 100.5 keeps the value positive for fmod and puts the centres on whole steps.
            double bead = std::fabs(std::fmod(a * 36 / (2 * PI) + 100.5, 1.0) - 0.5);
            h += 0.5 * std::max(0.0, 1 - (bead * bead * 16 + std::pow((r - (R - 12)) / 2, 2)));
        }
        // A five-pointed star in the middle.
        double a = std::atan2(dx, -dy);
        // The angle is measured from straight up. This folds it into one fifth of the circle, from
        // -36 to 36 degrees around the nearest tip.
        double k = std::fmod(a + 2 * PI + PI / 5, 2 * PI / 5) - PI / 5;
        // The radius is 24 at a tip and falls to 11 halfway between two tips.
        double starR = 12 / std::cos(k) * 0 + (11.0 + 13.0 * std::pow(std::cos(k * 2.5), 3));
        if (r < starR) h += 0.8 * (1 - r / (starR + 8));
        return h;
    };
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S - 1; ++x) {
            double h = height(x + 0.5, y + 0.5);
            if (h < 0) {
                double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                // A thin dark outline just outside the disc, drawn over the ribbon.
                if (r < R + 1.2) c.Set(x, y, gold[0]);
                continue;
            }
            double gx = (height(x + 1.5, y + 0.5) - height(x - 0.5, y + 0.5)) / 2;
            double gy = (height(x + 0.5, y + 1.5) - height(x + 0.5, y - 0.5)) / 2;
            // A neighbour outside the disc reads -1 and would look like a steep cliff, so the
            // slope in that direction counts as flat.
            if (height(x + 1.5, y + 0.5) < 0 || height(x - 0.5, y + 0.5) < 0) gx = 0;
            if (height(x + 0.5, y + 1.5) < 0 || height(x + 0.5, y - 0.5) < 0) gy = 0;
            // The factor 6 exaggerates the slopes, as the heights are small compared with a pixel.
            double nx = -gx * 6, ny = -gy * 6, nz = 1, nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= nl, ny /= nl, nz /= nl;
            // Points to the light at the top left. Its length is close to 1, so it is used without
            // scaling.
            const double lx = -0.5, ly = -0.6, lz = 0.62;
            double diff = std::max(0.0, nx * lx + ny * ly + nz * lz);
            // The direction halfway between the light and a viewer straight above; surfaces facing
            // it get the highlight.
            double hx = lx, hy = ly, hz = lz + 1, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
            double spec = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl), 24);
            double v = 0.18 + 0.7 * diff + 0.5 * spec;
            // A flat spot has diff 0.62 and spec about 0.08, so v is about 0.65 and the shade is 6
            // of 0 to 9.
            int i = std::clamp(int(v * 9.5), 0, 9);
            c.Set(x, y, gold[i]);
        }
    return c;
}

void Report(const char* name, const IndexedImage& img) {
    std::printf("kavro-data: %-12s %3dx%-3d %3d colours\n", name, img.width, img.height, CountedColours(img));
}

// The palette of a canvas: its distinct colours (the font, the background
// and the medal are drawn in few colours already).
std::vector<Colour> OwnColours(const Canvas& c) {
    std::vector<Colour> p;
    for (size_t i = 0; i < c.rgb.size(); ++i) {
        if (!c.alpha[i]) continue;
        if (std::find(p.begin(), p.end(), c.rgb[i]) == p.end()) p.push_back(c.rgb[i]);
    }
    return p;
}

}  // namespace

Canvas DrawTileSheet(const std::string& srcDir) {
    Canvas sheet(256, 400);
    const Font& font = TheFont(srcDir);
    std::vector<Shape> car;
    // A full turn in 24 steps of 15 degrees, eight frames to a row: frame 6 faces left and sits at
    // x = 192, y = 0. If the car cannot be read, its frames stay transparent and the rest is still
    // drawn.
    if (LoadCar(srcDir, car))
        for (int k = 0; k < 24; ++k) sheet.Paste(DrawCarFrame(car, k * 15.0), (k % 8) * 32, (k / 8) * 32);
    DrawRoadTiles(sheet);
    // A font that failed to load would give plates without letters, so they are left out.
    if (font.order.size() == 48) {
        DrawTitlePlate(sheet, font);
        DrawLogoPlate(sheet, font);
        DrawBanner(sheet, font);
    }
    return sheet;
}

void DrawLabel(Canvas& canvas, const std::string& srcDir, int x, int y, const std::string& text, Colour colour,
               int scale) {
    const Font& font = TheFont(srcDir);
    // A gap of scale makes each character 8 font pixels wide in total. Only ink is painted, so the
    // picture shows through between the strokes.
    Mask m = TextMask(font, text, scale, scale, scale, 0);
    for (int yy = 0; yy < m.height; ++yy)
        for (int xx = 0; xx < m.width; ++xx)
            if (m.At(xx, yy)) canvas.Set(x + xx, y + yy, colour);
}

// Loads both sources first, because DrawTileSheet would only leave gaps where one is missing,
// while here it must stop the build.
int BuildPictures(const std::string& srcDir, const std::string& dataDir) {
    Font font;
    if (!LoadFont(srcDir, font)) return -1;
    std::vector<Shape> car;
    if (!LoadCar(srcDir, car)) return -1;

    Canvas sheet = DrawTileSheet(srcDir);
    IndexedImage kavro = Quantise(sheet, SheetPalette(), true);
    Canvas fontCanvas = DrawFont(font);
    IndexedImage font1 = Quantise(fontCanvas, OwnColours(fontCanvas), false);
    Canvas road = DrawRoadBackground();
    IndexedImage road5 = Quantise(road, OwnColours(road), false);
    Canvas medalCanvas = DrawMedal();
    IndexedImage medal = Quantise(medalCanvas, OwnColours(medalCanvas), false);

    // The four bitmaps share one budget. The leading black of the tile sheet counts, but the
    // trailing black of the others does not. Nothing has been written yet when the limit is
    // exceeded.
    int total = CountedColours(kavro) + CountedColours(font1) + CountedColours(road5) + CountedColours(medal);
    if (total > 216) {
        std::fprintf(stderr, "kavro-data: the bitmaps use %d colours, more than 216\n", total);
        return -1;
    }
    // Stops at the first failure; files written before it stay in place.
    if (WriteBmp(dataDir + "/kavro.bmp", kavro) || WriteBmp(dataDir + "/font1.bmp", font1) ||
        WriteBmp(dataDir + "/road5.bmp", road5) || WriteBmp(dataDir + "/medal_d.bmp", medal))
        return -1;
    Report("kavro.bmp", kavro);
    Report("font1.bmp", font1);
    Report("road5.bmp", road5);
    Report("medal_d.bmp", medal);
    std::printf("kavro-data: %d of 216 palette entries\n", total);
    return 0;
}
