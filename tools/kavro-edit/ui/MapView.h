// The map view of the editor: the course as the race draws it (the map
// painter's playfields, kept per 512 x 448 block until the tiles under
// them change), zoomable, with a grid, the start, the two gates with their
// directions as arrows, the automatic driver's line and the painting tools.
#pragma once

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QImage>
#include <QPointF>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/EditCourse.h"

struct Course;
class MapPainter;

// Drawing into an RGB32 picture on the calling thread: colour blended over
// the pixels whose centres lie in r (alpha of 255 parts), and a picture
// scaled into rectangle to, each pixel taking the picture pixel under its
// centre (ARGB32 pictures blended by their alpha).
void BlendRect(QImage& frame, const QRectF& r, QRgb colour, int alpha);
void DrawScaled(QImage& frame, const QImage& picture, const QRectF& to);

enum class MapTool { Pencil, Rectangle, Fill, Line, Start, StartGate, CheckGate, Select };

// A rectangle of tiles, corners included (c0 <= c1, r0 <= r1).
struct TileRect {
    int c0 = 0, r0 = 0, c1 = -1, r1 = -1;
    bool Empty() const { return c1 < c0 || r1 < r0; }
    bool Contains(TilePoint p) const { return p.column >= c0 && p.column <= c1 && p.row >= r0 && p.row <= r1; }
    bool operator==(const TileRect&) const = default;
};

class MapView : public QAbstractScrollArea {
    Q_DECLARE_TR_FUNCTIONS(MapView)

public:
    MapView(MapPainter& painter, QWidget* parent = nullptr);

    // The course shown (nullptr: none). It stays owned by the caller, which
    // calls TilesChanged / CourseChanged after changing it.
    void SetCourse(const Course* course);
    // Tiles changed in [c0, c1] x [r0, r1]: those blocks are drawn again.
    void TilesChanged(int c0, int r0, int c1, int r1);
    // Anything may have changed (sizes, a new course, new pictures).
    void CourseChanged();
    // The same map in a new place, with the same size: the drawn blocks
    // stay (TilesChanged names those that changed).
    void SwapCourse(const Course* course);

    void SetTool(MapTool tool);
    MapTool Tool() const { return tool_; }
    void SetTileCode(int code) { code_ = code; }
    int TileCode() const { return code_; }
    void SetGrid(bool on);
    bool Grid() const { return grid_; }

    // Zoom steps 1/8 .. 8; the view keeps the map point under its centre.
    void ZoomIn();
    void ZoomOut();
    void SetZoom(double zoom);
    // The largest zoom step at which the whole map fits the view, centred;
    // for a map that the smallest step does not fit, the zoom that fits it.
    void ZoomToFit();
    double Zoom() const { return zoom_; }
    // Scrolls so that map pixel (x, y) is at the view's centre.
    void CentreOn(double x, double y);
    // The map pixel at the view's centre.
    QPointF Centre() const;

    // The automatic driver's line (car-centre points, map pixels), or none.
    void SetDriverLine(std::vector<QPointF> line);
    // Where the car stopped in the last test drive (box top-left), or none.
    void SetCarMark(std::optional<QPointF> position);
    // The tile of the problem chosen in the checks' list, marked on the map
    // (a frame round the tile and a ring round it that shows at any zoom),
    // or none.
    void SetProblemMark(std::optional<TilePoint> tile);
    std::optional<TilePoint> ProblemMark() const { return problemMark_; }

    // The region selected with the Select tool (empty: none), drawn with a
    // dashed frame.
    void SetSelection(TileRect r);
    TileRect Selection() const { return selection_; }
    // A floating stamp: the block follows the pointer (its top-left tile
    // offset from the pointer's tile by -grab) until a left click places
    // it (onPlace; it stays for more clicks) or Escape drops it.
    void SetFloating(const TileBlock& block, TilePoint grab = {});
    void DropFloating();
    // The floating block replaced (turned), at the same place.
    void ReplaceFloating(const TileBlock& block);
    bool Floating() const { return !floating_.Empty(); }
    const TileBlock& FloatingBlock() const { return floating_; }
    TilePoint FloatingAt() const { return floatAt_; }

