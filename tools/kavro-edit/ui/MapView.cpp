/*
 * Shows a course as a scrolled and scaled mosaic of playfield-sized blocks and turns mouse input
 * into calls to the editor's callbacks; the course itself is only read here. Painting works out
 * which blocks the viewport touches, takes them from a cache or has the painter draw them, and
 * lays the overlays on top. Zoom and the scroll bar values together define the view, and ToMap and
 * ToView convert between its pixels and map pixels. A left drag keeps its first and latest cell
 * from press to release, where Commit hands over the result. After a tile edit the touched blocks
 * must be dropped, or the old picture stays.
 */
#include "MapView.h"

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

constexpr int TILE = 16;
// Must stay in ascending order: the zoom steps, the fit search and the clamp in SetZoom rely on
// it.
constexpr double ZOOMS[] = {0.125, 0.25, 0.5, 1, 2, 3, 4, 6, 8};
constexpr int ZOOM_COUNT = sizeof ZOOMS / sizeof ZOOMS[0];
// Blocks kept drawn: about 60 MB of pictures.
constexpr size_t MAX_BLOCKS = 128;

// Unique as long as a map is less than 1024 blocks wide: block (3, 2) has key 2051.
int BlockKey(int bx, int by) { return by * 1024 + bx; }

}  // namespace

MapView::MapView(MapPainter& painter, QWidget* parent) : QAbstractScrollArea(parent), painter_(painter) {
    // Without tracking, moves arrive only while a button is held, and onHover would stay silent in
    // between.
    viewport()->setMouseTracking(true);
    // Qt then leaves the background alone, so paintEvent has to fill the whole viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(TILE);
    verticalScrollBar()->setSingleStep(TILE);
}

int MapView::MapWidthPx() const { return course_ ? course_->width * TILE : 0; }
int MapView::MapHeightPx() const { return course_ ? course_->height * TILE : 0; }

void MapView::SetCourse(const Course* course) {
    course_ = course;
    // A drag begun on the old course must not be committed to the new one on release.
    dragging_ = false;
    CourseChanged();
}

void MapView::SwapCourse(const Course* course) {
    // Neither the cache nor the scroll ranges are touched, which is why the new course must have
    // the same size.
    course_ = course;
    viewport()->update();
}

void MapView::CourseChanged() {
    // Both containers are emptied together: each block holds an iterator into ages_, and each key
    // in ages_ belongs to one block.
    blocks_.clear();
    ages_.clear();
    UpdateScrollBars();
    viewport()->update();
}

void MapView::DropBlock(int key) {
    auto it = blocks_.find(key);
    if (it == blocks_.end()) return;
    // The age entry goes first, as its iterator is stored in the block erased next.
    ages_.erase(it->second.age);
    blocks_.erase(it);
}

void MapView::TilesChanged(int c0, int r0, int c1, int r1) {
    if (c0 > c1) std::swap(c0, c1);
    if (r0 > r1) std::swap(r0, r1);
    // Tile edges are turned into pixels, then into blocks, with the last pixel of the last tile
    // included. Columns 30 to 33 cover pixels 480 to 543 and so drop block columns 0 and 1.
    for (int by = (r0 * TILE) / PLAYFIELD_H; by <= (r1 * TILE + TILE - 1) / PLAYFIELD_H; ++by)
        for (int bx = (c0 * TILE) / PLAYFIELD_W; bx <= (c1 * TILE + TILE - 1) / PLAYFIELD_W; ++bx)
            DropBlock(BlockKey(bx, by));
    viewport()->update();
}

