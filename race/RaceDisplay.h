// The race picture: the view (camera), the three frame procedures the race
// run calls, and the incremental repair of the playfield they are built on.
// Each frame procedure ends with Present and returns its result (1 shown,
// 0 not shown).
//
// The playfield is the 512 x 448 area at screen (0, 20). A playfield pixel
// (px, py) shows map pixel (scrollX + px, scrollY + py). Instead of drawing
// 896 tiles a frame, each frame copies the last one shifted by the change of
// scroll and redraws only the uncovered strips, the tiles under the old car
// sprite and the tiles under the centre messages.
#pragma once

#include "race/Camera.h"
#include "race/RaceRun.h"

struct Course;
class Graphics;

constexpr int PLAYFIELD_W = 512;
constexpr int PLAYFIELD_H = 448;

// First scroll from the start position and the first picture (two presents).
void SetUpView(RaceRun& run);
// The camera rule (RACE_ZONE), every racing frame after the wall test.
void UpdateView(RaceRun& run);

int DrawCountdownFrame(RaceRun& run);
int DrawRacingFrame(RaceRun& run);
int DrawFinishFrame(RaceRun& run);
// The race held by the pause key: the last racing frame with "PAUSE" and the
// rows RESUME, RETRY, LEAVE over the message area, the row cursor marked.
int DrawPauseFrame(RaceRun& run, int cursor);

// The first picture of a view at (scrollX, scrollY) with the car sprite of
// sector 0 at playfield (spriteX, spriteY): the tiles from the scroll's tile,
// presented, then moved by the scroll's fraction of a tile; two presents.
void DrawFirstView(const Course& course, int scrollX, int scrollY, int spriteX, int spriteY);
// The whole playfield from map tile (column, row), wrapping around the map.
void DrawFullView(const Course& course, int column, int row);
// The strips that a scroll by (dx, dy) from (oldScrollX, oldScrollY)
// uncovered, tile piece by tile piece.
void DrawExposedStrips(const Course& course, int oldScrollX, int oldScrollY, int dx, int dy);
// The 4 x 4 tiles from the tile under map pixel (mapX, mapY), drawn where
// they lie in the view (scrollX, scrollY) and clipped to the playfield.
// Tiles beyond the map are skipped.
void RedrawTileBlock(const Course& course, int mapX, int mapY, int scrollX, int scrollY);
// The playfield rectangle [x0, x1) x [y0, y1), clipped to the playfield,
// from the map at the view (scrollX, scrollY), tile piece by tile piece.
void RedrawMapArea(const Course& course, int scrollX, int scrollY, int x0, int y0, int x1, int y1);
// The same drawn by another graphics layer than the game window's (the
// course editor's map view), with the pictures of its current slot.
void RedrawMapArea(Graphics& gfx, const Course& course, int scrollX, int scrollY, int x0, int y0, int x1,
                   int y1);
// The map under the centre messages of the frame drawn at the old scroll.
void RestoreMessageArea(const Course& course, int oldScrollX, int oldScrollY, int scrollX,
                        int scrollY);