    // What the tools hand to the editor: a pencil stroke as it goes (begin,
    // the cells of every move, end), a rectangle, a line or a fill when the
    // button is let go; the start tile; a tile picked with the right button.
    // The gate tools work on gate 0 (start gate) or the check gate: a drag
    // on an edge of the gate moves that edge (a corner both), a drag inside
    // it moves the gate, and a drag over two tiles or more elsewhere makes
    // the gate the rectangle that covers them (right and bottom one past the
    // last tile); a click beside the gate changes nothing.
    std::function<void()> onStrokeBegin;
    std::function<void(const std::vector<TilePoint>&)> onStroke;
    std::function<void()> onStrokeEnd;
    std::function<void(TilePoint a, TilePoint b)> onRectangle;
    std::function<void(TilePoint a, TilePoint b)> onLine;
    std::function<void(TilePoint from)> onFill;
    std::function<void(int column, int row)> onStart;
    std::function<void(bool checkGate, int left, int top, int right, int bottom)> onGate;
    std::function<void(int code)> onPick;
    // The Select tool: a drag inside the selection lifts it (the editor
    // cuts it and floats it with SetFloating) and letting go places it; a
    // stamp placed by a click; the selection made anew.
    std::function<void(TileRect from, TilePoint grab)> onLift;
    std::function<void(const TileBlock& block, TilePoint at, bool lifted)> onPlace;
    std::function<void(TileRect)> onSelect;
    std::function<void(int column, int row)> onHover;

    // Tests: the blocks drawn from the map so far, and the last picture
    // of the view.
    size_t BlocksDrawn() const { return blocksDrawn_; }
    const QImage& LastFrame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Block {
        QImage image;
        std::vector<uint16_t> tiles;  // the codes it was drawn from
        std::list<int>::iterator age;
    };

    int MapWidthPx() const;
    int MapHeightPx() const;
    void UpdateScrollBars();
    QPointF ToMap(QPointF viewPos) const;
    QPointF ToView(QPointF mapPos) const;
    TilePoint CellAt(QPointF viewPos) const;
    const QImage& BlockImage(int bx, int by);
    // The codes of the tiles under block (bx, by), row after row.
    std::vector<uint16_t> BlockTiles(int bx, int by) const;
    void DropBlock(int key);
    void Commit();
    void DrawOverlays();
    void DrawGate(int index, const QColor& colour, const QString& label);
    // The gate the gate tool works on, and the rectangle its drag makes.
    int GateIndex() const;
    Gate DraggedGate() const;

    MapPainter& painter_;
    const Course* course_ = nullptr;
    MapTool tool_ = MapTool::Pencil;
    int code_ = 96;
    bool grid_ = true;
    double zoom_ = 1.0;

    std::unordered_map<int, Block> blocks_;
    std::list<int> ages_;  // most recently used first
    size_t blocksDrawn_ = 0;
    QImage frame_;  // the view as last drawn (RGB32)

    // The tool under way (left button held).
    bool dragging_ = false;
    TilePoint anchor_, current_;
    // A gate tool's drag: a new rectangle, the gate moved, or its edges
    // (1 left, 2 top, 4 right, 8 bottom) moved; the map pixel under the
    // pointer.
    enum class GateDrag { New, Move, Edges };
    GateDrag gateDrag_ = GateDrag::New;
    int gateEdges_ = 0;
    QPointF pointerMap_;
    // Panning with the middle button.
    bool panning_ = false;
    QPoint panFrom_;

    std::vector<QPointF> driverLine_;
    std::optional<QPointF> carMark_;
    std::optional<TilePoint> problemMark_;

    TileRect selection_;
    TileBlock floating_;
    TilePoint floatAt_, floatGrab_;
    bool lifted_ = false;  // the floating block is a selection being moved
};
