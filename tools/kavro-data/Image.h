// Pictures as the data tool makes them: true-colour canvases that are drawn
// procedurally, then mapped onto a small palette and written as 8-bit BMP
// files (the game's bitmaps) or PNG files (previews).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

// A true-colour canvas; a pixel with alpha 0 stays transparent (black in the
// BMP, the colour key of every bitmap slot).
struct Canvas {
    int width = 0, height = 0;
    std::vector<Colour> rgb;
    std::vector<uint8_t> alpha;

    Canvas() = default;
    Canvas(int w, int h) : width(w), height(h), rgb(size_t(w) * h), alpha(size_t(w) * h, 0) {}
    void Set(int x, int y, Colour c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        rgb[size_t(y) * width + x] = c;
        alpha[size_t(y) * width + x] = 1;
    }
    void Clear(int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        alpha[size_t(y) * width + x] = 0;
    }
    bool Opaque(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && alpha[size_t(y) * width + x] != 0;
    }
    Colour At(int x, int y) const { return rgb[size_t(y) * width + x]; }
    // Copies src with its transparency into this canvas at (dx, dy).
    void Paste(const Canvas& src, int dx, int dy);
};

// An 8-bit picture with its colour table.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row after row, top row first
    std::vector<Colour> palette;
};

// Maps every opaque pixel onto the nearest colour of the palette and every
// transparent pixel onto black, and keeps only the colours in use, in the
// palette's order. Black stands first in the table when blackFirst is set
// (a cleared screen is then black); otherwise last, and only when a pixel is
// transparent, where the game's palette builder drops it as trailing black.
IndexedImage Quantise(const Canvas& canvas, const std::vector<Colour>& palette, bool blackFirst);
// Colours of the table that are not trailing black.
int CountedColours(const IndexedImage& image);

// Writes an 8-bit bottom-up BMP with a 40-byte header and a colour table of
// exactly the image's palette. Returns 0, or -1 after a message on stderr.
int WriteBmp(const std::string& path, const IndexedImage& image);

// Writes an RGB PNG (transparent pixels as the given background).
int WritePng(const std::string& path, const Canvas& canvas, Colour background);

// Writes a whole file; returns 0 or -1 after a message on stderr.
int WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole text file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);

// Colour helpers for procedural drawing.
Colour Mix(Colour a, Colour b, double t);
Colour Scale(Colour c, double k);
