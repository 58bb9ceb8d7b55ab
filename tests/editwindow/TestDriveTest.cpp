// A test drive on its own: the real race on the game thread, shown in the
// game view and driven with the game's keys, and everything the race reads
// from the game's globals put back when Escape ends it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameView.h"
#include "WindowTestSupport.h"
#include "TestDrive.h"
#include "app/GameWindow.h"
#include "base/Settings.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"

namespace fs = std::filesystem;

namespace {

TEST(TestDrive, RacesTheCourseWithTheGamesKeysAndEscapePutsEverythingBack) {
    ShippedCourses shipped;
    ASSERT_TRUE(shipped.Loaded());
    const int loaded = CourseTable.courseCount;
    const uint16_t* tilesBefore = CourseTable.courses[2].tiles;
    const uint32_t modeBefore = SettingsWord.load();
    const std::string installBefore = installDir;

    TestDriveSetup setup;
    setup.map = MapOfCourse(CourseTable.courses[2], MapForm::Bytes);
    setup.allowance = Allowance{CourseTable.courses[2].timeLimit, CourseTable.courses[2].lapExtension};
    std::copy(CourseTable.roadMask, CourseTable.roadMask + 256, setup.roadMask);
    setup.index = 2;
    setup.picturesDir = BUILD;
    setup.mode = 0x40;  // NORMAL keys, SEMI-DR
    const double startX = setup.map.startColumn * 16 + 8, startY = setup.map.startRow * 16 + 8;

    GameView view;
    view.show();
    TestDrive drive(view);
    bool ended = false;
    double endX = 0, endY = 0;
    int result = 0;
    drive.onEnded = [&](double x, double y, int r) {
        ended = true;
        endX = x;
        endY = y;
        result = r;
    };
    ASSERT_TRUE(drive.Start(setup));
    EXPECT_FALSE(drive.Start(setup));  // one at a time
    ASSERT_NE(theGameWindow, nullptr);
    EXPECT_EQ(theGameWindow->flags.host, &view);
    EXPECT_EQ(CourseTable.courseCount, 3);
    EXPECT_EQ(installDir, BUILD);

    // The countdown on the real clock, then the throttle (Up with the NORMAL
    // keys) until the car has come away from the start.
    ASSERT_TRUE(WaitFor([&] { return drive.Now().racingFrames > 0; }));
    SendKey(&view, QEvent::KeyPress, Qt::Key_Up);
    ASSERT_TRUE(WaitFor([&] {
        const TestDrive::Progress p = drive.Now();
        return std::abs(p.x - startX) + std::abs(p.y - startY) > 24;
    }));
    SendKey(&view, QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_GT(view.FramesShown(), 0u);
    // The race's picture is in the view: the playfield is not all black.
    const QImage picture = view.Picture();
    bool lit = false;
    for (int y = 20; y < 468 && !lit; y += 7)
        for (int x = 0; x < 512 && !lit; x += 7) lit = (picture.pixel(x, y) & 0xFFFFFF) != 0;
    EXPECT_TRUE(lit);

    SendKey(&view, QEvent::KeyPress, Qt::Key_Escape);
    SendKey(&view, QEvent::KeyRelease, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return ended; }));
    EXPECT_FALSE(drive.Running());
    EXPECT_EQ(result, -1);  // abandoned
    const TestDrive::Progress stop = drive.Now();
    EXPECT_EQ(endX, stop.x);
    EXPECT_EQ(endY, stop.y);
    EXPECT_GT(std::abs(endX - startX) + std::abs(endY - startY), 24);

    EXPECT_EQ(theGameWindow, nullptr);
    EXPECT_EQ(CourseTable.courseCount, loaded);
    EXPECT_EQ(CourseTable.courses[2].tiles, tilesBefore);
    EXPECT_EQ(SettingsWord.load(), modeBefore);
    EXPECT_EQ(installDir, installBefore);
}

}  // namespace
