/*
 * Shows the course as a scrolled and zoomed picture and turns mouse and key input into editing
 * requests. Painting puts cached map blocks and then the overlays into frame_, which goes to the
 * viewport in one piece. A left press sets anchor_ and current_, moves update current_, and the
 * release lets Commit report the result through the callbacks; the course itself is only read
 * here. ToMap and ToView tie the two coordinate systems together through zoom_ and the scroll
 * bars, so a position that must survive a zoom has to be read before zoom_ changes.
 */
#include "MapView.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "MapPainter.h"
#include "course/CourseModel.h"
#include "race/RaceDisplay.h"

namespace {

// Must stay in rising order: ZoomIn takes the first step above the current zoom, ZoomOut searches
// from the end, and ZoomToFit keeps the last step that fits.
constexpr double ZOOMS[] = {0.125, 0.25, 0.5, 1, 2, 3, 4, 6, 8};
constexpr int ZOOM_COUNT = sizeof ZOOMS / sizeof ZOOMS[0];
// Blocks kept drawn: about 60 MB of pictures.
constexpr size_t MAX_BLOCKS = 128;

// Unique while bx stays from 0 to 1023; block (3, 2) gets key 2051.
int BlockKey(int bx, int by) { return by * 1024 + bx; }

// The frame pixels whose centres lie in r, from x0 to x1 and y0 to y1
// (exclusive), clipped to the frame.
struct PixelSpan {
    int x0, x1, y0, y1;
};
PixelSpan Covered(const QImage& frame, const QRectF& r) {
    PixelSpan s;
    s.x0 = std::max(0, static_cast<int>(std::ceil(r.left() - 0.5)));
    s.x1 = std::min(frame.width(), static_cast<int>(std::ceil(r.right() - 0.5)));
    s.y0 = std::max(0, static_cast<int>(std::ceil(r.top() - 0.5)));
    s.y1 = std::min(frame.height(), static_cast<int>(std::ceil(r.bottom() - 0.5)));
    return s;
}

// over on under, alpha of 255 parts.
uint32_t Mix(uint32_t under, uint32_t over, uint32_t alpha) {
    // Each channel is weighted and rounded to nearest, and the result is opaque. With 200 over 100
    // at alpha 60: (12000 + 19500 + 127) / 255 = 124.
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
        out |= ((o * alpha + u * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

// The corners of r may come in either order. The frame must have 32-bit pixels and alpha must lie
// in 0 to 255, or the weights in Mix wrap around.
void BlendRect(QImage& frame, const QRectF& r, QRgb colour, int alpha) {
    const PixelSpan s = Covered(frame, r.normalized());
    for (int y = s.y0; y < s.y1; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(frame.scanLine(y));
        for (int x = s.x0; x < s.x1; ++x) line[x] = Mix(line[x], colour, uint32_t(alpha));
    }
}

void DrawScaled(QImage& frame, const QImage& picture, const QRectF& to) {
    if (picture.isNull() || to.width() <= 0 || to.height() <= 0) return;
    // The loops below read 32-bit pixels with plain (not premultiplied) alpha, so any other format
    // is converted first.
    const QImage src = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_ARGB32);
    const PixelSpan s = Covered(frame, to);
    if (s.x0 >= s.x1 || s.y0 >= s.y1) return;
    // Each frame pixel takes the picture pixel under its centre.
    const double fx = src.width() / to.width(), fy = src.height() / to.height();
    // The source column of each frame pixel is worked out once and used for every row. A 16 pixel
    // picture drawn 8 wide at 0 has fx = 2, so frame pixel 0 reads column 1 and pixel 7 column 15.
    // The clamp keeps rounding at the edges inside the picture.
    std::vector<int> column(size_t(s.x1 - s.x0));
    for (int x = s.x0; x < s.x1; ++x)
        column[size_t(x - s.x0)] = std::clamp(static_cast<int>((x + 0.5 - to.left()) * fx), 0, src.width() - 1);
    const bool opaque = src.format() == QImage::Format_RGB32;
    for (int y = s.y0; y < s.y1; ++y) {
        const int sy = std::clamp(static_cast<int>((y + 0.5 - to.top()) * fy), 0, src.height() - 1);
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(sy));
        auto* out = reinterpret_cast<uint32_t*>(frame.scanLine(y));
        for (int x = s.x0; x < s.x1; ++x) {
            const uint32_t v = in[column[size_t(x - s.x0)]];
            // RGB32 does not use its top byte, so such a picture counts as opaque whatever that
            // byte holds.
            const uint32_t a = opaque ? 255 : v >> 24;
            if (a == 255)
                out[x] = v | 0xFF000000u;
            else if (a != 0)
                out[x] = Mix(out[x], v, a);
        }
    }
}

namespace {

}  // namespace

// Mouse tracking brings move events with no button held, which onHover and a floating stamp need.
// The viewport may skip its background because paintEvent covers all of it with frame_.
MapView::MapView(MapPainter& painter, QWidget* parent) : QAbstractScrollArea(parent), painter_(painter) {
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(TILE_SIZE);
    verticalScrollBar()->setSingleStep(TILE_SIZE);
}

int MapView::MapWidthPx() const { return course_ ? course_->width * TILE_SIZE : 0; }
int MapView::MapHeightPx() const { return course_ ? course_->height * TILE_SIZE : 0; }

// Gives up a drag under way, since its cells belong to the former course. The view keeps the bare
// pointer, so the course must live until another one is set.
void MapView::SetCourse(const Course* course) {
    course_ = course;
    dragging_ = false;
    CourseChanged();
}

// Keeps the drawn blocks and the scroll ranges. BlockImage finds the blocks whose tiles differ and
// draws just those again, but a course of another size needs SetCourse, which also sets the scroll
// bars.
void MapView::SwapCourse(const Course* course) {
    course_ = course;
    viewport()->update();
}

void MapView::CourseChanged() {
    blocks_.clear();
    ages_.clear();
    UpdateScrollBars();
    viewport()->update();
}

// blocks_ and ages_ hold the same keys and must change together. The list entry goes first,
// because the iterator to it is stored in the block. A key with no block is ignored.
void MapView::DropBlock(int key) {
    auto it = blocks_.find(key);
    if (it == blocks_.end()) return;
    ages_.erase(it->second.age);
    blocks_.erase(it);
}

// Takes two corners, both included, in either order. Tiles (31, 27) to (32, 28) reach from pixel
// 496 to 527 across and from 432 to 463 down, so they touch blocks 0 and 1 each way and four
// blocks are dropped.
void MapView::TilesChanged(int c0, int r0, int c1, int r1) {
    if (c0 > c1) std::swap(c0, c1);
    if (r0 > r1) std::swap(r0, r1);
    for (int by = (r0 * TILE_SIZE) / PLAYFIELD_H; by <= (r1 * TILE_SIZE + TILE_SIZE - 1) / PLAYFIELD_H; ++by)
        for (int bx = (c0 * TILE_SIZE) / PLAYFIELD_W; bx <= (c1 * TILE_SIZE + TILE_SIZE - 1) / PLAYFIELD_W; ++bx)
            DropBlock(BlockKey(bx, by));
    viewport()->update();
}

// A block is 32 x 28 tiles, cut off at the map's right and bottom edges: on a map 40 tiles wide,
// block column 1 holds columns 32 to 39. Needs a course to be set.
std::vector<uint16_t> MapView::BlockTiles(int bx, int by) const {
    const int c0 = bx * PLAYFIELD_W / TILE_SIZE, r0 = by * PLAYFIELD_H / TILE_SIZE;
    const int c1 = std::min(int(course_->width), (bx + 1) * PLAYFIELD_W / TILE_SIZE);
    const int r1 = std::min(int(course_->height), (by + 1) * PLAYFIELD_H / TILE_SIZE);
    std::vector<uint16_t> out;
    out.reserve(size_t(std::max(0, c1 - c0)) * size_t(std::max(0, r1 - r0)));
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) out.push_back(course_->TileAt(c, r));
    return out;
}

// Keeps the blocks in order of use, newest at the front of ages_, and drops from the back before a
// new one is added. The returned reference lasts only until the block is dropped, which a later
// call may do, so use it at once as paintEvent does.
const QImage& MapView::BlockImage(int bx, int by) {
    const int key = BlockKey(bx, by);
    // A block is drawn again whenever its tiles are not those it was drawn
    // from, so the view never shows tiles the map no longer has, whatever
    // TilesChanged was told.
    std::vector<uint16_t> tiles = BlockTiles(bx, by);
    auto it = blocks_.find(key);
    if (it != blocks_.end() && it->second.tiles != tiles) {
        DropBlock(key);
        it = blocks_.end();
    }
    if (it != blocks_.end()) {
        // splice moves the list entry itself, so the iterator stored in the block stays valid.
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second.image;
    }
    while (blocks_.size() >= MAX_BLOCKS && !ages_.empty()) DropBlock(ages_.back());
    const int x = bx * PLAYFIELD_W, y = by * PLAYFIELD_H;
    // Blocks at the right and bottom edges are smaller: a map 640 pixels wide has a second block
    // of 128 pixels.
    const int w = std::min(PLAYFIELD_W, MapWidthPx() - x), h = std::min(PLAYFIELD_H, MapHeightPx() - y);
    ages_.push_front(key);
    Block& b = blocks_[key];
    b.image = painter_.Area(*course_, x, y, w, h);
    b.tiles = std::move(tiles);
    b.age = ages_.begin();
    ++blocksDrawn_;
    return b.image;
}

// Only the Select tool works with a floating block or a selection, so changing to another tool
// drops both. onSelect is not called for this.
void MapView::SetTool(MapTool tool) {
    tool_ = tool;
    if (tool != MapTool::Select) {
        DropFloating();
        SetSelection({});
    }
}

void MapView::SetSelection(TileRect r) {
    selection_ = r;
    viewport()->update();
}

// grab is the cell of the block that stays under the pointer: with the pointer on cell (10, 5) and
// grab (2, 1), the block's corner goes to (8, 4). If the pointer is not over the viewport, the
// block appears about its centre. It counts as a stamp; mousePressEvent marks it as lifted
// afterwards where that applies.
void MapView::SetFloating(const TileBlock& block, TilePoint grab) {
    floating_ = block;
    floatGrab_ = grab;
    lifted_ = false;
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    const TilePoint c = viewport()->rect().contains(at) ? CellAt(at) : CellAt(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    floatAt_ = TilePoint{c.column - grab.column, c.row - grab.row};
    viewport()->update();
}

// For a block that changes shape while it floats. The grab cell is pulled into the new size: grab
// (3, 0) of a 4 x 1 block becomes (0, 0) in a 1 x 4 one. The place stays the same until the
// pointer next moves.
void MapView::ReplaceFloating(const TileBlock& block) {
    floating_ = block;
    floatGrab_ = TilePoint{std::min(floatGrab_.column, block.width - 1), std::min(floatGrab_.row, block.height - 1)};
    viewport()->update();
}

void MapView::DropFloating() {
    floating_ = TileBlock{};
    lifted_ = false;
    viewport()->update();
}

void MapView::SetGrid(bool on) {
    grid_ = on;
    viewport()->update();
}

// The range is what the scaled map has beyond the viewport: 8176 pixels at zoom 0.125 are 1022, so
// a viewport 800 wide scrolls from 0 to 222. A map that fits gets the range 0 to 0 and sits at the
// top left. Must run whenever the zoom, the map size or the viewport size changes.
void MapView::UpdateScrollBars() {
    const QSize vs = viewport()->size();
    const int w = static_cast<int>(std::ceil(MapWidthPx() * zoom_));
    const int h = static_cast<int>(std::ceil(MapHeightPx() * zoom_));
    horizontalScrollBar()->setRange(0, std::max(0, w - vs.width()));
    verticalScrollBar()->setRange(0, std::max(0, h - vs.height()));
    horizontalScrollBar()->setPageStep(vs.width());
    verticalScrollBar()->setPageStep(vs.height());
}

// The inverse of ToView. The result is not limited to the map.
QPointF MapView::ToMap(QPointF v) const {
    return QPointF((v.x() + horizontalScrollBar()->value()) / zoom_, (v.y() + verticalScrollBar()->value()) / zoom_);
}

QPointF MapView::ToView(QPointF m) const {
    return QPointF(m.x() * zoom_ - horizontalScrollBar()->value(), m.y() * zoom_ - verticalScrollBar()->value());
}

// floor, not a plain cast, so that positions just left of or above the map give -1: x = -3 is cell
// -1, where a cast would give 0. Callers have to check the range themselves.
TilePoint MapView::CellAt(QPointF v) const {
    QPointF m = ToMap(v);
    return TilePoint{static_cast<int>(std::floor(m.x() / TILE_SIZE)), static_cast<int>(std::floor(m.y() / TILE_SIZE))};
}

QPointF MapView::Centre() const {
    return ToMap(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

// The ranges are brought up to date first, because the scroll bars limit setValue to them. For the
// same reason a point near the map's edge may end up off centre.
void MapView::CentreOn(double x, double y) {
    UpdateScrollBars();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(x * zoom_ - viewport()->width() / 2.0)));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(y * zoom_ - viewport()->height() / 2.0)));
    viewport()->update();
}

