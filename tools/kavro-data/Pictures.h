// The four bitmaps of the data set, drawn by code from the art sources in
// data-src/art (the font, the car design) and written as 8-bit BMP files.
#pragma once

#include <string>

#include "Image.h"

// data/kavro.bmp as a true-colour canvas (car frames, road tiles, plates).
Canvas DrawTileSheet(const std::string& srcDir);

// Writes kavro.bmp, font1.bmp, road5.bmp and medal_d.bmp into dataDir and
// prints the colours each uses. 0, or -1 after a message on stderr.
int BuildPictures(const std::string& srcDir, const std::string& dataDir);

// Writes text in the game's font (upper case, digits, a few signs) into a
// canvas, scale pixels per font pixel; for labels of the previews.
void DrawLabel(Canvas& canvas, const std::string& srcDir, int x, int y, const std::string& text,
               Colour colour, int scale);
