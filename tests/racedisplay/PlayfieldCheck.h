// The oracle of the playfield repair tests: the map drawn pixel by pixel,
// and the parts of a frame (car sprite, centre messages) that may differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/GameWindow.h"
#include "course/CourseModel.h"
#include "race/RaceDisplay.h"
#include "race/RaceRun.h"

namespace racedisplay {

struct Box {
    int x0, y0, x1, y1;  // playfield pixels, right and bottom exclusive
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// A text of n cells at screen (x, y), as a playfield box.
inline Box TextBox(int x, int y, int cells) { return Box{x, y - 20, x + 16 * cells, y - 4}; }

// What a full redraw of the map shows at playfield (px, py) for the view
// (sx, sy): the pixel of the tile under that map pixel in slot 0.
inline uint32_t MapPixel(GameWindow& w, const Course& c, int sx, int sy, int px, int py) {
    int mx = sx + px, my = sy + py;
    int tile = c.TileAt(mx / 16, my / 16);
    const BitmapSlot& s = w.graphics.Slot(0);
    int cx = (tile % s.cells16Across) * 16 + mx % 16;
    int cy = (tile / s.cells16Across) * 16 + my % 16;
    return s.surface.pixels[static_cast<size_t>(cy) * s.surface.width + cx];
}

// The whole map drawn pixel by pixel from slot 0: what a full redraw shows.
struct MapImage {
    int width = 0;
    std::vector<uint32_t> pixels;
    MapImage(GameWindow& w, const Course& c) : width(c.width * 16) {
        pixels.resize(static_cast<size_t>(width) * c.height * 16);
        for (int y = 0; y < c.height * 16; ++y)
            for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = MapPixel(w, c, 0, 0, x, y);
    }
};

// Counts the playfield pixels of the presented frame that differ from the
// map outside the excluded boxes; reports the first.
inline int PlayfieldMismatches(GameWindow& w, const MapImage& map, const RaceRun& run,
                        const std::vector<Box>& excluded, const std::string& where) {
    const Surface& front = w.graphics.Front();
    int bad = 0;
    for (int py = 0; py < PLAYFIELD_H; ++py) {
        const uint32_t* got = &front.pixels[static_cast<size_t>(py + 20) * front.width];
        const uint32_t* want = &map.pixels[static_cast<size_t>(run.scrollY + py) * map.width + run.scrollX];
        if (std::memcmp(got, want, PLAYFIELD_W * sizeof(uint32_t)) == 0) continue;
        for (int px = 0; px < PLAYFIELD_W; ++px) {
            if (got[px] == want[px]) continue;
            bool skip = false;
            for (const Box& b : excluded) skip = skip || b.Contains(px, py);
            if (skip) continue;
            if (bad++ == 0)
                ADD_FAILURE() << where << ": playfield (" << px << ", " << py << ") at scroll ("
                              << run.scrollX << ", " << run.scrollY << ")";
        }
    }
    return bad;
}

inline Box SpriteBox(const RaceRun& run) {
    return Box{run.carScreenX - 8, run.carScreenY - 8, run.carScreenX + 24, run.carScreenY + 24};
}

// The centre messages drawn in a racing or finish frame.
inline void AddEndMessages(const RaceRun& run, std::vector<Box>& boxes) {
    int t = static_cast<int>(run.finishTicks);
    if (run.state == Finished) {
        if (t <= 60 || (t / 10) % 2 == 0) boxes.push_back(TextBox(208, 224, 6));
        uint32_t total = 0;
        for (int k = 0; k < run.totalLaps; ++k) total += CourseTable.lapTimes[k];
        char text[32];
        int n = std::snprintf(text, sizeof text, "%01d:%02d:%03d", int(total / 60000),
                              int((total / 1000) % 60), int(total % 1000));
        boxes.push_back(TextBox(192, 244, n));
    } else if (run.state == TimeUp) {
        if (t <= 120 || (t / 10) % 2 == 0) boxes.push_back(TextBox(200, 224, 7));
    }
}

inline std::vector<Box> RacingExclusions(const RaceRun& run) {
    std::vector<Box> boxes{SpriteBox(run)};
    int t = static_cast<int>(run.raceTicks);
    if (t < 40 || (t < 240 && (t / 10) % 2 == 0)) boxes.push_back(TextBox(216, 232, 5));
    AddEndMessages(run, boxes);
    return boxes;
}

inline std::vector<Box> CountdownExclusions(const RaceRun& run) {
    std::vector<Box> boxes{SpriteBox(run), TextBox(216, 224, 5)};
    if (static_cast<int>(run.raceTicks) < 3) boxes.push_back(TextBox(248, 244, 1));
    return boxes;
}

inline std::vector<Box> FinishExclusions(const RaceRun& run) {
    std::vector<Box> boxes{SpriteBox(run)};
    AddEndMessages(run, boxes);
    return boxes;
}

}  // namespace racedisplay
