// Test pictures and a graphics layer on the headless display.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "base/Tick.h"
#include "base/WindowFlags.h"
#include "gfx/Graphics.h"
#include "gfx/HeadlessDisplay.h"

// A BMP file in memory. bits 1, 4, 8: table and index(x, y); 24: colour(x, y).
std::vector<uint8_t> MakeBmp(int width, int height, int bits, const std::vector<RGB>& table,
                             const std::function<uint32_t(int x, int y)>& pixel,
                             bool topDown = false, int headerSize = 40, int coloursUsed = -1);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// A font sheet 256x96 (24-bit): cell c, pixel (x, y) is 0x(c+1)(y+1)(x+1)
// except column 15 of every cell, which is black (transparent when keyed).
std::vector<uint8_t> MakeFontBmp();
inline uint32_t FontPixel(int cell, int x, int y) {
    return x == 15 ? 0 : (uint32_t(cell + 1) << 16) | (uint32_t(y + 1) << 8) | uint32_t(x + 1);
}

// A graphics layer with its surfaces, on the headless display and a test
// clock; messages are collected.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the surfaces in the given mode.
    void Make(bool windowed);
    std::string TempPath(const std::string& name);
    // Loads the set (paths of files written by the test) and expects success.
    void LoadSet(const std::vector<std::pair<std::string, std::pair<int, int>>>& entries);

    TestClock clock{1000};
    WindowFlags flags;
    HeadlessDisplay display{4};
    std::unique_ptr<Graphics> g;
    std::vector<std::string> messages;
    std::filesystem::path dir;
};

uint32_t Px(const Surface& s, int x, int y);
