// The camera of the race picture and of replay playback: the first view
// from the start position, then a view that scrolls only to keep the car's
// box inside a zone of the playfield.
#pragma once

struct Course;

// The playfield pixels between which the car's box moves without
// scrolling the view.
struct CameraZone {
    int left, right, top, bottom;
};
constexpr CameraZone RACE_ZONE{184, 328, 184, 264};
constexpr CameraZone PLAYBACK_ZONE{168, 344, 168, 280};
// The first view puts the start position at this playfield point, as far
// as the map allows.
constexpr int START_VIEW_X = 328, START_VIEW_Y = 296;

// The largest scroll of course's map on each axis.
int MaxScrollX(const Course& course);
int MaxScrollY(const Course& course);

// The first view for the car's map pixel (x, y).
void PlaceCamera(const Course& course, int x, int y, int& scrollX, int& scrollY, int& carScreenX, int& carScreenY);
// After a move by (dx, dy) (map pixels, y down) to the map pixel (x, y).
void FollowCar(const Course& course, const CameraZone& zone, int x, int y, double dx, double dy, int& scrollX,
               int& scrollY, int& carScreenX, int& carScreenY);

// One axis of the rule: with the car on the screen before low and moving
// towards it (d < 0), or past high and moving towards it (d > 0), the view
// scrolls to keep it at that edge, within 0 to maxScroll; otherwise the car
// moves on the screen. pos is the car's map pixel on this axis.
void FollowAxis(int& scroll, int& screen, int pos, double d, int low, int high, int maxScroll);
