/*
 * Draws the race by patching the previous picture instead of painting the whole map each frame.
 * The last frame is copied back shifted by the camera's move, the uncovered edges and the places
 * under sprites and messages are refilled from the map, and the car, panels and texts go on top.
 * The last scroll and sprite positions in RaceRun link one frame to the next: SetUpView starts
 * them, UpdateView moves only the current ones, and DrawRacingFrame saves them after presenting.
 * The countdown, finish and pause frames save nothing, because the camera stands still in them.
 */
#include "race/RaceDisplay.h"

#include "app/GameWindow.h"
#include "course/CourseModel.h"
#include "race/RaceHud.h"

namespace {

constexpr Rect PLAYFIELD{0, 0, PLAYFIELD_W, PLAYFIELD_H};

// Top-left of the centre messages' area on the playfield.
constexpr int MESSAGE_X = 176, MESSAGE_Y = 204;

GameWindow& W() { return *theGameWindow; }

// The index is not checked here; RunRace turns away a course out of range before it sets up a
// RaceRun.
const Course& CourseOf(const RaceRun& run) { return CourseTable.courses[run.course]; }

// Rounds down where plain division rounds towards zero, so pixels left of or above the map get
// negative tiles: with b = 16, -1 gives -1 and -17 gives -2. b must be positive.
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
        int row = FloorDiv(my, TILE_SIZE);
        int dy = my - row * TILE_SIZE;
        int h = TILE_SIZE - dy < y1 - y ? TILE_SIZE - dy : y1 - y;
        for (int x = x0; x < x1;) {
            // The first piece is cut to the rest of its tile, and later ones start on tile
            // borders. With sx = 20 and x = 0, column is 1, dx is 4 and w is 12; the next piece
            // starts at x = 12 with dx = 0.
            int mx = sx + x;
            int column = FloorDiv(mx, TILE_SIZE);
            int dx = mx - column * TILE_SIZE;
            int w = TILE_SIZE - dx < x1 - x ? TILE_SIZE - dx : x1 - x;
            int tile = TileOrNone(c, column, row);
            // Beyond the map nothing is drawn and the old pixels stay, but x still advances.
            if (tile >= 0) gfx.DrawTilePart(x, y, tile, dx, dy, w, h);
            x += w;
        }
        y += h;
    }
}

void DrawCarSprite(const RaceRun& run, int sector) {
    // The screen position is that of the 16 x 16 box; 8 pixels less on both axes centres the 32 x
    // 32 picture on it.
    W().graphics.DrawTile32Keyed(0, run.carScreenX - 8, run.carScreenY - 8, sector, 0);
}

void DrawFreeRunLabel(const RaceRun& run) {
    if (run.mode == FreeRun) W().graphics.DrawText(512, 432, "FREE RUN", 2, 1, 16);
}

// FINISH or TIME UP by the state; false when neither applies.
bool DrawEndMessage(const RaceRun& run) {
    // The result lets the racing frame show the remaining time only when no end message is up.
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
    // The shifted copy has to come first, since it would overwrite any repair made before it.
    W().graphics.ScrollFromFront(PLAYFIELD, dx, dy);
    DrawExposedStrips(c, run.lastScrollX, run.lastScrollY, dx, dy);
    // The old sprite position is on the screen, so the old scroll turns it into a map position. A
    // sprite at 200 with scroll 320 was at map x 520, which at scroll 324 is now at 196.
    RedrawTileBlock(c, run.lastSpriteX + run.lastScrollX, run.lastSpriteY + run.lastScrollY,
                    run.scrollX, run.scrollY);
    RestoreMessageArea(c, run.lastScrollX, run.lastScrollY, run.scrollX, run.scrollY);
    // The ghost is drawn after the map repairs, which would erase it, and before the car, which
    // must cover it.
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
    for (int i = 0; i < PLAYFIELD_H / TILE_SIZE; ++i)
        for (int j = 0; j < PLAYFIELD_W / TILE_SIZE; ++j) {
            // Unlike FillFromMap, this wraps round the map's edges. The second modulo handles
            // negative values: row -1 of a map 64 high becomes 63.
            int r = ((row + i) % course.height + course.height) % course.height;
            int col = ((column + j) % course.width + course.width) % course.width;
            W().graphics.DrawTile16(0, TILE_SIZE * j, TILE_SIZE * i, course.TileAt(col, r));
        }
}

