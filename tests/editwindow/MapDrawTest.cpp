// The editor's map is drawn with the race's own drawing: its blocks hold the
// same pixels as the game window shows for a view at the same place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MapPainter.h"
#include "WindowTestSupport.h"
#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/WindowHost.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "gfx/HeadlessDisplay.h"
#include "race/RaceDisplay.h"

namespace fs = std::filesystem;

namespace {

// Draws the same three places of one course twice, through the race's DrawFullView on a headless
// game window and through the editor's painter, and counts the pixels that differ. The race side
// works through globals, so theGameWindow and GraphicsAlive are set before the first draw and
// cleared at the end.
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
    theGameWindow = &game;
    ASSERT_EQ(game.CreateSurfaces(), 1);
    BitmapSet set = StartupBitmapSet();
    ASSERT_EQ(game.LoadBitmapSet(&set), 1);
    GraphicsAlive = 1;
    struct Place {
        int column, row;
    };
    for (Place p : {Place{0, 0}, Place{5, 9}, Place{32, 36}}) {
        SCOPED_TRACE(std::to_string(p.column) + "," + std::to_string(p.row));
        game.SelectBitmap(0);
        game.ClearBackBuffer();
        DrawFullView(course, p.column, p.row);
        game.Present();
        const std::vector<uint32_t> frame = display.LastFrame();
        ASSERT_EQ(frame.size(), size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
        // The comparison stops at the map's edge: a map 40 tiles wide seen from column 32 leaves
        // (40 - 32) * 16 = 128 pixels.
        const int w = std::min(PLAYFIELD_W, (course.width - p.column) * 16);
        const int h = std::min(PLAYFIELD_H, (course.height - p.row) * 16);
        const QImage area = painter.Area(course, p.column * 16, p.row * 16, w, h);
        ASSERT_EQ(area.width(), w);
        ASSERT_EQ(area.height(), h);
        int differ = 0;
        // The playfield begins 20 rows down the frame, so area pixel (5, 0) is matched with frame
        // pixel (5, 20). The mask drops the alpha byte.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((area.pixel(x, y) & 0xFFFFFF) != (frame[size_t(y + 20) * SCREEN_WIDTH + x] & 0xFFFFFF)) ++differ;
        EXPECT_EQ(differ, 0);
    }
    GraphicsAlive = 0;
    game.ReleaseSurfaces();
    // The pointer must not outlive the local window.
    theGameWindow = nullptr;
}

}  // namespace
