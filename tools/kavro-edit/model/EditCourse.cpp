/*
 * Edits one course in memory and keeps the history that undo and redo walk. The drawing commands
 * turn shapes into tile indices clipped to the map and end in PaintTiles or PaintCodes; start,
 * gates and allowances go through ChangeProps; a resize swaps the whole map. These routes write
 * map_, hand Record an Op with the values before and after, and raise the revision. Record decides
 * whether the Op opens an undo step or joins the open group. Whether the course is edited is found
 * by comparing it with a saved copy, not from the history.
 */
#include "EditCourse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/Messages.h"

namespace {

bool SameGate(const Gate& a, const Gate& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.dirX == b.dirX &&
           a.dirY == b.dirY;
}

bool SameGates(const Gate* a, const Gate* b) {
    for (int i = 0; i < MAX_GATES; ++i)
        if (!SameGate(a[i], b[i])) return false;
    return true;
}

}  // namespace

// Form counts too: the same 64 x 64 tiles as a byte map and as a word map are unequal, so a change
// of form alone marks the map edited.
bool CourseMap::operator==(const CourseMap& o) const {
    return form == o.form && width == o.width && height == o.height && tiles == o.tiles &&
           startColumn == o.startColumn && startRow == o.startRow && checkGate == o.checkGate &&
           SameGates(gates, o.gates);
}

void MakeGameCourse(const CourseMap& map, const Allowance& allowance, GameCourse& out) {
    const size_t w = size_t(std::max(map.width, 0)), h = size_t(std::max(map.height, 0));
    // One row more than the map is filled, then the tiles are copied over the front: a 64 x 64 map
    // takes 4160 entries, of which the last 64 stay filler. A tile list shorter than width *
    // height leaves filler in the rest; a longer one is cut.
    out.storage.assign(w * (h + 1), FILLER_TILE);
    std::copy_n(map.tiles.begin(), std::min(map.tiles.size(), w * h), out.storage.begin());
    Course& c = out.course;
    c = Course{};
    c.width = int16_t(map.width);
    c.height = int16_t(map.height);
    c.tiles = out.storage.data();
    c.startColumn = int16_t(map.startColumn);
    c.startRow = int16_t(map.startRow);
    std::copy_n(map.gates, MAX_GATES, c.gates);
    c.checkGate = map.checkGate;
    c.timeLimit = allowance.timeLimit;
    c.lapExtension = allowance.lapExtension;
}

CourseMap MapOfCourse(const Course& course, MapForm form) {
    CourseMap m;
    m.form = form;
    m.width = course.width;
    m.height = course.height;
    // Negative sizes count as 0. Taking just width * height codes leaves out the filler row, and a
    // course without tiles still gives a list of the length At relies on.
    const size_t n = size_t(std::max<int>(course.width, 0)) * size_t(std::max<int>(course.height, 0));
    if (course.tiles) m.tiles.assign(course.tiles, course.tiles + n);
    else m.tiles.assign(n, 0);
    m.startColumn = course.startColumn;
    m.startRow = course.startRow;
    std::copy_n(course.gates, MAX_GATES, m.gates);
    m.checkGate = course.checkGate;
    return m;
}

// The saved copies are made from map_, since the parameter has been moved from by then. This needs
// map_ to be declared before savedMap_.
EditCourse::EditCourse(CourseMap map, Allowance allowance)
    : map_(std::move(map)), allowance_(allowance), savedMap_(map_), savedAllowance_(allowance) {}

EditCourse::Props EditCourse::CurrentProps() const {
    Props p;
    p.startColumn = map_.startColumn;
    p.startRow = map_.startRow;
    std::copy_n(map_.gates, MAX_GATES, p.gates);
    p.checkGate = map_.checkGate;
    p.allowance = allowance_;
    return p;
}

void EditCourse::ApplyProps(const Props& p) {
    map_.startColumn = p.startColumn;
    map_.startRow = p.startRow;
    std::copy_n(p.gates, MAX_GATES, map_.gates);
    map_.checkGate = p.checkGate;
    allowance_ = p.allowance;
}