void DrawExposedStrips(const Course& course, int oldScrollX, int oldScrollY, int dx, int dy) {
    // The strips show the map at the new scroll. With dx = 5 the 5 rightmost pixel columns are
    // filled, with dx = -5 the 5 leftmost. If both axes moved, the shared corner is simply filled
    // twice, and a jump wider than the playfield is clipped to all of it.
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
    // Four tiles a side are 64 pixels, enough for a 48-pixel message piece starting up to 15
    // pixels into its first tile (15 + 48 = 63), and so for a 32-pixel sprite too.
    int c0 = mapX / TILE_SIZE, r0 = mapY / TILE_SIZE;
    int x0 = TILE_SIZE * c0 - scrollX, y0 = TILE_SIZE * r0 - scrollY;
    if (x0 < -31 || x0 > 543 || y0 < -31 || y0 > 479) return;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            int tile = TileOrNone(course, c0 + i, r0 + j);
            if (tile < 0) continue;
            int x = x0 + TILE_SIZE * i, y = y0 + TILE_SIZE * j;
            // The part of the tile inside the playfield.
            int left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
            int right = x + TILE_SIZE > PLAYFIELD_W ? PLAYFIELD_W - x : TILE_SIZE;
            int bottom = y + TILE_SIZE > PLAYFIELD_H ? PLAYFIELD_H - y : TILE_SIZE;
            if (left >= right || top >= bottom) continue;
            W().graphics.DrawTilePart(x + left, y + top, tile, left, top, right - left, bottom - top);
        }
}

void RestoreMessageArea(const Course& course, int oldScrollX, int oldScrollY, int scrollX,
                        int scrollY) {
    // The messages were drawn at fixed screen places on the last frame, so the old scroll finds
    // the map under them. Pieces 48 pixels apart cover an area of 144 x 96.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            RedrawTileBlock(course, oldScrollX + MESSAGE_X + 48 * c, oldScrollY + MESSAGE_Y + 48 * r,
                            scrollX, scrollY);
}

void DrawFirstView(const Course& c, int scrollX, int scrollY, int spriteX, int spriteY) {
    GameWindow& w = W();
    // The race pictures are all in slot 0.
    w.graphics.SelectBitmap(0);
    // DrawFullView can only start on a tile border, so the odd pixels are made up by a scroll. For
    // scrollX = 37 the view is drawn from column 2 (pixel 32), then shifted by 5 and its right
    // edge filled.
    int column = scrollX / TILE_SIZE, row = scrollY / TILE_SIZE;
    DrawFullView(c, column, row);
    // The scroll copies from the presented picture, so the aligned view must be shown first.
    w.graphics.Present();
    w.graphics.ScrollFromFront(PLAYFIELD, scrollX % TILE_SIZE, scrollY % TILE_SIZE);
    DrawExposedStrips(c, column * TILE_SIZE, row * TILE_SIZE, scrollX % TILE_SIZE, scrollY % TILE_SIZE);
    w.graphics.DrawTile32Keyed(0, spriteX, spriteY, 0, 0);
    w.graphics.Present();
}

void SetUpView(RaceRun& run) {
    const Course& c = CourseOf(run);
    PlaceCamera(c, TruncToInt(run.car.x), TruncToInt(run.car.y), run.scrollX, run.scrollY, run.carScreenX,
                run.carScreenY);

    DrawFirstView(c, run.scrollX, run.scrollY, run.carScreenX - 8, run.carScreenY - 8);

    // With last and current positions equal, the first racing frame shifts by its own camera move
    // alone.
    run.lastScrollX = run.scrollX;
    run.lastScrollY = run.scrollY;
    run.lastSpriteX = run.carScreenX - 8;
    run.lastSpriteY = run.carScreenY - 8;
}

// Must run after the car has moved and before DrawRacingFrame, which takes its shift from the
// difference to the last scroll.
void UpdateView(RaceRun& run) {
    // vy is positive upwards.
    FollowCar(CourseOf(run), RACE_ZONE, TruncToInt(run.car.x), TruncToInt(run.car.y), run.car.vx, -run.car.vy,
              run.scrollX, run.scrollY, run.carScreenX, run.carScreenY);
}

int DrawCountdownFrame(RaceRun& run) {
    GameWindow& w = W();
    const Course& c = CourseOf(run);
    // Neither camera nor car moves during the countdown, so an unshifted copy will do and only the
    // message area needs its tiles back before the next count is drawn.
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
    // These now describe the picture on the screen, from which the next RepairPlayfield starts.
    // Saved before the repair, they would make its shift zero and leave the old sprite standing.
    run.lastScrollX = run.scrollX;
    run.lastScrollY = run.scrollY;
    run.lastSpriteX = run.carScreenX - 8;
    run.lastSpriteY = run.carScreenY - 8;
    return shown;
}

int DrawFinishFrame(RaceRun& run) {
    GameWindow& w = W();
    // The last racing frame left the last and current scroll equal, so this shifts nothing and
    // just clears the old sprites and message.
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
    // PauseRace runs before the frame moves the car or the camera, so the repair finds no shift
    // and the race can resume from the same picture.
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
    // The rows must keep the order of PauseChoice, because PauseRace casts the cursor to it: row 1
    // is PAUSE_RETRY.
    for (int i = 0; i < 3; ++i) {
        w.graphics.DrawText(216, 256 + 20 * i, rows[i], i == cursor ? 2 : 7, 1, 16);
        if (i == cursor) w.graphics.DrawText(196, 256 + 20 * i, ">", 7, 1, 16);
    }
    return w.graphics.Present();
}