void MapView::SetZoom(double zoom) {
    // Read before zoom_ changes, as ToMap depends on it.
    const QPointF centre = Centre();
    zoom_ = std::clamp(zoom, ZOOMS[0], ZOOMS[ZOOM_COUNT - 1]);
    CentreOn(centre.x(), centre.y());
}

void MapView::ZoomToFit() {
    if (!course_ || MapWidthPx() <= 0 || MapHeightPx() <= 0) return;
    // A map too large for the smallest step (511 tiles a side is 8176
    // pixels) gets the zoom that fits it exactly.
    const int vw = std::max(1, viewport()->width()), vh = std::max(1, viewport()->height());
    // The factor just below 1 keeps rounding from making the scaled map a pixel larger than the
    // viewport, which would bring scrolling back. The loop then replaces this value with the
    // largest step that fits, if there is one.
    double zoom = std::min(double(vw) / MapWidthPx(), double(vh) / MapHeightPx()) * (1 - 1e-9);
    for (double z : ZOOMS)
        if (MapWidthPx() * z <= vw && MapHeightPx() * z <= vh) zoom = z;
    // Set directly and not through SetZoom, which would raise a zoom below the smallest step to
    // 0.125.
    zoom_ = std::min(zoom, ZOOMS[ZOOM_COUNT - 1]);
    UpdateScrollBars();
    CentreOn(MapWidthPx() / 2.0, MapHeightPx() / 2.0);
}

