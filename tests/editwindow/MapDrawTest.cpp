// The editor's map is drawn with the race's own drawing: its blocks hold the
// same pixels as the game window shows for a view at the same place.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <filesystem>
#include <string>
#include <vector>

#include "MapPainter.h"
#include "MapView.h"
#include "model/EditCourse.h"
#include "WindowTestSupport.h"
#include "app/AppLifecycle.h"
#include "app/GameWindow.h"
#include "base/WindowHost.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "gfx/HeadlessDisplay.h"
#include "race/RaceDisplay.h"
#include "tests/support/GameGlobals.h"

namespace fs = std::filesystem;

namespace {

TEST(EditorMap, TheMapIsDrawnAsTheRaceDrawsIt) {
    ShippedCourses shipped;
    ASSERT_TRUE(shipped.Loaded());
    const Course& course = CourseTable.courses[1];
    MapPainter painter;
    ASSERT_TRUE(painter.Load(BUILD));

    HeadlessDisplay display(1);
    display.refreshHz = 0;
    WindowHost host;
    GameWindow game(&display, &host, true);
    GameGlobals globals(&game, nullptr, nullptr, SettingsWord.load());
    ASSERT_EQ(game.graphics.CreateSurfaces(), 1);
    BitmapSet set = StartupBitmapSet();
    ASSERT_EQ(game.graphics.LoadBitmapSet(&set), 1);
    struct Place {
        int column, row;
    };
    for (Place p : {Place{0, 0}, Place{5, 9}, Place{32, 36}}) {
        SCOPED_TRACE(std::to_string(p.column) + "," + std::to_string(p.row));
        game.graphics.SelectBitmap(0);
        game.graphics.ClearBackBuffer();
        DrawFullView(course, p.column, p.row);
        game.graphics.Present();
        const std::vector<uint32_t> frame = display.LastFrame();
        ASSERT_EQ(frame.size(), size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
        const int w = std::min(PLAYFIELD_W, (course.width - p.column) * 16);
        const int h = std::min(PLAYFIELD_H, (course.height - p.row) * 16);
        const QImage area = painter.Area(course, p.column * 16, p.row * 16, w, h);
        ASSERT_EQ(area.width(), w);
        ASSERT_EQ(area.height(), h);
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((area.pixel(x, y) & 0xFFFFFF) != (frame[size_t(y + 20) * SCREEN_WIDTH + x] & 0xFFFFFF)) ++differ;
        EXPECT_EQ(differ, 0);
    }
    game.graphics.ReleaseSurfaces();
}

// The view's picture is put together on the GUI thread: pictures scaled to
// the nearest pixel, colours blended by their alpha.
TEST(EditorMap, PicturesAreScaledAndColoursBlendedPixelByPixel) {
    const QRgb red = qRgb(200, 0, 0), green = qRgb(0, 200, 0), blue = qRgb(0, 0, 200), grey = qRgb(40, 40, 48);
    QImage two(2, 2, QImage::Format_RGB32);
    two.setPixel(0, 0, red);
    two.setPixel(1, 0, green);
    two.setPixel(0, 1, blue);
    two.setPixel(1, 1, grey);
    auto frame = [] {
        QImage f(6, 6, QImage::Format_RGB32);
        f.fill(Qt::black);
        return f;
    };
    struct Case {
        QRectF to;
        int x, y;
        QRgb expect;
    } cases[] = {
        {QRectF(0, 0, 4, 4), 0, 0, red},   {QRectF(0, 0, 4, 4), 1, 1, red},  {QRectF(0, 0, 4, 4), 2, 1, green},
        {QRectF(0, 0, 4, 4), 3, 3, grey}, {QRectF(0, 0, 4, 4), 4, 0, qRgb(0, 0, 0)},
        {QRectF(1, 1, 2, 2), 1, 1, red},  {QRectF(1, 1, 2, 2), 2, 2, grey}, {QRectF(1, 1, 2, 2), 0, 0, qRgb(0, 0, 0)},
        {QRectF(-3, -3, 6, 6), 0, 0, grey},  // cut at the frame's edge: the lower right quarter
        {QRectF(0, 0, 1, 1), 0, 0, grey},    // 1/2: the pixel under the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x()) + "," + std::to_string(c.to.width()) + " at " + std::to_string(c.x) +
                     "," + std::to_string(c.y));
        QImage f = frame();
        DrawScaled(f, two, c.to);
        EXPECT_EQ(f.pixel(c.x, c.y) & 0xFFFFFF, c.expect & 0xFFFFFF);
    }
    // A keyed sprite: clear pixels leave the frame, others cover it.
    QImage sprite(2, 1, QImage::Format_ARGB32);
    sprite.setPixel(0, 0, 0x00FFFFFFu);
    sprite.setPixel(1, 0, 0xFF102030u);
    QImage f = frame();
    f.fill(grey);
    DrawScaled(f, sprite, QRectF(0, 0, 4, 2));
    EXPECT_EQ(f.pixel(1, 1), grey);
    EXPECT_EQ(f.pixel(2, 1), 0xFF102030u);
    // White at 50 of 255 over (40, 40, 48): 40 + 215 * 50 / 255 = 82.2,
    // 48 + 207 * 50 / 255 = 88.6, rounded.
    f.fill(grey);
    BlendRect(f, QRectF(2, 0, 1, 6), qRgb(255, 255, 255), 50);
    EXPECT_EQ(f.pixel(2, 3) & 0xFFFFFF, qRgb(82, 82, 89) & 0xFFFFFF);
    EXPECT_EQ(f.pixel(1, 3), grey);
    EXPECT_EQ(f.pixel(3, 3), grey);
}

// "Whole Map" shows every tile of any map size, at the largest zoom step
// that fits, or (a map the smallest step does not fit) the zoom that does.
TEST(EditorMap, WholeMapFitsEveryMapSize) {
    MapPainter painter;
    ASSERT_TRUE(painter.Load(BUILD));
    MapView view(painter);
    view.resize(800, 600);
    view.show();
    struct Case {
        int width, height;
        double step;  // the largest of 1/8, 1/4, 1/2, 1, 2, ... that fits; 0: none does
    } cases[] = {
        {64, 64, 0.5},     // 1024 pixels a side: a half is 512
        {32, 32, 1},       // 512 pixels
        {200, 100, 0.125}, // 3200 x 1600: an eighth is 400 x 200
        {511, 511, 0},     // 8176 pixels: an eighth is 1022
        {511, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CourseMap map;
        map.form = MapForm::Words;
        map.width = c.width;
        map.height = c.height;
        map.tiles.assign(size_t(c.width) * size_t(c.height), 96);
        GameCourse game;
        MakeGameCourse(map, {}, game);
        view.SetCourse(&game.course);
        view.SetZoom(4);
        view.ZoomToFit();
        const int vw = view.viewport()->width(), vh = view.viewport()->height();
        const double w = c.width * 16 * view.Zoom(), h = c.height * 16 * view.Zoom();
        EXPECT_LE(w, vw);
        EXPECT_LE(h, vh);
        if (c.step > 0) {
            EXPECT_DOUBLE_EQ(view.Zoom(), c.step);
        } else {
            // Exactly fitting: the map fills the view along one side.
            EXPECT_GE(std::max(w / vw, h / vh), 0.99);
        }
        // Nothing left to scroll to: every tile is in the view.
        EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
        EXPECT_EQ(view.verticalScrollBar()->value(), 0);
        EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
        view.SetCourse(nullptr);
    }
}

}  // namespace
