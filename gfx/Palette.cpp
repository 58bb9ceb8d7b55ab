/*
 * Joins the colour tables of several bitmaps end to end from entry 0, lays a constant table over
 * entries 224 to 239, and searches a palette for a near colour. BuildPalette and FixedColour read
 * the same constant table, so both give the same colour for an entry.
 */
#include "gfx/Palette.h"

#include "gfx/BmpFile.h"

namespace {

const RGB fixedColours[FIXED_COLOUR_COUNT] = {
    {52, 52, 52},   {104, 104, 104}, {156, 156, 156}, {204, 204, 204},
    {0, 0, 0},      {0, 0, 0},       {104, 104, 255}, {255, 118, 118},
    {255, 124, 0},  {74, 237, 0},    {104, 243, 255}, {255, 255, 149},
    {255, 255, 255}, {0, 32, 153},   {54, 54, 54},    {0, 0, 0},
};

}  // namespace

RGB FixedColour(int entry) {
    if (entry < FIXED_COLOUR_FIRST || entry >= FIXED_COLOUR_FIRST + FIXED_COLOUR_COUNT) return RGB{};
    return fixedColours[entry - FIXED_COLOUR_FIRST];
}

bool BuildPalette(const std::vector<const std::vector<uint8_t>*>& files, RGB palette[256]) {
    for (int i = 0; i < 256; ++i) palette[i] = RGB{};
    std::vector<RGB> colours;
    for (const std::vector<uint8_t>* f : files) {
        // A null file takes up no entries: the next file's colours follow straight on from the one
        // before.
        if (!f) continue;
        std::vector<RGB> add = BmpPaletteColours(f->data(), f->size());
        colours.insert(colours.end(), add.begin(), add.end());
        // Checked before anything is copied, so a false return leaves the black from the first
        // loop.
        if (colours.size() > static_cast<size_t>(PALETTE_BITMAP_COLOURS)) return false;
    }
    for (size_t i = 0; i < colours.size(); ++i) palette[i] = colours[i];
    for (int i = 0; i < FIXED_COLOUR_COUNT; ++i)
        palette[FIXED_COLOUR_FIRST + i] = fixedColours[i];
    return true;
}

int NearestPaletteEntry(const RGB palette[256], RGB colour) {
    int best = 0;
    // Above the largest distance 8-bit channels can give, 3 * 255 * 255 = 195075.
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int dr = palette[i].r - colour.r, dg = palette[i].g - colour.g, db = palette[i].b - colour.b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0) break;
        }
    }
    return best;
}