// The small margin keeps a zoom that already equals a step from choosing that step again. From a
// fitted zoom between steps this goes to the next one up; at the largest step nothing happens.
void MapView::ZoomIn() {
    for (double z : ZOOMS)
        if (z > zoom_ + 1e-9) {
            SetZoom(z);
            return;
        }
}

void MapView::ZoomOut() {
    for (int i = ZOOM_COUNT - 1; i >= 0; --i)
        if (ZOOMS[i] < zoom_ - 1e-9) {
            SetZoom(ZOOMS[i]);
            return;
        }
}

void MapView::SetDriverLine(std::vector<QPointF> line) {
    driverLine_ = std::move(line);
    viewport()->update();
}

void MapView::SetCarMark(std::optional<QPointF> position) {
    carMark_ = position;
    viewport()->update();
}

void MapView::SetProblemMark(std::optional<TilePoint> tile) {
    problemMark_ = tile;
    viewport()->update();
}

// The scroll ranges depend on the viewport size.
void MapView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void MapView::paintEvent(QPaintEvent*) {
    // The view is put together in a picture of its own, pixel by pixel
    // where pictures are scaled or colours blended (Qt's painter would hand
    // such work to threads of its own), with the painter only for opaque
    // lines, shapes and text; the picture then goes to the screen unscaled.
    const QSize size = viewport()->size();
    // The frame is made anew only when the viewport changes size; otherwise the same memory is
    // filled again.
    if (frame_.size() != size) frame_ = QImage(size, QImage::Format_RGB32);
    frame_.fill(QColor(40, 40, 48));
    if (course_ && course_->tiles) {
        const QPointF topLeft = ToMap(QPointF(0, 0));
        const QPointF bottomRight = ToMap(QPointF(size.width(), size.height()));
        const int bx0 = std::max(0, static_cast<int>(topLeft.x()) / PLAYFIELD_W);
        const int by0 = std::max(0, static_cast<int>(topLeft.y()) / PLAYFIELD_H);
        // The - 1 keeps a map that ends on a block boundary from getting an extra block: 1024
        // pixels give last block 1, not 2. Only blocks in view are fetched, so scrolling draws new
        // ones as they appear.
        const int bx1 = std::min((MapWidthPx() - 1) / PLAYFIELD_W, static_cast<int>(bottomRight.x()) / PLAYFIELD_W);
        const int by1 = std::min((MapHeightPx() - 1) / PLAYFIELD_H, static_cast<int>(bottomRight.y()) / PLAYFIELD_H);
        for (int by = by0; by <= by1; ++by)
            for (int bx = bx0; bx <= bx1; ++bx) {
                const QImage& image = BlockImage(bx, by);
                const QPointF at = ToView(QPointF(bx * PLAYFIELD_W, by * PLAYFIELD_H));
                DrawScaled(frame_, image, QRectF(at, QSizeF(image.width() * zoom_, image.height() * zoom_)));
            }
        // The overlays read course_ without a check, so they are drawn only inside this condition.
        DrawOverlays();
    }
    QPainter p(viewport());
    p.drawImage(QPointF(0, 0), frame_);
}