// Returns the cached picture of a block, or draws it after evicting the least recently used ones
// until there is room. The reference holds only until that block is dropped, which a later call
// may do.
const QImage& MapView::BlockImage(int bx, int by) {
    const int key = BlockKey(bx, by);
    auto it = blocks_.find(key);
    if (it != blocks_.end()) {
        // Splicing moves the entry to the front without invalidating the iterator kept in the
        // block.
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second.image;
    }
    while (blocks_.size() >= MAX_BLOCKS && !ages_.empty()) DropBlock(ages_.back());
    const int x = bx * PLAYFIELD_W, y = by * PLAYFIELD_H;
    // Blocks at the right and bottom edge are cut to the map: at 62 tiles (992 pixels) wide, block
    // column 1 is 480 pixels wide.
    const int w = std::min(PLAYFIELD_W, MapWidthPx() - x), h = std::min(PLAYFIELD_H, MapHeightPx() - y);
    ages_.push_front(key);
    Block& b = blocks_[key];
    b.image = painter_.Area(*course_, x, y, w, h);
    b.age = ages_.begin();
    ++blocksDrawn_;
    return b.image;
}

void MapView::SetGrid(bool on) {
    grid_ = on;
    viewport()->update();
}

void MapView::UpdateScrollBars() {
    const QSize vs = viewport()->size();
    const int w = static_cast<int>(std::ceil(MapWidthPx() * zoom_));
    const int h = static_cast<int>(std::ceil(MapHeightPx() * zoom_));
    // The range is what does not fit: a 1024 pixel map at zoom 2 in an 800 pixel viewport scrolls
    // from 0 to 1248. A map that fits gets 0 and sits at the top left.
    horizontalScrollBar()->setRange(0, std::max(0, w - vs.width()));
    verticalScrollBar()->setRange(0, std::max(0, h - vs.height()));
    horizontalScrollBar()->setPageStep(vs.width());
    verticalScrollBar()->setPageStep(vs.height());
}

QPointF MapView::ToMap(QPointF v) const {
    // With the bar at 300 and zoom 2, view x 100 is map x (100 + 300) / 2 = 200. ToView is the
    // exact inverse.
    return QPointF((v.x() + horizontalScrollBar()->value()) / zoom_, (v.y() + verticalScrollBar()->value()) / zoom_);
}

QPointF MapView::ToView(QPointF m) const {
    return QPointF(m.x() * zoom_ - horizontalScrollBar()->value(), m.y() * zoom_ - verticalScrollBar()->value());
}

TilePoint MapView::CellAt(QPointF v) const {
    QPointF m = ToMap(v);
    // Floor, not a plain cast: a point just left of the map must give column -1, while a cast
    // would round it to 0 and make it look inside.
    return TilePoint{static_cast<int>(std::floor(m.x() / TILE)), static_cast<int>(std::floor(m.y() / TILE))};
}

QPointF MapView::Centre() const {
    return ToMap(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void MapView::CentreOn(double x, double y) {
    // The ranges must match the current zoom first, since setValue clamps to them.
    UpdateScrollBars();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(x * zoom_ - viewport()->width() / 2.0)));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(y * zoom_ - viewport()->height() / 2.0)));
    viewport()->update();
}

void MapView::SetZoom(double zoom) {
    // Read before zoom_ changes, because ToMap divides by it.
    const QPointF centre = Centre();
    zoom_ = std::clamp(zoom, ZOOMS[0], ZOOMS[ZOOM_COUNT - 1]);
    CentreOn(centre.x(), centre.y());
}

void MapView::ZoomToFit() {
    if (!course_) return;
    // The steps ascend, so the last one that fits wins; if none fits, the smallest is kept. A map
    // 2048 pixels wide in an 800 pixel viewport gets 0.25 (512 pixels) if its height fits too.
    double zoom = ZOOMS[0];
    for (double z : ZOOMS)
        if (MapWidthPx() * z <= viewport()->width() && MapHeightPx() * z <= viewport()->height()) zoom = z;
    zoom_ = zoom;
    CentreOn(MapWidthPx() / 2.0, MapHeightPx() / 2.0);
}

