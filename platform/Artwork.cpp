/*
 * Paints the window cursor and the program icon with QPainter onto transparent pixmaps, the icon
 * anew at each size from one set of coordinates.
 */
#include "platform/Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

QCursor WindowCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // An arrow with its tip at (1, 1): white body, black outline.
    const QPoint arrow[] = {{1, 1},   {1, 21}, {6, 16}, {10, 25},
                            {13, 24}, {9, 15}, {16, 15}};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow, 7);
    // Ends painting before the pixmap is handed on; the hot spot (1, 1) below is the arrow's tip.
    p.end();
    return QCursor(pixmap, 1, 1);
}

QPixmap ProgramIconPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All shapes below are given on a 32 by 32 grid: at size 64 the factor is 2 and the 30-unit
    // tile comes out 60 pixels wide.
    p.scale(size / 32.0, size / 32.0);
    // Road tile.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 52, 52));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    p.setBrush(QColor(255, 255, 149));
    p.drawRect(QRectF(15, 3, 2, 5));
    p.drawRect(QRectF(15, 24, 2, 5));
    // The car, turned into a drift.
    p.translate(16, 16);
    // The origin is now the tile's centre, so the car turns about its own middle; a negative angle
    // turns it anticlockwise.
    p.rotate(-30);
    p.setBrush(QColor(255, 118, 118));
    p.drawRoundedRect(QRectF(-6, -11, 12, 22), 3, 3);
    p.setBrush(QColor(104, 243, 255));
    p.drawRect(QRectF(-4, -6, 8, 4));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(-8, -8, 2, 5));
    p.drawRect(QRectF(6, -8, 2, 5));
    p.drawRect(QRectF(-8, 4, 2, 5));
    p.drawRect(QRectF(6, 4, 2, 5));
    p.end();
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) icon.addPixmap(ProgramIconPixmap(size));
    return icon;
}