// The gate's sides are tile lines and may be stored in either order, so they are sorted before
// use. The fill is written straight into frame_ before a painter is opened on it.
void MapView::DrawGate(int index, const QColor& colour, const QString& label) {
    const Gate& g = course_->gates[index];
    const QPointF a = ToView(QPointF(std::min(g.left, g.right) * TILE_SIZE, std::min(g.top, g.bottom) * TILE_SIZE));
    const QPointF b = ToView(QPointF(std::max(g.left, g.right) * TILE_SIZE, std::max(g.top, g.bottom) * TILE_SIZE));
    QRectF r(a, b);
    BlendRect(frame_, r.adjusted(0, 0, 1, 1), colour.rgb(), 60);
    QPainter p(&frame_);
    p.setPen(QPen(colour, 2));
    p.drawRect(r);
    p.drawText(r.topLeft() + QPointF(3, -4), label);
    // The required sense of motion: an arrow from the gate's centre.
    const double dx = g.dirX > 0 ? 1 : (g.dirX < 0 ? -1 : 0);
    const double dy = g.dirY > 0 ? 1 : (g.dirY < 0 ? -1 : 0);
    const QPointF c = r.center();
    // A gate without a direction gets a circle. Returning here also keeps the division by n below
    // from being one by zero.
    if (dx == 0 && dy == 0) {
        p.drawEllipse(c, 5, 5);
        return;
    }
    // The arrow grows with the zoom but stays readable when zoomed out: 40 pixels at zoom 1, 28 at
    // 0.5. The direction is scaled to length 1, so a diagonal arrow is as long as a straight one.
    const double len = std::max(28.0, 2.5 * TILE_SIZE * zoom_);
    const double n = std::hypot(dx, dy);
    const QPointF u(dx / n, dy / n);
    const QPointF tip = c + u * len;
    p.setPen(QPen(colour, 3));
    p.drawLine(c, tip);
    const QPointF side(-u.y(), u.x());
    QPainterPath head;
    // The head reaches 6 pixels past the tip and 8 back from it, and is 16 wide at its base.
    head.moveTo(tip + u * 6);
    head.lineTo(tip - u * 8 + side * 8);
    head.lineTo(tip - u * 8 - side * 8);
    head.closeSubpath();
    p.fillPath(head, colour);
}

// The start gate is always gate 0. The check gate counts only with an index from 1 to MAX_GATES -
// 1; -1 means there is none yet. Any tool other than StartGate gets the check gate, so callers ask
// only while a gate tool is in use.
int MapView::GateIndex() const {
    if (tool_ == MapTool::StartGate) return 0;
    return course_ && course_->checkGate > 0 && course_->checkGate < MAX_GATES ? course_->checkGate : -1;
}