void MapView::ZoomIn() {
    // Takes the next step above the current zoom, which may lie between steps: 1.5 goes to 2. The
    // small margin keeps a zoom equal to a step from matching itself.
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

void MapView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void MapView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(40, 40, 48));
    if (!course_ || !course_->tiles) return;
    // Scaled pixels stay sharp instead of being blended.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPointF topLeft = ToMap(QPointF(0, 0));
    const QPointF bottomRight = ToMap(QPointF(viewport()->width(), viewport()->height()));
    const int bx0 = std::max(0, static_cast<int>(topLeft.x()) / PLAYFIELD_W);
    const int by0 = std::max(0, static_cast<int>(topLeft.y()) / PLAYFIELD_H);
    // The minus one keeps a map that ends on a block border from gaining an empty block: 1024
    // pixels give last column 1, not 2.
    const int bx1 = std::min((MapWidthPx() - 1) / PLAYFIELD_W, static_cast<int>(bottomRight.x()) / PLAYFIELD_W);
    const int by1 = std::min((MapHeightPx() - 1) / PLAYFIELD_H, static_cast<int>(bottomRight.y()) / PLAYFIELD_H);
    for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx) {
            // The reference is used up before the next call, which may evict this block.
            const QImage& image = BlockImage(bx, by);
            const QPointF at = ToView(QPointF(bx * PLAYFIELD_W, by * PLAYFIELD_H));
            p.drawImage(QRectF(at, QSizeF(image.width() * zoom_, image.height() * zoom_)), image);
        }

    DrawOverlays(p);
}

void MapView::DrawGate(QPainter& p, int index, const QColor& colour, const char* label) {
    const Gate& g = course_->gates[index];
    // Gate edges are in tiles and may be stored in either order, so they are sorted before the
    // rectangle is built.
    const QPointF a = ToView(QPointF(std::min(g.left, g.right) * TILE, std::min(g.top, g.bottom) * TILE));
    const QPointF b = ToView(QPointF(std::max(g.left, g.right) * TILE, std::max(g.top, g.bottom) * TILE));
    QRectF r(a, b);
    QColor fill = colour;
    fill.setAlpha(60);
    // One pixel wider and higher, so a gate with no width or height still shows a fill.
    p.fillRect(r.adjusted(0, 0, 1, 1), fill);
    p.setPen(QPen(colour, 2));
    p.drawRect(r);
    p.drawText(r.topLeft() + QPointF(3, -4), QString::fromLatin1(label));
    // The required sense of motion: an arrow from the gate's centre.
    const double dx = g.dirX > 0 ? 1 : (g.dirX < 0 ? -1 : 0);
    const double dy = g.dirY > 0 ? 1 : (g.dirY < 0 ? -1 : 0);
    const QPointF c = r.center();
    // No direction is set, so a circle stands in for the arrow; this also avoids dividing by a
    // zero length below.
    if (dx == 0 && dy == 0) {
        p.drawEllipse(c, 5, 5);
        return;
    }
    // Two and a half tiles long, but at least 28 view pixels: 40 at zoom 1, and 28 instead of 20
    // at zoom 0.5.
    const double len = std::max(28.0, 2.5 * TILE * zoom_);
    const double n = std::hypot(dx, dy);
    const QPointF u(dx / n, dy / n);
    const QPointF tip = c + u * len;
    p.setPen(QPen(colour, 3));
    p.drawLine(c, tip);
    const QPointF side(-u.y(), u.x());
    QPainterPath head;
    head.moveTo(tip + u * 6);
    head.lineTo(tip - u * 8 + side * 8);
    head.lineTo(tip - u * 8 - side * 8);
    head.closeSubpath();
    p.fillPath(head, colour);
}

