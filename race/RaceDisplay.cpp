#include "race/RaceDisplay.h"

#include "app/GameWindow.h"
#include "course/CourseModel.h"
#include "race/RaceHud.h"

namespace {

constexpr int TILE = 16;
constexpr Rect PLAYFIELD{0, 0, PLAYFIELD_W, PLAYFIELD_H};

// Playfield zone within which the car's box moves without scrolling.
constexpr int ZONE_LEFT = 184, ZONE_RIGHT = 328;
constexpr int ZONE_TOP = 184, ZONE_BOTTOM = 264;
// Start position relative to the first scroll.
constexpr int START_X = 328, START_Y = 296;
// Top-left of the centre messages' area on the playfield.
constexpr int MESSAGE_X = 176, MESSAGE_Y = 204;

GameWindow& W() { return *theGameWindow; }

const Course& CourseOf(const RaceRun& run) { return CourseTable.courses[run.course]; }

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The tile code at (column, row), or -1 beyond the map.
int TileOrNone(const Course& c, int column, int row) {
    if (!c.tiles || column < 0 || row < 0 || column >= c.width || row >= c.height) return -1;
    return c.TileAt(column, row);
}

// Fills the playfield rectangle [x0, x1) x [y0, y1) from the map at the view
// (sx, sy), one DrawTilePart piece per tile it touches, with the pictures of
// gfx's current slot.
void FillFromMap(Graphics& gfx, const Course& c, int sx, int sy, int x0, int y0, int x1, int y1) {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > PLAYFIELD_W) x1 = PLAYFIELD_W;
    if (y1 > PLAYFIELD_H) y1 = PLAYFIELD_H;
    for (int y = y0; y < y1;) {
        int my = sy + y;
        int row = FloorDiv(my, TILE);
        int dy = my - row * TILE;
        int h = TILE - dy < y1 - y ? TILE - dy : y1 - y;
        for (int x = x0; x < x1;) {
            int mx = sx + x;
            int column = FloorDiv(mx, TILE);
            int dx = mx - column * TILE;
            int w = TILE - dx < x1 - x ? TILE - dx : x1 - x;
            int tile = TileOrNone(c, column, row);
            if (tile >= 0) gfx.DrawTilePart(x, y, tile, dx, dy, w, h);
            x += w;
        }
        y += h;
    }
}

void DrawCarSprite(const RaceRun& run, int sector) {
    W().graphics.DrawTile32Keyed(0, run.carScreenX - 8, run.carScreenY - 8, sector, 0);
}

void DrawFreeRunLabel(const RaceRun& run) {
    if (run.mode == FreeRun) W().graphics.DrawText(512, 432, "FREE RUN", 2, 1, 16);
}

// FINISH or TIME UP by the state; false when neither applies.
bool DrawEndMessage(const RaceRun& run) {
    if (run.state == Finished) {
        DrawFinishMessage(static_cast<int>(run.finishTicks), run.totalLaps);
        return true;
    }
    if (run.state == TimeUp) {
        DrawTimeUpMessage(static_cast<int>(run.finishTicks));
        return true;
    }
    return false;
}

// Racing frame steps 1-4: the shifted copy of the last frame, the uncovered
// strips, the old sprite's and the messages' tiles, and the car.
void RepairPlayfield(RaceRun& run) {
    const Course& c = CourseOf(run);
    int dx = run.scrollX - run.lastScrollX;
    int dy = run.scrollY - run.lastScrollY;
    W().graphics.ScrollFromFront(PLAYFIELD, dx, dy);
    DrawExposedStrips(c, run.lastScrollX, run.lastScrollY, dx, dy);
    RedrawTileBlock(c, run.lastSpriteX + run.lastScrollX, run.lastSpriteY + run.lastScrollY,
                    run.scrollX, run.scrollY);
    RestoreMessageArea(c, run.lastScrollX, run.lastScrollY, run.scrollX, run.scrollY);
    RepairGhost(run.ghost, c, run.scrollX, run.scrollY);
    DrawCarSprite(run, run.car.headingSector);
}

}  // namespace

void RedrawMapArea(const Course& course, int scrollX, int scrollY, int x0, int y0, int x1, int y1) {
    FillFromMap(W().graphics, course, scrollX, scrollY, x0, y0, x1, y1);
}

void RedrawMapArea(Graphics& gfx, const Course& course, int scrollX, int scrollY, int x0, int y0, int x1,
                   int y1) {
    FillFromMap(gfx, course, scrollX, scrollY, x0, y0, x1, y1);
}

