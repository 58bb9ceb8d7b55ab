/*
 * Turns the car's map position into a scroll offset and a place on the screen. PlaceCamera sets
 * both for the first view, and FollowCar then updates them in place, each axis on its own.
 */
#include "race/Camera.h"

#include "course/CourseModel.h"
#include "race/RaceDisplay.h"

namespace {

int StartScroll(int pos, int start, int maxScroll) {
    int scroll = pos - start;
    if (scroll < 0) return 0;
    if (scroll > maxScroll) return maxScroll;
    return scroll;
}

}  // namespace

int MaxScrollX(const Course& course) { return course.width * TILE_SIZE - PLAYFIELD_W; }
int MaxScrollY(const Course& course) { return course.height * TILE_SIZE - PLAYFIELD_H; }

void PlaceCamera(const Course& course, int x, int y, int& scrollX, int& scrollY, int& carScreenX, int& carScreenY) {
    scrollX = StartScroll(x, START_VIEW_X, MaxScrollX(course));
    scrollY = StartScroll(y, START_VIEW_Y, MaxScrollY(course));
    carScreenX = x - scrollX;
    carScreenY = y - scrollY;
}

void FollowCar(const Course& course, const CameraZone& zone, int x, int y, double dx, double dy, int& scrollX,
               int& scrollY, int& carScreenX, int& carScreenY) {
    FollowAxis(scrollX, carScreenX, x, dx, zone.left, zone.right, MaxScrollX(course));
    FollowAxis(scrollY, carScreenY, y, dy, zone.top, zone.bottom, MaxScrollY(course));
}

// While the view scrolls, screen keeps its old value past the edge, so the same test holds on the
// next frame. With high 328, screen 330 and pos 640 moving right, scroll becomes 312.
void FollowAxis(int& scroll, int& screen, int pos, double d, int low, int high, int maxScroll) {
    if (screen < low && scroll > 0 && d < 0)
        scroll = pos - low > 0 ? pos - low : 0;
    else if (screen > high && scroll < maxScroll && d > 0)
        scroll = pos - high < maxScroll ? pos - high : maxScroll;
    else
        screen = pos - scroll;
}