void MapView::DrawOverlays(QPainter& p) {
    const double cell = TILE * zoom_;
    // Lines closer than 6 view pixels would cover the picture: zoom 0.5 (8 pixels) has a grid,
    // 0.25 (4 pixels) has none.
    if (grid_ && cell >= 6) {
        p.setPen(QPen(QColor(255, 255, 255, 50), 1));
        const QPointF o = ToView(QPointF(0, 0));
        const double right = std::min<double>(viewport()->width(), o.x() + MapWidthPx() * zoom_);
        const double bottom = std::min<double>(viewport()->height(), o.y() + MapHeightPx() * zoom_);
        const int c0 = std::max(0, static_cast<int>(-o.x() / cell));
        const int r0 = std::max(0, static_cast<int>(-o.y() / cell));
        for (int c = c0; o.x() + c * cell <= right; ++c) {
            const double x = o.x() + c * cell;
            p.drawLine(QPointF(x, std::max(0.0, o.y())), QPointF(x, bottom));
        }
        for (int r = r0; o.y() + r * cell <= bottom; ++r) {
            const double y = o.y() + r * cell;
            p.drawLine(QPointF(std::max(0.0, o.x()), y), QPointF(right, y));
        }
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    if (driverLine_.size() > 1) {
        QPainterPath path;
        path.moveTo(ToView(driverLine_[0]));
        for (size_t i = 1; i < driverLine_.size(); ++i) path.lineTo(ToView(driverLine_[i]));
        // The line is a closed lap: the last point is joined to the first.
        path.closeSubpath();
        p.setPen(QPen(QColor(0, 200, 255, 220), std::max(1.5, 2 * zoom_)));
        p.drawPath(path);
    }
    DrawGate(p, 0, QColor(60, 255, 90), "START GATE");
    // Gate 0 is the start gate drawn above, so a checkGate of 0 adds no second one.
    if (course_->checkGate > 0 && course_->checkGate < MAX_GATES)
        DrawGate(p, course_->checkGate, QColor(255, 210, 40), "CHECK GATE");

    // The start: the car as the race shows it before GO (its box's top-left
    // at the start tile's centre, the sprite 8 pixels up and left of it).
    const QImage car = painter_.Car(0);
    // Half a tile in and 8 pixels back cancel out, so the sprite begins at the tile's own corner.
    const QPointF start(course_->startColumn * TILE, course_->startRow * TILE);
    p.drawImage(QRectF(ToView(start), QSizeF(2 * TILE * zoom_, 2 * TILE * zoom_)), car);
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.drawRect(QRectF(ToView(start), QSizeF(cell, cell)));
    if (carMark_) {
        // The mark is the box's top-left, so the sprite needs the same shift of 8 pixels as at the
        // start.
        const QPointF at = ToView(*carMark_ - QPointF(8, 8));
        p.drawImage(QRectF(at, QSizeF(2 * TILE * zoom_, 2 * TILE * zoom_)), car);
        p.setPen(QPen(QColor(255, 80, 80), 2, Qt::DashLine));
        p.drawRect(QRectF(at, QSizeF(2 * TILE * zoom_, 2 * TILE * zoom_)));
    }
    // The rectangle, line or gate under way.
    if (dragging_ && tool_ != MapTool::Pencil) {
        const int l = std::min(anchor_.column, current_.column), t = std::min(anchor_.row, current_.row);
        const int r = std::max(anchor_.column, current_.column), b = std::max(anchor_.row, current_.row);
        p.setPen(QPen(QColor(255, 255, 255), 2, Qt::DashLine));
        if (tool_ == MapTool::Line) {
            const QPointF half(TILE / 2.0, TILE / 2.0);
            p.drawLine(ToView(QPointF(anchor_.column * TILE, anchor_.row * TILE) + half),
                       ToView(QPointF(current_.column * TILE, current_.row * TILE) + half));
        } else if (tool_ == MapTool::Rectangle) {
            // The far edge is one past the last tile: a drag over columns 3 to 5 spans map pixels
            // 48 to 96.
            p.fillRect(QRectF(ToView(QPointF(l * TILE, t * TILE)), ToView(QPointF((r + 1) * TILE, (b + 1) * TILE))),
                       QColor(255, 255, 255, 60));
            p.drawRect(QRectF(ToView(QPointF(l * TILE, t * TILE)), ToView(QPointF((r + 1) * TILE, (b + 1) * TILE))));
        } else {
            p.drawRect(QRectF(ToView(QPointF(l * TILE, t * TILE)), ToView(QPointF((r + 1) * TILE, (b + 1) * TILE))));
        }
    }
}

void MapView::wheelEvent(QWheelEvent* event) {
    // Only the sign counts, so each event moves one zoom step at most; purely sideways wheel
    // motion is left to the base class.
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Zoom about the point under the pointer.
    const QPointF pos = event->position();
    const QPointF under = ToMap(pos);
    if (steps > 0) {
        ZoomIn();
    } else {
        ZoomOut();
    }
    // Zooming kept the view's centre, so the scroll is set again for the pointer. With map x 200
    // under view x 100, zoom 3 needs 200 * 3 - 100 = 500. The bars clamp this near the map's
    // edges.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(under.x() * zoom_ - pos.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(under.y() * zoom_ - pos.y())));
    viewport()->update();
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    // The plus sign shares this key on many layouts, so zooming in works without Shift.
    case Qt::Key_Equal:
        ZoomIn();
        return;
    case Qt::Key_Minus:
        ZoomOut();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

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
    if (event->button() != Qt::LeftButton || !inside) return;
    // Fill and start act on the press itself and open no drag, so their release commits nothing.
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
    if (tool_ == MapTool::Pencil) {
        if (onStrokeBegin) onStrokeBegin();
        // The first cell is sent at once, so a click without movement still paints one tile.
        if (onStroke) onStroke({c});
    }
    viewport()->update();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        const QPoint now = event->position().toPoint();
        const QPoint d = now - panFrom_;
        // Moved on with each event, so only the new distance is added to the scroll.
        panFrom_ = now;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        return;
    }
    if (!course_) return;
    const TilePoint c = CellAt(event->position());
    // Reported for cells outside the map as well; the receiver has to check the range.
    if (onHover) onHover(c.column, c.row);
    if (!dragging_) return;
    if (tool_ == MapTool::Pencil && !(c == current_) && onStroke) {
        // The whole way from the last cell, so a fast stroke leaves no gaps.
        std::vector<TilePoint> way;
        // One cell per step along the longer axis, starting at 1 because the last cell was already
        // sent. From (2, 2) to (5, 3) this gives (3, 2), (4, 2) and (5, 3).
        const int steps = std::max(std::abs(c.column - current_.column), std::abs(c.row - current_.row));
        for (int i = 1; i <= steps; ++i) {
            way.push_back(TilePoint{current_.column + (c.column - current_.column) * i / steps,
                                    current_.row + (c.row - current_.row) * i / steps});
        }
        onStroke(way);
    }
    current_ = c;
    viewport()->update();
}

// Hands the finished drag to the callback of the current tool. Rectangle and line cells go out as
// dragged, and current_ may lie outside the map; gate corners are clamped to it first.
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
    case MapTool::StartGate:
    case MapTool::CheckGate: {
        // On a map 64 tiles wide, a drag from column 60 to 70 ends at 63, which makes the gate's
        // right edge 64.
        const TilePoint a = clamp(anchor_), b = clamp(current_);
        // A gate spans left * 16 to right * 16 pixels: right and bottom are
        // the edges after the last tile dragged over, so the gate covers
        // every tile of the drag (a car crosses it in any frame).
        if (onGate)
            onGate(tool_ == MapTool::CheckGate, std::min(a.column, b.column), std::min(a.row, b.row),
                   std::max(a.column, b.column) + 1, std::max(a.row, b.row) + 1);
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
    // A press outside the map, or with a tool that acted at once, opened no drag to finish.
    if (event->button() != Qt::LeftButton || !dragging_) return;
    // Cleared before the callback runs, so a repaint from there no longer shows the outline.
    dragging_ = false;
    Commit();
    viewport()->update();
}