// A new change cuts off the undone steps, so redo_ is emptied. In a group the first Op opens the
// step and later ones join it; a group that changed nothing leaves no empty step.
void EditCourse::Record(Op op) {
    redo_.clear();
    if (grouping_ && groupOpen_ && !undo_.empty()) {
        undo_.back().push_back(std::move(op));
        return;
    }
    undo_.push_back(Step{});
    undo_.back().push_back(std::move(op));
    if (grouping_) groupOpen_ = true;
}

// Tiles are walked backwards because PaintCodes can record one place twice: after 96 to 97 and 97
// to 99, undo must end at 96, where forward order would leave 97.
void EditCourse::UndoOp(const Op& op) {
    if (op.whole) map_ = op.mapBefore;
    for (auto it = op.tiles.rbegin(); it != op.tiles.rend(); ++it) map_.tiles[it->index] = it->before;
    if (op.props) ApplyProps(op.propsBefore);
}

void EditCourse::RedoOp(const Op& op) {
    if (op.whole) map_ = op.mapAfter;
    for (const TileChange& t : op.tiles) map_.tiles[t.index] = t.after;
    if (op.props) ApplyProps(op.propsAfter);
}

// The indices must lie inside the map; the callers clip them. A place listed twice is recorded
// once, as it already holds code on the second visit. When no tile differs, Record is not called
// and the redo steps survive.
bool EditCourse::PaintTiles(const std::vector<uint32_t>& indices, uint16_t code) {
    Op step;
    for (uint32_t i : indices) {
        if (map_.tiles[i] == code) continue;
        step.tiles.push_back({i, map_.tiles[i], code});
        map_.tiles[i] = code;
    }
    if (step.tiles.empty()) return false;
    Record(std::move(step));
    Bump();
    return true;
}

bool EditCourse::PaintCodes(const std::vector<std::pair<uint32_t, uint16_t>>& codes) {
    Op step;
    for (const auto& [i, code] : codes) {
        if (map_.tiles[i] == code) continue;
        step.tiles.push_back({i, map_.tiles[i], code});
        map_.tiles[i] = code;
    }
    if (step.tiles.empty()) return false;
    Record(std::move(step));
    Bump();
    return true;
}

TileBlock EditCourse::CopyRegion(TilePoint a, TilePoint b) const {
    // Corners are sorted, then clipped: (-2, 0) and (3, 1) give columns 0 to 3 and rows 0 to 1. A
    // rectangle wholly off the map ends with its low bound above its high one.
    const int c0 = std::max(std::min(a.column, b.column), 0), c1 = std::min(std::max(a.column, b.column), map_.width - 1);
    const int r0 = std::max(std::min(a.row, b.row), 0), r1 = std::min(std::max(a.row, b.row), map_.height - 1);
    TileBlock block;
    if (c0 > c1 || r0 > r1) return block;
    block.width = c1 - c0 + 1;
    block.height = r1 - r0 + 1;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) block.tiles.push_back(map_.At(c, r));
    return block;
}

bool EditCourse::Paste(const TileBlock& block, TilePoint at) {
    std::vector<std::pair<uint32_t, uint16_t>> codes;
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x) {
            const int c = at.column + x, r = at.row + y;
            // Clipped before the index is made, because a column past the right side would wrap
            // into the next row.
            if (map_.Inside(c, r)) codes.push_back({uint32_t(r) * uint32_t(map_.width) + uint32_t(c), block.At(x, y)});
        }
    return PaintCodes(codes);
}

bool EditCourse::TurnRegion(TilePoint a, TilePoint b, Turn turn, const TurnTable& table, uint16_t fill,
                            std::vector<KeptTile>* kept) {
    const TileBlock block = CopyRegion(a, b);
    if (block.Empty()) return false;
    const TilePoint at{std::max(std::min(a.column, b.column), 0), std::max(std::min(a.row, b.row), 0)};
    std::vector<KeptTile> keptHere;
    const TileBlock turned = TurnBlock(block, turn, table, &keptHere);
    std::vector<std::pair<uint32_t, uint16_t>> codes;
    auto index = [&](int c, int r) { return uint32_t(r) * uint32_t(map_.width) + uint32_t(c); };
    // A 4 x 2 region turned to 2 x 4 gets fill in columns 2 and 3 of both its rows. These places
    // need no Inside test, as block was clipped already.
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x)
            if (x >= turned.width || y >= turned.height) codes.push_back({index(at.column + x, at.row + y), fill});
    // The turned block can reach past the region: in the 2 x 4 case its rows 2 and 3 overwrite the
    // tiles below. The two loops never name the same place.
    for (int y = 0; y < turned.height; ++y)
        for (int x = 0; x < turned.width; ++x)
            if (map_.Inside(at.column + x, at.row + y)) codes.push_back({index(at.column + x, at.row + y), turned.At(x, y)});
    if (kept)
        for (const KeptTile& k : keptHere)
            if (map_.Inside(at.column + k.column, at.row + k.row)) kept->push_back({at.column + k.column, at.row + k.row, k.code});
    return PaintCodes(codes);
}

