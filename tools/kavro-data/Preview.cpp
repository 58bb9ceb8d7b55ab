// Pictures of the course maps: one PNG per course at full size, and a
// contact sheet of all sixteen.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Courses.h"
#include "Pictures.h"

// Builds the full-size picture at 16 pixels per map tile, so a 64 by 64 course gives a 1024 by
// 1024 canvas, which the caller both saves and shrinks for the contact sheet.
static Canvas RenderMap(const BuiltCourse& c, const Canvas& sheet) {
    const int W = c.source.width, H = c.source.height;
    Canvas out(W * 16, H * 16);
    for (int ty = 0; ty < H; ++ty)
        for (int tx = 0; tx < W; ++tx) {
            int code = c.tiles[size_t(ty) * W + tx];
            // The sheet holds 16 tiles per row, so code 35 is column 3, row 2, and its pixels
            // start at (48, 32).
            int sx = (code % 16) * 16, sy = (code / 16) * 16;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    out.Set(tx * 16 + x, ty * 16 + y,
                            sheet.Opaque(sx + x, sy + y) ? sheet.At(sx + x, sy + y) : Colour{0, 0, 0});
        }
    // The car on its start tile, facing up.
    int px = c.startColumn * 16 + 8 - 8, py = c.startRow * 16 + 8 - 8;
    // The car is the 32 by 32 block at the sheet's top left. Only its opaque pixels are copied, so
    // the road already drawn shows around it.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (sheet.Opaque(x, y)) out.Set(px + x, py + y, sheet.At(x, y));
    return out;
}

// Box filter: each target pixel is the average of the source rectangle it covers, with fractions
// cut off.
static Canvas Shrink(const Canvas& src, int w, int h) {
    Canvas out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // From 1024 to 232 pixels, x = 1 averages source columns 4 to 7. The max keeps at
            // least one column when the source is narrower than the target; otherwise n would stay
            // 0 and the division below would fail.
            int x0 = x * src.width / w, x1 = std::max(x0 + 1, (x + 1) * src.width / w);
            int y0 = y * src.height / h, y1 = std::max(y0 + 1, (y + 1) * src.height / h);
            long r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    Colour c = src.At(xx, yy);
                    r += c.r, g += c.g, b += c.b, ++n;
                }
            out.Set(x, y, Colour{uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)});
        }
    return out;
}

int WriteCoursePreviews(const std::string& dir, const std::string& srcDir, const std::vector<BuiltCourse>& courses,
                        const Canvas& sheet) {
    const int CELL = 256, THUMB = 232, LABEL = 26;
    // Rounds up, so 16 courses take 4 rows and 17 take 5.
    const int cols = 4, rows = int((courses.size() + cols - 1) / cols);
    Canvas contact(cols * CELL, rows * (CELL + LABEL));
    for (int y = 0; y < contact.height; ++y)
        for (int x = 0; x < contact.width; ++x) contact.Set(x, y, Colour{16, 20, 40});
    for (size_t i = 0; i < courses.size(); ++i) {
        const BuiltCourse& c = courses[i];
        Canvas map = RenderMap(c, sheet);
        char name[64];
        std::snprintf(name, sizeof name, "%s/course%02zu.png", dir.c_str(), i + 1);
        // A failure stops here, leaving earlier course pictures on disk and no contact sheet.
        if (WritePng(name, map, Colour{0, 0, 0}) != 0) return -1;

        int w = THUMB, h = THUMB;
        // The longer side gets 232 pixels and the other scales with it: a 64 by 32 course becomes
        // 232 by 116.
        if (c.source.width > c.source.height) h = THUMB * c.source.height / c.source.width;
        else w = THUMB * c.source.width / c.source.height;
        Canvas thumb = Shrink(map, w, h);
        int ox = int(i % cols) * CELL + (CELL - w) / 2;
        // Centres the thumbnail below the label strip, keeping 12 pixels free at the bottom. For i
        // = 5 and a square map, ox is 268 and oy is 314.
        int oy = int(i / cols) * (CELL + LABEL) + LABEL + (CELL - 12 - h) / 2;
        contact.Paste(thumb, ox, oy);
        char label[64], size[64];
        std::snprintf(label, sizeof label, "%s%02zu", c.source.bonus ? "BONUS " : "ROUND ", i + 1);
        std::snprintf(size, sizeof size, "%dX%d %s", c.source.width, c.source.height,
                      c.source.width == 64 && c.source.height == 64 ? "ME2" : "ME3");
        int lx = int(i % cols) * CELL + 12, ly = int(i / cols) * (CELL + LABEL) + 8;
        DrawLabel(contact, srcDir, lx, ly, label, Colour{255, 224, 80}, 2);
        DrawLabel(contact, srcDir, lx + 130, ly + 4, size, Colour{200, 210, 240}, 1);
    }
    return WritePng(dir + "/courses.png", contact, Colour{0, 0, 0});
}