// The gate as it would be if the button were let go now. DrawOverlays shows it and Commit reports
// it, so the preview and the result agree. It starts as a copy of the tool's gate and changes only
// the four sides.
Gate MapView::DraggedGate() const {
    const int w = course_->width, h = course_->height;
    const int index = GateIndex();
    Gate g = index >= 0 ? course_->gates[index] : Gate{};
    auto clampTile = [](TilePoint c, int cw, int ch) {
        return TilePoint{std::clamp(c.column, 0, cw - 1), std::clamp(c.row, 0, ch - 1)};
    };
    if (gateDrag_ == GateDrag::New) {
        const TilePoint a = clampTile(anchor_, w, h), b = clampTile(current_, w, h);
        // right and bottom are one past the last tile: a drag from (5, 3) to (2, 3) gives left 2,
        // right 6, top 3, bottom 4.
        g.left = int16_t(std::min(a.column, b.column));
        g.top = int16_t(std::min(a.row, b.row));
        g.right = int16_t(std::max(a.column, b.column) + 1);
        g.bottom = int16_t(std::max(a.row, b.row) + 1);
        return g;
    }
    int left = std::min(g.left, g.right), right = std::max(g.left, g.right);
    int top = std::min(g.top, g.bottom), bottom = std::max(g.top, g.bottom);
    // The shift is limited so that the gate keeps its size at the map's edge: with left 2 and
    // right 5 on a map 40 wide it can go from -2 to 35.
    if (gateDrag_ == GateDrag::Move) {
        // Moved by whole tiles, kept on the map.
        const int dc = std::clamp(current_.column - anchor_.column, -left, w - right);
        const int dr = std::clamp(current_.row - anchor_.row, -top, h - bottom);
        left += dc, right += dc, top += dr, bottom += dr;
    } else {
        // An edge goes to the tile line nearest the pointer; the gate keeps
        // at least one tile each way.
        const int x = std::clamp(static_cast<int>(std::lround(pointerMap_.x() / TILE_SIZE)), 0, w);
        const int y = std::clamp(static_cast<int>(std::lround(pointerMap_.y() / TILE_SIZE)), 0, h);
        // The bits are set in mousePressEvent: 1 left, 2 top, 4 right, 8 bottom. A corner has two
        // of them and moves both sides. A side dragged past the opposite one stops one tile short
        // of it.
        if (gateEdges_ & 1) left = std::min(x, right - 1);
        if (gateEdges_ & 4) right = std::max(x, left + 1);
        if (gateEdges_ & 2) top = std::min(y, bottom - 1);
        if (gateEdges_ & 8) bottom = std::max(y, top + 1);
    }
    g.left = int16_t(left), g.right = int16_t(right), g.top = int16_t(top), g.bottom = int16_t(bottom);
    return g;
}

