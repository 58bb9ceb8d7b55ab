// The golden-frame helper itself: its PNG files read back exactly, and a
// mismatch writes the expected and the actual frame and names the first
// differing pixel.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GoldenFrame.h"
#include "gfx/DisplayBackend.h"

namespace fs = std::filesystem;

namespace {

TEST(GoldenFrame, PngReadsBackExactly) {
    std::vector<uint32_t> pixels(37 * 23);
    // The multiplier spreads values over all three channels. The mask clears the top byte, which
    // the file does not keep, so the exact comparison below can hold.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const std::string path = (fs::path(KAVRO_BINARY_DIR) / "golden-selftest.png").string();
    ASSERT_TRUE(WriteGoldenPng(path, pixels, 37, 23));
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadGoldenPng(path, back, w, h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(back, pixels);
    fs::remove(path);
}

std::vector<uint32_t> changed;

TEST(GoldenFrame, MismatchWritesBothFramesAndNamesTheFirstPixel) {
    const std::string golden = std::string(KAVRO_SOURCE_DIR) + "/tests/fixtures/racedisplay/countdown_window.png";
    std::vector<uint32_t> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadGoldenPng(golden, expected, w, h));
    changed = expected;
    // XOR with a nonzero mask changes the pixel whatever its colour was. The two changes lie in
    // rows 5 and 300, so the count must be 2 and the earlier one, (7, 5), must be named.
    changed[5 * SCREEN_WIDTH + 7] ^= 0x00FF00;
    changed[300 * SCREEN_WIDTH + 9] ^= 0x0000FF;
    const fs::path dir = fs::path(KAVRO_BINARY_DIR) / "golden-selftest";
    // Starting without the folder ensures that the files read below were written by this run.
    fs::remove_all(dir);
    // Set only around the comparison, so later mismatches in this process do not land in the
    // self-test folder.
    setenv("KAVRO_DUMP_FRAMES", dir.c_str(), 1);
    // Passes only if the comparison raises exactly one non-fatal failure containing this text.
    EXPECT_NONFATAL_FAILURE(ExpectGoldenFrame("countdown_window", changed), "in 2 pixels; first at (7, 5)");
    unsetenv("KAVRO_DUMP_FRAMES");
    std::vector<uint32_t> written;
    ASSERT_TRUE(ReadGoldenPng((dir / "countdown_window.expected.png").string(), written, w, h));
    EXPECT_EQ(written, expected);
    ASSERT_TRUE(ReadGoldenPng((dir / "countdown_window.actual.png").string(), written, w, h));
    EXPECT_EQ(written, changed);
    EXPECT_EQ(FirstDifference(expected, changed), 5 * SCREEN_WIDTH + 7);
    EXPECT_EQ(FirstDifference(expected, expected), -1);
    fs::remove_all(dir);
}

}  // namespace
