/*
 * Writes mask files into a scratch folder, loads them with LoadRoadMask and compares the shared
 * CourseTable.roadMask entry by entry. One test follows good and short files, the other refused
 * and missing ones. The table outlives each load, so what it holds beforehand decides what a check
 * can prove.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "course/RoadMask.h"
#include "CourseTestUtil.h"

using namespace coursetest;

namespace {

// Six header bytes, then 256 entries, 262 bytes in all. Other cols and rows change only the
// header, never the number of entries.
std::vector<uint8_t> MaskFile(uint8_t cols = 16, uint8_t rows = 16) {
    std::vector<uint8_t> f = {'m', 's', 'k', '1', cols, rows};
    for (int k = 0; k < 256; ++k) f.push_back(k == 3 ? 1 : k == 0x80 ? 0x80 : k == 0xFF ? 0xFF : 0);
    return f;
}

}  // namespace

TEST(RoadMask, LoadsTheWallFlags) {
    ScratchDir dir;
    MessageLog messages;
    std::memset(CourseTable.roadMask, 0, 256);
    WriteBytes(dir / ROAD_MASK_FILE, MaskFile());
    ASSERT_EQ(LoadRoadMask(ROAD_MASK_FILE), 0);
    EXPECT_TRUE(messages.ids.empty());
    for (int k = 0; k < 256; ++k) EXPECT_EQ(CourseTable.roadMask[k] != 0, k == 3 || k == 0x80 || k == 0xFF) << k;

    // A file that ends early keeps the entries it does not reach.
    std::vector<uint8_t> shortFile = {'m', 's', 'k', '1', 16, 16, 9, 9};
    // Two bytes follow the header, so only entries 0 and 1 change. The table is not cleared first,
    // because entries 3 and 0xFF must still show the load above.
    WriteBytes(dir / ROAD_MASK_FILE, shortFile);
    ASSERT_EQ(LoadRoadMask(ROAD_MASK_FILE), 0);
    EXPECT_EQ(CourseTable.roadMask[0], 9);
    EXPECT_EQ(CourseTable.roadMask[1], 9);
    EXPECT_EQ(CourseTable.roadMask[3], 1);
    EXPECT_EQ(CourseTable.roadMask[0xFF], 0xFF);

    std::memset(CourseTable.roadMask, 0, 256);
    std::vector<uint8_t> headerOnly = MaskFile();
    headerOnly.resize(6);
    WriteBytes(dir / ROAD_MASK_FILE, headerOnly);
    EXPECT_EQ(LoadRoadMask(ROAD_MASK_FILE), 0);
    for (int k = 0; k < 256; ++k) EXPECT_EQ(CourseTable.roadMask[k], 0);
    EXPECT_TRUE(messages.ids.empty());
}

TEST(RoadMask, BadFilesAreRefusedAndChangeNothing) {
    ScratchDir dir;
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    for (int b = 0; b < 4; ++b) {
        std::vector<uint8_t> f = MaskFile();
        // Breaks one magic byte at a time; for the letters this flips the case, 'm' (0x6D) to 'M'
        // (0x4D).
        f[b] ^= 0x20;
        cases.push_back({"magic", f});
    }
    cases.push_back({"16 by 15", MaskFile(16, 15)});
    cases.push_back({"15 by 15", MaskFile(15, 15)});
    cases.push_back({"17 by 16", MaskFile(17, 16)});
    cases.push_back({"magic only", {'m', 's', 'k', '1'}});
    cases.push_back({"empty", {}});
    for (auto& [what, file] : cases) {
        MessageLog messages;
        // 0x5A is a value no test file holds, so even a zero written by a refused load would show.
        std::memset(CourseTable.roadMask, 0x5A, 256);
        WriteBytes(dir / ROAD_MASK_FILE, file);
        EXPECT_EQ(LoadRoadMask(ROAD_MASK_FILE), -1) << what;
        EXPECT_EQ(messages.ids, std::vector<int>{IDS_MASK_BAD}) << what;
        EXPECT_EQ(messages.texts,
                  std::vector<std::string>{std::string(LoadStringResource(IDS_MASK_BAD)) + (dir / ROAD_MASK_FILE)})
            << what;
        for (int k = 0; k < 256; ++k) ASSERT_EQ(CourseTable.roadMask[k], 0x5A) << what;
    }
    MessageLog messages;
    EXPECT_EQ(LoadRoadMask("data/none.msk"), -1);
    EXPECT_EQ(messages.ids, std::vector<int>{IDS_MASK_MISSING});
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{std::string(LoadStringResource(IDS_MASK_MISSING)) + (dir / "data/none.msk")});
    std::memset(CourseTable.roadMask, 0, 256);
}
