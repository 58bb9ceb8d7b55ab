#include "TilePalette.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "MapPainter.h"

namespace {
constexpr int COLUMNS = 16;
}

TilePalette::TilePalette(MapPainter& painter, QWidget* parent) : QWidget(parent), painter_(painter) {
    setMouseTracking(true);
    setToolTip(QStringLiteral("Tile set: click to choose the tile the tools paint; red corner: wall"));
}

void TilePalette::SetRoadMask(const uint8_t* mask) {
    mask_ = mask;
    update();
}

void TilePalette::SetCode(int code) {
    code_ = code;
    update();
}

void TilePalette::PicturesChanged() {
    updateGeometry();
    update();
}

QSize TilePalette::sizeHint() const {
    const int count = painter_.TileCount() > 0 ? painter_.TileCount() : 256;
    const int rows = (std::min(count, 256) + COLUMNS - 1) / COLUMNS;
    return QSize(COLUMNS * CELL + 2, rows * CELL + 2);
}

int TilePalette::CodeAt(QPoint pos) const {
    const int c = (pos.x() - 1) / CELL, r = (pos.y() - 1) / CELL;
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
        const QRect cell(1 + (code % COLUMNS) * CELL, 1 + (code / COLUMNS) * CELL, CELL - 2, CELL - 2);
        p.drawImage(cell, painter_.Tile(code));
        if (mask_ && mask_[code] != 0) {
            // Walls: a small red corner.
            p.fillRect(QRect(cell.right() - 5, cell.top(), 6, 6), QColor(230, 40, 40));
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
    code_ = code;
    update();
    if (onChoose) onChoose(code);
}