// Each entry of tiles must hold the current code as before, since undo writes it back. The tiles
// are applied only when a property differs. Both go into one Op, so a moved start gate and its
// painted line are undone together.
bool EditCourse::ChangeProps(const Props& next, std::vector<TileChange> tiles) {
    Props now = CurrentProps();
    if (now.startColumn == next.startColumn && now.startRow == next.startRow && now.checkGate == next.checkGate &&
        now.allowance == next.allowance && SameGates(now.gates, next.gates))
        return false;
    Op step;
    step.props = true;
    step.propsBefore = now;
    step.propsAfter = next;
    ApplyProps(next);
    for (const TileChange& t : tiles) map_.tiles[t.index] = t.after;
    step.tiles = std::move(tiles);
    Record(std::move(step));
    Bump();
    return true;
}

bool EditCourse::Pencil(const std::vector<TilePoint>& points, uint16_t code) {
    std::vector<uint32_t> indices;
    for (TilePoint p : points)
        if (map_.Inside(p.column, p.row)) indices.push_back(uint32_t(p.row) * uint32_t(map_.width) + uint32_t(p.column));
    return PaintTiles(indices, code);
}

bool EditCourse::Rectangle(TilePoint a, TilePoint b, uint16_t code, bool filled) {
    const int c0 = std::max(std::min(a.column, b.column), 0), c1 = std::min(std::max(a.column, b.column), map_.width - 1);
    const int r0 = std::max(std::min(a.row, b.row), 0), r1 = std::min(std::max(a.row, b.row), map_.height - 1);
    // The border is judged by the unclipped corners, so a side off the map is not drawn along the
    // map's edge: (-3, 2) to (5, 6) unfilled paints rows 2 and 6 and column 5, but not column 0
    // between them.
    const int left = std::min(a.column, b.column), right = std::max(a.column, b.column);
    const int top = std::min(a.row, b.row), bottom = std::max(a.row, b.row);
    std::vector<uint32_t> indices;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            bool border = r == top || r == bottom || c == left || c == right;
            if (filled || border) indices.push_back(uint32_t(r) * uint32_t(map_.width) + uint32_t(c));
        }
    return PaintTiles(indices, code);
}