void DrawFullView(const Course& course, int column, int row) {
    if (!course.tiles || course.width <= 0 || course.height <= 0) return;
    for (int i = 0; i < PLAYFIELD_H / TILE; ++i)
        for (int j = 0; j < PLAYFIELD_W / TILE; ++j) {
            int r = ((row + i) % course.height + course.height) % course.height;
            int col = ((column + j) % course.width + course.width) % course.width;
            W().graphics.DrawTile16(0, TILE * j, TILE * i, course.TileAt(col, r));
        }
}

void DrawExposedStrips(const Course& course, int oldScrollX, int oldScrollY, int dx, int dy) {
    int nx = oldScrollX + dx, ny = oldScrollY + dy;
    if (dx > 0)
        FillFromMap(W().graphics, course, nx, ny, PLAYFIELD_W - dx, 0, PLAYFIELD_W, PLAYFIELD_H);
    else if (dx < 0)
        FillFromMap(W().graphics, course, nx, ny, 0, 0, -dx, PLAYFIELD_H);
    if (dy > 0)
        FillFromMap(W().graphics, course, nx, ny, 0, PLAYFIELD_H - dy, PLAYFIELD_W, PLAYFIELD_H);
    else if (dy < 0)
        FillFromMap(W().graphics, course, nx, ny, 0, 0, PLAYFIELD_W, -dy);
}

void RedrawTileBlock(const Course& course, int mapX, int mapY, int scrollX, int scrollY) {
    int c0 = mapX / TILE, r0 = mapY / TILE;
    int x0 = TILE * c0 - scrollX, y0 = TILE * r0 - scrollY;
    if (x0 < -31 || x0 > 543 || y0 < -31 || y0 > 479) return;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            int tile = TileOrNone(course, c0 + i, r0 + j);
            if (tile < 0) continue;
            int x = x0 + TILE * i, y = y0 + TILE * j;
            // The part of the tile inside the playfield.
            int left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
            int right = x + TILE > PLAYFIELD_W ? PLAYFIELD_W - x : TILE;
            int bottom = y + TILE > PLAYFIELD_H ? PLAYFIELD_H - y : TILE;
            if (left >= right || top >= bottom) continue;
            W().graphics.DrawTilePart(x + left, y + top, tile, left, top, right - left, bottom - top);
        }
}

void RestoreMessageArea(const Course& course, int oldScrollX, int oldScrollY, int scrollX,
                        int scrollY) {
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            RedrawTileBlock(course, oldScrollX + MESSAGE_X + 48 * c, oldScrollY + MESSAGE_Y + 48 * r,
                            scrollX, scrollY);
}

void DrawFirstView(const Course& c, int scrollX, int scrollY, int spriteX, int spriteY) {
    GameWindow& w = W();
    // The race pictures are all in slot 0.
    w.graphics.SelectBitmap(0);
    int column = scrollX / TILE, row = scrollY / TILE;
    DrawFullView(c, column, row);
    w.graphics.Present();
    w.graphics.ScrollFromFront(PLAYFIELD, scrollX % TILE, scrollY % TILE);
    DrawExposedStrips(c, column * TILE, row * TILE, scrollX % TILE, scrollY % TILE);
    w.graphics.DrawTile32Keyed(0, spriteX, spriteY, 0, 0);
    w.graphics.Present();
}

void SetUpView(RaceRun& run) {
    const Course& c = CourseOf(run);
    int xi = TruncToInt(run.car.x), yi = TruncToInt(run.car.y);
    int maxX = c.width * TILE - PLAYFIELD_W, maxY = c.height * TILE - PLAYFIELD_H;

    run.scrollX = xi - START_X;
    if (run.scrollX < 0)
        run.scrollX = 0;
    else if (run.scrollX > maxX)
        run.scrollX = maxX;
    run.scrollY = yi - START_Y;
    if (run.scrollY < 0)
        run.scrollY = 0;
    else if (run.scrollY > maxY)
        run.scrollY = maxY;
    run.carScreenX = xi - run.scrollX;
    run.carScreenY = yi - run.scrollY;

    DrawFirstView(c, run.scrollX, run.scrollY, run.carScreenX - 8, run.carScreenY - 8);

    run.lastScrollX = run.scrollX;
    run.lastScrollY = run.scrollY;
    run.lastSpriteX = run.carScreenX - 8;
    run.lastSpriteY = run.carScreenY - 8;
}