// Draws from the bottom up: grid, driver line, gates, cars and marks, floating block or selection,
// and last the drag under way. BlendRect and DrawScaled write into frame_ directly, so the painter
// p is ended before each such call and begun again after it. A new begin resets the pen, which is
// why it is set again each time.
void MapView::DrawOverlays() {
    const double cell = TILE_SIZE * zoom_;
    const int w = frame_.width(), h = frame_.height();
    // Cells under 6 pixels would be mostly grid: at zoom 0.25 a cell is 4 pixels and the grid is
    // left out, at 0.5 it is 8 and the grid shows.
    if (grid_ && cell >= 6) {
        const QRgb white = qRgb(255, 255, 255);
        const QPointF o = ToView(QPointF(0, 0));
        const double right = std::min<double>(w, o.x() + MapWidthPx() * zoom_);
        const double bottom = std::min<double>(h, o.y() + MapHeightPx() * zoom_);
        const double top = std::max(0.0, o.y()), left = std::max(0.0, o.x());
        // Starts at the last line at or before the view's edge, so the loops skip what is scrolled
        // away: with o.x() = -100 and cells of 16 pixels the first column is 6, at -4, which
        // BlendRect clips.
        const int c0 = std::max(0, static_cast<int>(-o.x() / cell));
        const int r0 = std::max(0, static_cast<int>(-o.y() / cell));
        for (int c = c0; o.x() + c * cell <= right; ++c) {
            const double x = std::floor(o.x() + c * cell);
            BlendRect(frame_, QRectF(x, top, 1, bottom - top), white, 50);
        }
        for (int r = r0; o.y() + r * cell <= bottom; ++r) {
            const double y = std::floor(o.y() + r * cell);
            BlendRect(frame_, QRectF(left, y, right - left, 1), white, 50);
        }
    }
    if (driverLine_.size() > 1) {
        QPainterPath path;
        path.moveTo(ToView(driverLine_[0]));
        for (size_t i = 1; i < driverLine_.size(); ++i) path.lineTo(ToView(driverLine_[i]));
        // The line is a lap, so its last point is joined to the first.
        path.closeSubpath();
        QPainter p(&frame_);
        p.setPen(QPen(QColor(0, 200, 255), std::max(1.5, 2 * zoom_)));
        p.drawPath(path);
    }
    DrawGate(0, QColor(60, 255, 90), tr("START GATE"));
    if (course_->checkGate > 0 && course_->checkGate < MAX_GATES)
        DrawGate(course_->checkGate, QColor(255, 210, 40), tr("CHECK GATE"));

    // The start: the car as the race shows it before GO (its box's top-left
    // at the start tile's centre, the sprite 8 pixels up and left of it).
    const QImage car = painter_.Car(0);
    const QPointF start(course_->startColumn * TILE_SIZE, course_->startRow * TILE_SIZE);
    const QSizeF carSize(2 * TILE_SIZE * zoom_, 2 * TILE_SIZE * zoom_);
    DrawScaled(frame_, car, QRectF(ToView(start), carSize));
    std::optional<QPointF> mark;
    if (carMark_) {
        mark = ToView(*carMark_ - QPointF(8, 8));
        DrawScaled(frame_, car, QRectF(*mark, carSize));
    }
    QPainter p(&frame_);
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.drawRect(QRectF(ToView(start), QSizeF(cell, cell)));
    if (mark) {
        p.setPen(QPen(QColor(255, 80, 80), 2, Qt::DashLine));
        p.drawRect(QRectF(*mark, carSize));
    }
    if (problemMark_) {
        const QRectF tile(ToView(QPointF(problemMark_->column * TILE_SIZE, problemMark_->row * TILE_SIZE)), QSizeF(cell, cell));
        p.setPen(QPen(QColor(255, 40, 200), 3));
        p.drawRect(tile);
        const double ring = std::max(cell, 14.0);
        p.setPen(QPen(QColor(255, 40, 200), 2));
        p.drawEllipse(tile.center(), ring, ring);
    }
    // The floating stamp, its tiles as the sheet has them, and the selection.
    if (!floating_.Empty()) {
        p.end();
        for (int y = 0; y < floating_.height; ++y)
            for (int x = 0; x < floating_.width; ++x) {
                const QPointF at = ToView(QPointF((floatAt_.column + x) * TILE_SIZE, (floatAt_.row + y) * TILE_SIZE));
                // Cells wholly outside the view are skipped before their tile is fetched.
                if (at.x() > w || at.y() > h || at.x() + cell < 0 || at.y() + cell < 0) continue;
                DrawScaled(frame_, painter_.Tile(floating_.At(x, y)), QRectF(at, QSizeF(cell, cell)));
            }
        p.begin(&frame_);
        p.setPen(QPen(QColor(80, 200, 255), 2, Qt::DashLine));
        p.drawRect(QRectF(ToView(QPointF(floatAt_.column * TILE_SIZE, floatAt_.row * TILE_SIZE)),
                          QSizeF(floating_.width * cell, floating_.height * cell)));
    }
    // The selection is hidden while a block floats. c1 and r1 are the last tiles inside, hence the
    // + 1 to reach their far edges.
    if (!selection_.Empty() && floating_.Empty()) {
        const QRectF area(ToView(QPointF(selection_.c0 * TILE_SIZE, selection_.r0 * TILE_SIZE)),
                          ToView(QPointF((selection_.c1 + 1) * TILE_SIZE, (selection_.r1 + 1) * TILE_SIZE)));
        p.end();
        BlendRect(frame_, area, qRgb(80, 200, 255), 50);
        p.begin(&frame_);
        p.setPen(QPen(QColor(80, 200, 255), 2, Qt::DashLine));
        p.drawRect(area);
    }
    // The rectangle, line or gate under way.
    const bool gateTool = tool_ == MapTool::StartGate || tool_ == MapTool::CheckGate;
    if (dragging_ && gateTool) {
        const Gate g = DraggedGate();
        p.setPen(QPen(QColor(255, 255, 255), 2, Qt::DashLine));
        p.drawRect(QRectF(ToView(QPointF(g.left * TILE_SIZE, g.top * TILE_SIZE)), ToView(QPointF(g.right * TILE_SIZE, g.bottom * TILE_SIZE))));
    } else if (dragging_ && tool_ == MapTool::Select && floating_.Empty()) {
        const int l = std::min(anchor_.column, current_.column), t = std::min(anchor_.row, current_.row);
        const int r = std::max(anchor_.column, current_.column), b = std::max(anchor_.row, current_.row);
        p.setPen(QPen(QColor(80, 200, 255), 2, Qt::DashLine));
        p.drawRect(QRectF(ToView(QPointF(l * TILE_SIZE, t * TILE_SIZE)), ToView(QPointF((r + 1) * TILE_SIZE, (b + 1) * TILE_SIZE))));
    } else if (dragging_ && tool_ != MapTool::Pencil && tool_ != MapTool::Select) {
        // Fill and Start never begin a drag, and the pencil's tiles are reported as it moves, so
        // neither needs a preview here.
        const int l = std::min(anchor_.column, current_.column), t = std::min(anchor_.row, current_.row);
        const int r = std::max(anchor_.column, current_.column), b = std::max(anchor_.row, current_.row);
        const QRectF area(ToView(QPointF(l * TILE_SIZE, t * TILE_SIZE)), ToView(QPointF((r + 1) * TILE_SIZE, (b + 1) * TILE_SIZE)));
        p.setPen(QPen(QColor(255, 255, 255), 2, Qt::DashLine));
        if (tool_ == MapTool::Line) {
            const QPointF half(TILE_SIZE / 2.0, TILE_SIZE / 2.0);
            p.drawLine(ToView(QPointF(anchor_.column * TILE_SIZE, anchor_.row * TILE_SIZE) + half),
                       ToView(QPointF(current_.column * TILE_SIZE, current_.row * TILE_SIZE) + half));
        } else {
            if (tool_ == MapTool::Rectangle) {
                p.end();
                BlendRect(frame_, area, qRgb(255, 255, 255), 60);
                p.begin(&frame_);
                p.setPen(QPen(QColor(255, 255, 255), 2, Qt::DashLine));
            }
            p.drawRect(area);
        }
    }
}

