// The course map drawn as the race draws it: the game's own graphics layer
// with the tile sheet of data/kavro.bmp in slot 0, and the race display's
// playfield fill, one 512 x 448 playfield at a time. The pictures come out
// as Qt images for the editor's views. GUI thread only.
#pragma once

#include <QImage>
#include <memory>
#include <string>

#include "base/WindowFlags.h"
#include "gfx/Graphics.h"

struct Course;

class MapPainter {
public:
    MapPainter();
    ~MapPainter();

    // Loads the race pictures from dir/data/kavro.bmp. false when they
    // cannot be read (the painter then draws black).
    bool Load(const std::string& dir);
    bool Loaded() const { return loaded_; }
    const std::string& Folder() const { return folder_; }

    // The map pixels [x, x + width) x [y, y + height) (at most one
    // playfield, 512 x 448), as a race shows them; outside the map black.
    QImage Area(const Course& course, int x, int y, int width, int height);
    // One 16 x 16 tile of the sheet by its code (black beyond the sheet).
    QImage Tile(int code);
    // The car's 32 x 32 sprite of heading sector (0 up), keyed: what is not
    // car is transparent.
    QImage Car(int sector);
    // How many tile codes the sheet holds (its 16 x 16 cells).
    int TileCount() const;

private:
    // The playfield part of back as an image.
    QImage Grab(int x, int y, int width, int height, bool keyed);

    WindowFlags flags_;
    std::unique_ptr<Graphics> gfx_;
    bool loaded_ = false;
    std::string folder_;
    QImage tiles_[256];
};
