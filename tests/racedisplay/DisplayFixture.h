// A game window on a recording display back-end with a test clock, the
// race bitmaps drawn by the test itself, and a small course, for the race
// display, fade and mode-screen tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "base/WindowHost.h"
#include "course/CourseModel.h"
#include "tests/support/GameGlobals.h"

namespace racedisplay {

struct Frame {
    uint32_t tick = 0;
    std::vector<uint32_t> pixels;
};

// Keeps every frame it is shown, with the tick it was shown at.
class RecordingDisplay : public DisplayBackend {
public:
    void ShowFrame(const uint32_t* pixels) override {
        ++shown;
        if (onShow) onShow();
        if (!keep) return;
        frames.push_back(Frame{GetTickCount(), std::vector<uint32_t>(pixels, pixels + SCREEN_WIDTH * SCREEN_HEIGHT)});
    }
    void ShowBlack() override {}
    void WaitForRefresh() override {
        TickSource& t = CurrentTickSource();
        t.WaitUntil(t.Now() + 16);
    }
    std::vector<Frame> frames;
    bool keep = true;  // false: only count
    std::function<void()> onShow;  // called with every frame
    size_t shown = 0;
};

class RecordingHost : public WindowHost {
public:
    void EnableKeyConfigMenu(bool on) override { keyMenu.push_back(on ? 1 : 0); }
    std::vector<int> keyMenu;
};

// An 8-bit BMP file with a 40-byte header: width x height palette indices
// (row after row from the top) and its colour table.
inline std::vector<uint8_t> MakeBmp8(int width, int height, const std::vector<uint8_t>& indices,
                                     const std::vector<RGB>& table) {
    int stride = (width + 3) & ~3;
    uint32_t tableBytes = static_cast<uint32_t>(table.size() * 4);
    uint32_t pixelOffset = 14 + 40 + tableBytes;
    uint32_t fileSize = pixelOffset + static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> f;
    auto u16 = [&](uint32_t v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    f.push_back('B');
    f.push_back('M');
    u32(fileSize);
    u32(0);
    u32(pixelOffset);
    u32(40);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(8);
    u32(0);
    u32(static_cast<uint32_t>(stride * height));
    u32(2835);
    u32(2835);
    u32(static_cast<uint32_t>(table.size()));
    u32(0);
    for (const RGB& c : table) {
        f.push_back(c.b);
        f.push_back(c.g);
        f.push_back(c.r);
        f.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) f.push_back(indices[static_cast<size_t>(y) * width + x]);
        for (int x = width; x < stride; ++x) f.push_back(0);
    }
    return f;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

constexpr int SHEET_W = 512, SHEET_H = 384;
constexpr int SHEET_COLOURS = 100;
constexpr int FONT_COLOURS = 8;
// Map tiles come from the sheet rows below the car sprites and above the
// plates: 16-pixel cell rows 4-17.
constexpr int FIRST_MAP_TILE = 128;
constexpr int MAP_TILE_CODES = 448;

// Writes the four race bitmaps into dir: the race sheet (tiles, car
// sprites, plates), the font, and two small pictures.
inline void WriteRaceBitmaps(const std::string& dir) {
    std::vector<RGB> sheetTable(SHEET_COLOURS);
    for (int i = 1; i < SHEET_COLOURS; ++i)
        sheetTable[i] = RGB{uint8_t(20 + i * 2), uint8_t((i * 91) % 200 + 40), uint8_t((i * 53) % 180 + 60)};
    std::vector<uint8_t> sheet(SHEET_W * SHEET_H);
    for (int y = 0; y < SHEET_H; ++y)
        for (int x = 0; x < SHEET_W; ++x) {
            int cell = (y / 16) * (SHEET_W / 16) + x / 16;
            uint8_t v = uint8_t(1 + (cell * 7 + (x % 16) * 3 + (y % 16) * 5) % (SHEET_COLOURS - 1));
            if (y < 64) {
                // Car sprites: a disc in each 32 x 32 cell, black (the key) around it.
                int cx = x % 32 - 16, cy = y % 32 - 16;
                int sector = (y / 32) * 16 + x / 32;
                v = cx * cx + cy * cy < 144 ? uint8_t(1 + (sector * 11 + cx + cy + 40) % (SHEET_COLOURS - 1)) : 0;
            }
            sheet[static_cast<size_t>(y) * SHEET_W + x] = v;
        }
    WriteFile(dir + "/kavro.bmp", MakeBmp8(SHEET_W, SHEET_H, sheet, sheetTable));

    std::vector<RGB> fontTable(FONT_COLOURS);
    for (int i = 1; i < FONT_COLOURS; ++i) fontTable[i] = RGB{uint8_t(255 - i * 9), uint8_t(250 - i * 20), uint8_t(i * 30)};
    std::vector<uint8_t> font(256 * 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 256; ++x) {
            int cell = (y / 16) * 16 + x / 16;
            int gx = x % 16, gy = y % 16;
            bool ink = gx >= 2 && gx < 14 && gy >= 1 && (gx + gy * 3 + cell) % 4 != 0;
            font[static_cast<size_t>(y) * 256 + x] = ink ? uint8_t(1 + (cell + gy) % (FONT_COLOURS - 1)) : 0;
        }
    WriteFile(dir + "/font1.bmp", MakeBmp8(256, 96, font, fontTable));

    std::vector<RGB> small = {RGB{0, 0, 0}, RGB{90, 90, 90}};
    std::vector<uint8_t> px(16 * 16, 1);
    WriteFile(dir + "/road5.bmp", MakeBmp8(16, 16, px, small));
    WriteFile(dir + "/medal_d.bmp", MakeBmp8(16, 16, px, small));
}

// A course of width x height tiles whose every tile code depends on its
// place, so a tile drawn in the wrong place shows. It takes the place of a
// course of the course table and gives the old one back when it goes.
struct FixtureCourse {
    std::vector<uint16_t> tiles;
    Course* slot = nullptr;
    Course previous;
    FixtureCourse() = default;
    FixtureCourse(const FixtureCourse&) = delete;
    FixtureCourse& operator=(const FixtureCourse&) = delete;
    ~FixtureCourse() {
        if (slot) *slot = previous;
    }
    void Build(Course& c, int width, int height) {
        if (!slot) {
            slot = &c;
            previous = c;
        }
        tiles.assign(static_cast<size_t>(width) * (height + 1), FILLER_TILE);
        for (int r = 0; r < height; ++r)
            for (int col = 0; col < width; ++col)
                tiles[static_cast<size_t>(r) * width + col] =
                    uint16_t(FIRST_MAP_TILE + (col * 7 + r * 13 + (col * r) % 5) % MAP_TILE_CODES);
        c = Course{};
        c.width = int16_t(width);
        c.height = int16_t(height);
        c.tiles = tiles.data();
        c.timeLimit = 60;
    }
};

// One game window with the race bitmaps in slots 0-3 and the colour bar in 4.
class WindowFixture {
public:
    explicit WindowFixture(bool windowed) {
        // The frames as described: without the player's hints.
        HintsOn = false;
        dir = (std::filesystem::temp_directory_path() / ("kavro-racedisplay-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir);
        WriteRaceBitmaps(dir);
        window = std::make_unique<GameWindow>(&display, &host, windowed);
        globals.emplace(window.get(), &clock, nullptr, SettingsWord.load());
        ok = window->graphics.CreateSurfaces() == 1;
        BitmapSet set;
        const char* names[4] = {"kavro.bmp", "font1.bmp", "road5.bmp", "medal_d.bmp"};
        const int sizes[4][2] = {{SHEET_W, SHEET_H}, {256, 96}, {16, 16}, {16, 16}};
        for (int i = 0; i < 4; ++i) set.entries[i] = BitmapSetEntry{dir + "/" + names[i], sizes[i][0], sizes[i][1]};
        set.count = 4;
        ok = ok && window->graphics.LoadBitmapSet(&set) == 1;
    }
    ~WindowFixture() {
        window->graphics.ReleaseSurfaces();
        globals.reset();
        window.reset();
        HintsOn = true;
        std::filesystem::remove_all(dir);
    }
    GameWindow& w() { return *window; }

    TestClock clock{1000};
    RecordingDisplay display;
    RecordingHost host;
    std::unique_ptr<GameWindow> window;
    std::optional<GameGlobals> globals;
    std::string dir;
    bool ok = false;
};

// FNV-1a over a surface's pixel values.
inline uint64_t Checksum(const std::vector<uint32_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : pixels)
        for (int b = 0; b < 4; ++b) {
            h ^= (v >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

// True when text drawn alone at (x, y) gives exactly the frame's pixels in its
// cells: all of them for opaque text, its glyph pixels for keyed text.
inline ::testing::AssertionResult TextShown(GameWindow& w, const std::vector<uint32_t>& frame, int x, int y,
                                     const char* text, int colour, int keyed) {
    w.graphics.ClearBackBuffer();
    w.graphics.DrawText(x, y, text, colour, keyed, 16);
    const Surface& back = w.graphics.Back();
    int cells = static_cast<int>(std::strlen(text));
    for (int py = y; py < y + 16; ++py)
        for (int px = x; px < x + 16 * cells; ++px) {
            size_t i = static_cast<size_t>(py) * SCREEN_WIDTH + px;
            if (keyed && back.pixels[i] == 0) continue;
            if (back.pixels[i] != frame[i])
                return ::testing::AssertionFailure() << "\"" << text << "\" differs at " << px << "," << py;
        }
    return ::testing::AssertionSuccess();
}

// True when none of text's glyph pixels show at (x, y).
inline bool TextAbsent(GameWindow& w, const std::vector<uint32_t>& frame, int x, int y, const char* text, int colour) {
    w.graphics.ClearBackBuffer();
    w.graphics.DrawText(x, y, text, colour, 1, 16);
    const Surface& back = w.graphics.Back();
    int cells = static_cast<int>(std::strlen(text));
    int same = 0, ink = 0;
    for (int py = y; py < y + 16; ++py)
        for (int px = x; px < x + 16 * cells; ++px) {
            size_t i = static_cast<size_t>(py) * SCREEN_WIDTH + px;
            if (back.pixels[i] == 0) continue;
            ++ink;
            same += back.pixels[i] == frame[i];
        }
    return ink > 0 && same < ink / 2;
}

}  // namespace racedisplay