void MapView::wheelEvent(QWheelEvent* event) {
    // Only the sign counts: each event moves one zoom step, however large its delta. A wheel
    // movement without a vertical part is left to the scroll area.
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Zoom about the point under the pointer.
    const QPointF pos = event->position();
    // Must be read before the zoom changes. The scroll values below then solve ToView for the
    // scroll position: map x 400 under pointer x 100 at zoom 2 needs 400 * 2 - 100 = 700. At the
    // map's edge the scroll bars limit this, and the point shifts.
    const QPointF under = ToMap(pos);
    if (steps > 0) {
        ZoomIn();
    } else {
        ZoomOut();
    }
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(under.x() * zoom_ - pos.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(under.y() * zoom_ - pos.y())));
    viewport()->update();
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomIn();
        return;
    case Qt::Key_Minus:
        ZoomOut();
        return;
    case Qt::Key_Escape:
        if (dragging_) return;  // a selection being moved goes down where it is let go
        // One press undoes one thing: first the floating block, and only with none floating the
        // selection.
        if (Floating()) {
            DropFloating();
        } else if (!selection_.Empty()) {
            SetSelection({});
            if (onSelect) onSelect({});
        }
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// The order of the checks matters: panning and picking work with any tool, a floating stamp takes
// the left button before the tool does, and only then must the cell lie on the map.
void MapView::mousePressEvent(QMouseEvent* event) {
    if (!course_ || !course_->tiles) return;
    const TilePoint c = CellAt(event->position());
    const bool inside = c.column >= 0 && c.row >= 0 && c.column < course_->width && c.row < course_->height;
    if (event->button() == Qt::MiddleButton) {
        panning_ = true;
        panFrom_ = event->position().toPoint();
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (inside && onPick) onPick(course_->TileAt(c.column, c.row));
        return;
    }
    // This comes before the test for inside, so a stamp that hangs over the map's edge can be
    // placed with the pointer off the map. The stamp keeps floating and can be placed again.
    if (event->button() == Qt::LeftButton && !floating_.Empty()) {
        // A stamp goes down where it floats; a lifted selection when let go.
        if (!lifted_ && onPlace) onPlace(floating_, floatAt_, false);
        if (!lifted_) return;
    }
    if (event->button() != Qt::LeftButton || !inside) return;
    if (tool_ == MapTool::Select && floating_.Empty() && selection_.Contains(c) && onLift) {
        const TilePoint grab{c.column - selection_.c0, c.row - selection_.r0};
        const TileRect from = selection_;
        onLift(from, grab);  // the editor floats the lifted tiles
        // Set after onLift, because SetFloating clears it. If the callback floated nothing, no
        // drag begins.
        lifted_ = !floating_.Empty();
        // Puts the block back exactly over the tiles it came from, so it does not jump before the
        // pointer moves.
        floatAt_ = TilePoint{from.c0, from.r0};
        dragging_ = lifted_;
        anchor_ = current_ = c;
        viewport()->update();
        return;
    }
    // Fill and Start act on the press itself and return before dragging_ is set, so their release
    // does nothing.
    switch (tool_) {
    case MapTool::Fill:
        if (onFill) onFill(c);
        return;
    case MapTool::Start:
        if (onStart) onStart(c.column, c.row);
        return;
    default:
        break;
    }
    dragging_ = true;
    anchor_ = current_ = c;
    pointerMap_ = ToMap(event->position());
    if (tool_ == MapTool::StartGate || tool_ == MapTool::CheckGate) {
        // On an edge of the tool's gate, inside it, or elsewhere.
        gateDrag_ = GateDrag::New;
        gateEdges_ = 0;
        if (const int index = GateIndex(); index >= 0) {
            const Gate& g = course_->gates[index];
            const double l = std::min(g.left, g.right) * TILE_SIZE, r = std::max(g.left, g.right) * TILE_SIZE;
            const double t = std::min(g.top, g.bottom) * TILE_SIZE, b = std::max(g.top, g.bottom) * TILE_SIZE;
            // About 5 screen pixels, measured in map pixels, but at least 2 and at most a third of
            // the gate's shorter side, so that the middle stays free for moving. A gate 32 x 96
            // gets 5 at zoom 1, and 10.7 instead of 20 at zoom 0.25. The inner max keeps the upper
            // limit from falling below the lower one, which clamp requires.
            const double tol = std::clamp(5 / zoom_, 2.0, std::max(2.0, std::min(r - l, b - t) / 3));
            const double x = pointerMap_.x(), y = pointerMap_.y();
            const bool near = x >= l - tol && x <= r + tol && y >= t - tol && y <= b + tol;
            if (near) {
                gateEdges_ = (std::abs(x - l) <= tol ? 1 : 0) | (std::abs(y - t) <= tol ? 2 : 0) |
                             (std::abs(x - r) <= tol ? 4 : 0) | (std::abs(y - b) <= tol ? 8 : 0);
                // An edge wins over the inside, as the two overlap within the tolerance.
                if (gateEdges_ != 0) gateDrag_ = GateDrag::Edges;
                else if (x > l && x < r && y > t && y < b) gateDrag_ = GateDrag::Move;
            }
        }
    }
    if (tool_ == MapTool::Pencil) {
        // A stroke is reported as begin, one or more lists of cells, and end; the end comes from
        // Commit at the release.
        if (onStrokeBegin) onStrokeBegin();
        if (onStroke) onStroke({c});
    }
    viewport()->update();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    // While panning, moves only scroll: the map follows the pointer, and neither onHover nor a
    // drag sees them.
    if (panning_) {
        const QPoint now = event->position().toPoint();
        const QPoint d = now - panFrom_;
        panFrom_ = now;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        return;
    }
    if (!course_) return;
    const TilePoint c = CellAt(event->position());
    if (onHover) onHover(c.column, c.row);
    if (!floating_.Empty()) {
        // Keeps the grabbed cell under the pointer, for stamps and lifted selections alike, with
        // or without a button held.
        const TilePoint at{c.column - floatGrab_.column, c.row - floatGrab_.row};
        if (!(at == floatAt_)) {
            floatAt_ = at;
            viewport()->update();
        }
    }
    if (!dragging_) return;
    pointerMap_ = ToMap(event->position());
    if (tool_ == MapTool::Pencil && !(c == current_) && onStroke) {
        // The whole way from the last cell, so a fast stroke leaves no gaps.
        std::vector<TilePoint> way;
        // One step per cell along the longer axis: from (2, 2) to (6, 4) the cells are (3, 2), (4,
        // 3), (5, 3) and (6, 4). The loop starts at 1 because the first cell was already reported.
        const int steps = std::max(std::abs(c.column - current_.column), std::abs(c.row - current_.row));
        for (int i = 1; i <= steps; ++i) {
            way.push_back(TilePoint{current_.column + (c.column - current_.column) * i / steps,
                                    current_.row + (c.row - current_.row) * i / steps});
        }
        onStroke(way);
    }
    // Updated only after the stroke above, which needs the former cell as its start.
    current_ = c;
    viewport()->update();
}