bool EditCourse::Fill(TilePoint from, uint16_t code) {
    if (!map_.Inside(from.column, from.row)) return false;
    const uint16_t old = map_.At(from.column, from.row);
    if (old == code) return false;
    const int W = map_.width, H = map_.height;
    // Tiles are marked when pushed, not when popped, so each enters the stack once at most.
    std::vector<uint8_t> seen(size_t(W) * size_t(H), 0);
    std::vector<uint32_t> stack{uint32_t(from.row) * uint32_t(W) + uint32_t(from.column)}, indices;
    seen[stack[0]] = 1;
    while (!stack.empty()) {
        uint32_t i = stack.back();
        stack.pop_back();
        indices.push_back(i);
        const int c = int(i % uint32_t(W)), r = int(i / uint32_t(W));
        const int next[4][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
        for (const auto& n : next) {
            if (!map_.Inside(n[0], n[1])) continue;
            uint32_t j = uint32_t(n[1]) * uint32_t(W) + uint32_t(n[0]);
            if (seen[j] || map_.tiles[j] != old) continue;
            seen[j] = 1;
            stack.push_back(j);
        }
    }
    (void)H;
    // The walk leaves the indices in stack order; sorted, the change list runs row after row.
    // Painting waits until here because the walk compares tiles with old.
    std::sort(indices.begin(), indices.end());
    return PaintTiles(indices, code);
}

bool EditCourse::Line(TilePoint a, TilePoint b, uint16_t code) {
    // Bresenham: every step moves one tile along the longer axis.
    std::vector<uint32_t> indices;
    int x = a.column, y = a.row;
    // With dy kept negative, err weighs both axes in one sum. From (0, 0) to (3, 1), dx is 3, dy
    // -1 and err 2, and the walk gives (0, 0), (1, 0), (2, 1), (3, 1).
    const int dx = std::abs(b.column - a.column), dy = -std::abs(b.row - a.row);
    const int sx = a.column < b.column ? 1 : -1, sy = a.row < b.row ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (map_.Inside(x, y)) indices.push_back(uint32_t(y) * uint32_t(map_.width) + uint32_t(x));
        if (x == b.column && y == b.row) break;
        // Taken once for both tests: the first may change err, and the second must judge the value
        // from before the step.
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    return PaintTiles(indices, code);
}

void EditCourse::BeginGroup() {
    grouping_ = true;
    groupOpen_ = false;
}

void EditCourse::EndGroup() {
    grouping_ = false;
    groupOpen_ = false;
}

bool EditCourse::Resize(MapForm form, int width, int height, uint16_t fill, std::string* refusal) {
    return Resize(form, width, height, fill, Anchor{}, refusal);
}

bool EditCourse::Resize(MapForm form, int width, int height, uint16_t fill, Anchor anchor, std::string* refusal) {
    auto refuse = [&](const char* why) {
        if (refusal) *refusal = TranslatedText("EditCourse", why);
        return false;
    };
    if (form == MapForm::Bytes) width = height = 64;
    if (width < MIN_MAP_SIZE || width > MAX_MAP_SIZE || height < MIN_MAP_SIZE || height > MAX_MAP_SIZE)
        return refuse(KAVRO_TEXT("EditCourse", "a map is 32 to 511 tiles a side"));
    if (form == map_.form && width == map_.width && height == map_.height) return refuse(KAVRO_TEXT("EditCourse", "nothing changes"));
    // Where the old column 0 and row 0 land.
    auto shift = [](int now, int next, int a) { return a <= 0 ? 0 : a == 1 ? (next - now) / 2 : next - now; };
    const int dx = shift(map_.width, width, anchor.x), dy = shift(map_.height, height, anchor.y);
    CourseMap next = map_;
    next.form = form;
    next.width = width;
    next.height = height;
    next.tiles.assign(size_t(width) * size_t(height), fill);
    for (int r = 0; r < map_.height; ++r)
        for (int c = 0; c < map_.width; ++c)
            if (next.Inside(c + dx, r + dy)) next.tiles[size_t(r + dy) * size_t(width) + size_t(c + dx)] = map_.At(c, r);
    // Tested on the finished map, so a code above 255 that was cut off does not refuse, but a fill
    // above 255 that was used does. map_ is still untouched, so a refusal changes nothing.
    if (form == MapForm::Bytes)
        for (uint16_t t : next.tiles)
            if (t > 255) return refuse(KAVRO_TEXT("EditCourse", "a byte map holds tile codes 0 to 255 only"));
    next.startColumn += dx;
    next.startRow += dy;
    for (Gate& g : next.gates) {
        // Shifting an all-zero gate would make it look like one in use.
        if (g.left == 0 && g.top == 0 && g.right == 0 && g.bottom == 0 && g.dirX == 0 && g.dirY == 0) continue;  // unused
        g.left = int16_t(g.left + dx), g.right = int16_t(g.right + dx);
        g.top = int16_t(g.top + dy), g.bottom = int16_t(g.bottom + dy);
    }
    // Both whole maps are kept, as the tiles cut off are found only in the old one. Start and
    // gates are part of the map, so props stays false.
    Op step;
    step.whole = true;
    step.mapBefore = map_;
    step.mapAfter = next;
    map_ = std::move(next);
    Record(std::move(step));
    Bump();
    return true;
}

bool EditCourse::SetStart(TilePoint start) {
    Props p = CurrentProps();
    p.startColumn = start.column;
    p.startRow = start.row;
    return ChangeProps(p);
}

// Reads map_ as it is before the move, so it must run before ChangeProps. A gate moved from left
// 10, right 14 to left 12, right 16 covers columns 10 to 13, then 12 to 15: start line in 10 and
// 11 becomes 96, in 12 and 13 it stays, and asphalt in 14 and 15 becomes 99.
std::vector<EditCourse::TileChange> EditCourse::StartLineFollows(const Gate& before, const Gate& after) const {
    std::vector<TileChange> out;
    if (before.left == after.left && before.top == after.top && before.right == after.right &&
        before.bottom == after.bottom)
        return out;
    // The tiles a gate covers: it spans left*16 to right*16 pixels, so the
    // columns left .. right-1 (the one column left when right = left).
    auto covers = [](const Gate& g, int c, int r) {
        return c >= g.left && c <= std::max<int>(g.left, g.right - 1) && r >= g.top &&
               r <= std::max<int>(g.top, g.bottom - 1);
    };
    auto each = [&](const Gate& g, auto&& visit) {
        if (g.left > g.right || g.top > g.bottom) return;
        const int c0 = std::max<int>(g.left, 0), c1 = std::min<int>(std::max<int>(g.left, g.right - 1), map_.width - 1);
        const int r0 = std::max<int>(g.top, 0), r1 = std::min<int>(std::max<int>(g.top, g.bottom - 1), map_.height - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) visit(c, r, uint32_t(r) * uint32_t(map_.width) + uint32_t(c));
    };
    bool painted = false;
    each(before, [&](int, int, uint32_t i) { painted = painted || map_.tiles[i] == START_LINE_TILE; });
    if (!painted) return out;
    each(before, [&](int c, int r, uint32_t i) {
        if (map_.tiles[i] == START_LINE_TILE && !covers(after, c, r)) out.push_back({i, START_LINE_TILE, ASPHALT_FIRST});
    });
    each(after, [&](int, int, uint32_t i) {
        const uint16_t t = map_.tiles[i];
        if (t >= ASPHALT_FIRST && t <= ASPHALT_LAST) out.push_back({i, t, START_LINE_TILE});
    });
    return out;
}

bool EditCourse::SetGate(int index, const Gate& gate) {
    if (index < 0 || index >= MAX_GATES) return false;
    Props p = CurrentProps();
    p.gates[index] = gate;
    std::vector<TileChange> tiles;
    // The list is empty unless the rectangle differs, so ChangeProps cannot drop tile changes as
    // part of an unchanged gate.
    if (index == 0) tiles = StartLineFollows(map_.gates[0], gate);
    return ChangeProps(p, std::move(tiles));
}

bool EditCourse::SetCheckGateIndex(int index) {
    if (index < 1 || index >= MAX_GATES) return false;
    Props p = CurrentProps();
    p.checkGate = index;
    return ChangeProps(p);
}

bool EditCourse::SetAllowance(const Allowance& allowance) {
    if (allowance.timeLimit < 0 || allowance.timeLimit > 9999 || allowance.lapExtension < 0 ||
        allowance.lapExtension > 9999)
        return false;
    Props p = CurrentProps();
    p.allowance = allowance;
    return ChangeProps(p);
}

bool EditCourse::CanUndo() const { return !undo_.empty(); }
bool EditCourse::CanRedo() const { return !redo_.empty(); }

bool EditCourse::Undo() {
    // With the group left open, the next command of a drag would join whichever step is then last
    // in undo_.
    EndGroup();
    if (undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    // Ops of a group may touch the same tile, so the last one is undone first.
    for (auto it = step.rbegin(); it != step.rend(); ++it) UndoOp(*it);
    redo_.push_back(std::move(step));
    Bump();
    return true;
}

bool EditCourse::Redo() {
    EndGroup();
    if (redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    for (const Op& op : step) RedoOp(op);
    // Pushed directly, because Record would clear the redo steps still left.
    undo_.push_back(std::move(step));
    Bump();
    return true;
}

// Contents are compared, so undoing back to the saved state or repainting the old codes makes the
// map unedited again.
bool EditCourse::MapEdited() const { return !(map_ == savedMap_); }
bool EditCourse::Edited() const { return MapEdited() || !(allowance_ == savedAllowance_); }

// The history is kept: an undo after a save brings back the older state, and the course counts as
// edited again.
void EditCourse::MarkSaved() {
    savedMap_ = map_;
    savedAllowance_ = allowance_;
}
