// The palette of the tile set: every cell of the race's tile sheet by its
// code, 16 to a row as the sheet lays them out, walls marked by the road
// mask. A click chooses the code the painting tools write.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <functional>

class MapPainter;

class TilePalette : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(TilePalette)

public:
    TilePalette(MapPainter& painter, QWidget* parent = nullptr);

    // The road mask of the set shown (256 flags), or nullptr for none.
    void SetRoadMask(const uint8_t* mask);
    void SetCode(int code);
    int Code() const { return code_; }
    // The pictures were loaded again.
    void PicturesChanged();

    std::function<void(int code)> onChoose;

    QSize sizeHint() const override;
    // Where code's cell lies, for scrolling it into view.
    QRect CellRect(int code) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int CodeAt(QPoint pos) const;

    MapPainter& painter_;
    const uint8_t* mask_ = nullptr;
    int code_ = 96;
    static constexpr int CELL = 18;  // the 16 pixels of a tile and a gap
};