void UpdateView(RaceRun& run) {
    const Course& c = CourseOf(run);
    int xi = TruncToInt(run.car.x), yi = TruncToInt(run.car.y);
    FollowAxis(run.scrollX, run.carScreenX, xi, run.car.vx, ZONE_LEFT, ZONE_RIGHT, c.width * TILE - PLAYFIELD_W);
    // vy is positive upwards.
    FollowAxis(run.scrollY, run.carScreenY, yi, -run.car.vy, ZONE_TOP, ZONE_BOTTOM, c.height * TILE - PLAYFIELD_H);
}

void FollowAxis(int& scroll, int& screen, int pos, double d, int low, int high, int maxScroll) {
    if (screen < low && scroll > 0 && d < 0)
        scroll = pos - low > 0 ? pos - low : 0;
    else if (screen > high && scroll < maxScroll && d > 0)
        scroll = pos - high < maxScroll ? pos - high : maxScroll;
    else
        screen = pos - scroll;
}

int DrawCountdownFrame(RaceRun& run) {
    GameWindow& w = W();
    const Course& c = CourseOf(run);
    w.graphics.ScrollFromFront(PLAYFIELD, 0, 0);
    RestoreMessageArea(c, run.scrollX, run.scrollY, run.scrollX, run.scrollY);
    DrawLogoPlate();
    DrawLapTimePanel(0, 0, 0, 0, 1, run.totalLaps);
    DrawRound(run.course);
    if (run.hints) DrawLapCounter(0, run.totalLaps);
    DrawRemain(0);
    DrawCarSprite(run, 0);
    DrawReadyMessage(static_cast<int>(run.raceTicks));
    DrawFreeRunLabel(run);
    return w.graphics.Present();
}

int DrawRacingFrame(RaceRun& run) {
    GameWindow& w = W();
    RepairPlayfield(run);
    int finished = run.state == Finished || run.state == TimeUp ? 1 : 0;
    DrawLapTimePanel(run.lapsDone, run.lapClock[LAP_MINUTES], run.lapClock[LAP_SECONDS],
                     run.lapClock[LAP_MILLIS], finished, run.totalLaps);
    DrawGhostPanel(run.ghost, run.totalLaps);
    DrawRound(run.course);
    if (run.hints) DrawLapCounter(run.lapsDone, run.totalLaps);
    DrawLogoPlate();
    DrawStartMessage(static_cast<int>(run.raceTicks));
    if (!DrawEndMessage(run)) DrawRemain(run.remainingMs);
    DrawFreeRunLabel(run);
    int shown = w.graphics.Present();
    run.lastScrollX = run.scrollX;
    run.lastScrollY = run.scrollY;
    run.lastSpriteX = run.carScreenX - 8;
    run.lastSpriteY = run.carScreenY - 8;
    return shown;
}

int DrawFinishFrame(RaceRun& run) {
    GameWindow& w = W();
    RepairPlayfield(run);
    DrawRound(run.course);
    DrawLogoPlate();
    DrawLapTimePanel(run.lapsDone, 0, 0, 0, 1, run.totalLaps);
    DrawGhostPanel(run.ghost, run.totalLaps);
    if (run.hints) DrawLapCounter(run.lapsDone, run.totalLaps);
    DrawEndMessage(run);
    if (run.hints) DrawEndKeyHint(w.input);
    DrawFreeRunLabel(run);
    return w.graphics.Present();
}

int DrawPauseFrame(RaceRun& run, int cursor) {
    GameWindow& w = W();
    RepairPlayfield(run);
    DrawRound(run.course);
    DrawLogoPlate();
    DrawLapTimePanel(run.lapsDone, run.lapClock[LAP_MINUTES], run.lapClock[LAP_SECONDS],
                     run.lapClock[LAP_MILLIS], 0, run.totalLaps);
    DrawGhostPanel(run.ghost, run.totalLaps);
    if (run.hints) DrawLapCounter(run.lapsDone, run.totalLaps);
    DrawFreeRunLabel(run);
    // Inside the message area, which the next racing frame repairs.
    const char* const rows[3] = {"RESUME", "RETRY", "LEAVE"};
    w.graphics.DrawText(216, 228, "PAUSE", 7, 1, 16);
    for (int i = 0; i < 3; ++i) {
        w.graphics.DrawText(216, 256 + 20 * i, rows[i], i == cursor ? 2 : 7, 1, 16);
        if (i == cursor) w.graphics.DrawText(196, 256 + 20 * i, ">", 7, 1, 16);
    }
    return w.graphics.Present();
}
