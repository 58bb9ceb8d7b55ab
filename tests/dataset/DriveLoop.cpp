/*
 * Builds and tears down the headless game window, and runs DriveLaps on a course of the loaded
 * table.
 */
#include "DriveLoop.h"

#include "app/AppLifecycle.h"
#include "base/Settings.h"
#include "race/RaceProbe.h"

HeadlessGame::HeadlessGame(bool windowed) : window{&display, &host, windowed} {
    display.refreshHz = 0;
    BitmapSet set = StartupBitmapSet();
    ready = window.graphics.CreateSurfaces() == 1 && window.graphics.LoadBitmapSet(&set) == 1;
}

HeadlessGame::~HeadlessGame() {
    // A test that returns early on a failed ASSERT can leave its local probe installed.
    SetRaceProbe(nullptr);
    window.graphics.ReleaseSurfaces();
}

DriveOutcome Drive(int c, int tune, AutoDriver& driver, double speedFactor, int laps) {
    return DriveLaps(CourseTable.courses[c], CourseTable.roadMask, tune, driver, speedFactor, laps);
}