// Turns the finished drag into one callback according to the tool. anchor_ lies on the map, as
// mousePressEvent checks it, but current_ may not: Rectangle and Line pass it on as it is, while a
// selection or gate is limited to the map.
void MapView::Commit() {
    if (!course_) return;
    const int w = course_->width, h = course_->height;
    auto clamp = [&](TilePoint c) { return TilePoint{std::clamp(c.column, 0, w - 1), std::clamp(c.row, 0, h - 1)}; };
    switch (tool_) {
    case MapTool::Pencil:
        if (onStrokeEnd) onStrokeEnd();
        return;
    case MapTool::Rectangle:
        if (onRectangle) onRectangle(anchor_, current_);
        return;
    case MapTool::Line:
        if (onLine) onLine(anchor_, current_);
        return;
    case MapTool::Select: {
        if (lifted_) {
            // The moved selection goes down where it was let go.
            const TileBlock block = floating_;
            const TilePoint at = floatAt_;
            // The view lets go of the block before it calls onPlace, working from copies, so the
            // callback finds nothing floating and may float a new block. The last argument is true
            // for moved tiles and false for a stamp.
            floating_ = TileBlock{};
            lifted_ = false;
            if (onPlace) onPlace(block, at, true);
            return;
        }
        // Both corners belong to the selection, so a click without movement selects one tile.
        const TilePoint a = clamp(anchor_), b = clamp(current_);
        selection_ = TileRect{std::min(a.column, b.column), std::min(a.row, b.row), std::max(a.column, b.column),
                              std::max(a.row, b.row)};
        if (onSelect) onSelect(selection_);
        return;
    }
    case MapTool::StartGate:
    case MapTool::CheckGate: {
        // A new gate needs a drag over two tiles at least: a click (or a
        // drag within one tile) beside the gate is no new one-tile gate.
        if (gateDrag_ == GateDrag::New && clamp(anchor_) == clamp(current_)) return;
        // A gate spans left * 16 to right * 16 pixels: right and bottom are
        // the edges after the last tile dragged over, so the gate covers
        // every tile of the drag (a car crosses it in any frame).
        const Gate g = DraggedGate();
        if (onGate) onGate(tool_ == MapTool::CheckGate, g.left, g.top, g.right, g.bottom);
        return;
    }
    default:
        return;
    }
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        panning_ = false;
        return;
    }
    if (event->button() != Qt::LeftButton || !dragging_) return;
    // Cleared before Commit, so its callbacks find the drag already over and the repaint shows no
    // preview. A release without a drag, as after placing a stamp, is ignored above.
    dragging_ = false;
    Commit();
    viewport()->update();
}
