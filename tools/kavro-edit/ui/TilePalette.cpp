/*
 * Draws the tile set as a grid of cells and turns mouse positions back into tile codes. CellRect
 * and CodeAt are inverse mappings over the same cell pitch, so painting, tooltips and clicks agree
 * only while both change together. While the painter reports no tiles, the grid keeps its full 256
 * cells.
 */
#include "TilePalette.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <algorithm>

#include "MapPainter.h"

namespace {
constexpr int COLUMNS = 16;
}

TilePalette::TilePalette(MapPainter& painter, QWidget* parent) : QWidget(parent), painter_(painter) {
    setMouseTracking(true);
}

bool TilePalette::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int code = CodeAt(help->pos());
        if (code < 0) {
            QToolTip::hideText();
        } else {
            const bool wall = mask_ && mask_[code] != 0;
            QToolTip::showText(help->globalPos(), tr("tile %1 (%2)").arg(code).arg(wall ? tr("wall") : tr("road")), this);
        }
        return true;
    }
    return QWidget::event(e);
}

// The pointer is kept, not copied, so the flags must stay valid while the palette uses them. With
// nullptr, no cell gets a wall corner and tooltips say road.
void TilePalette::SetRoadMask(const uint8_t* mask) {
    mask_ = mask;
    update();
}

// Does not call onChoose; only a click does.
void TilePalette::SetCode(int code) {
    code_ = code;
    update();
}

void TilePalette::PicturesChanged() {
    updateGeometry();
    update();
}

// Rounds up to whole rows: 250 tiles give (250 + 15) / 16 = 16 rows, hence 290 x 290 pixels.
QSize TilePalette::sizeHint() const {
    const int count = painter_.TileCount() > 0 ? painter_.TileCount() : 256;
    const int rows = (std::min(count, 256) + COLUMNS - 1) / COLUMNS;
    return QSize(COLUMNS * CELL + 2, rows * CELL + 2);
}

QRect TilePalette::CellRect(int code) const {
    return QRect(1 + (code % COLUMNS) * CELL, 1 + (code / COLUMNS) * CELL, CELL - 2, CELL - 2);
}

int TilePalette::CodeAt(QPoint pos) const {
    const int c = (pos.x() - 1) / CELL, r = (pos.y() - 1) / CELL;
    // Integer division truncates towards zero, so pixel 0 would otherwise count as column 0. A
    // column past the last would wrap into the next row's codes.
    if (pos.x() < 1 || pos.y() < 1 || c >= COLUMNS) return -1;
    const int code = r * COLUMNS + c;
    const int count = painter_.TileCount() > 0 ? std::min(painter_.TileCount(), 256) : 256;
    return code < count ? code : -1;
}

void TilePalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(30, 30, 36));
    const int count = painter_.TileCount() > 0 ? std::min(painter_.TileCount(), 256) : 256;
    for (int code = 0; code < count; ++code) {
        const QRect cell = CellRect(code);
        p.drawImage(cell, painter_.Tile(code));
        if (mask_ && mask_[code] != 0) {
            // Walls: a small red corner.
            p.fillRect(QRect(cell.right() - 3, cell.top(), 4, 4), QColor(230, 40, 40));
        }
        if (code == code_) {
            p.setPen(QPen(QColor(255, 255, 0), 2));
            p.drawRect(cell.adjusted(-1, -1, 1, 1));
        }
    }
}

void TilePalette::mousePressEvent(QMouseEvent* event) {
    const int code = CodeAt(event->position().toPoint());
    if (code < 0) return;
    // The new code is stored before the callback, so Code() already returns it there.
    code_ = code;
    update();
    if (onChoose) onChoose(code);
}
