/*
 * Writes music list files into a temporary install folder, loads them with LoadBgmList and checks
 * the resulting paths in BgmList. A list is a run of fixed-size records, each a path relative to
 * the install folder. installDir and BgmList are globals that outlive a test, so each test sets
 * the folder before it loads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "base/Settings.h"
#include "course/CourseModel.h"
#include "sound/BgmList.h"

namespace {

void WriteList(const std::string& dir, const char* name, const std::string& bytes) {
    std::filesystem::create_directories(dir + "/data");
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Pads with NUL bytes to the record size, so that the next record starts at its proper offset.
std::string Record(const std::string& name) {
    std::string r = name;
    r.resize(BGM_LIST_RECORD, '\0');
    return r;
}

}  // namespace

TEST(BgmList, RecordsBecomePathsBelowInstallDir) {
    std::string dir = ::testing::TempDir() + std::to_string(::getpid()) + "_bgmlist_full";
    std::string bytes;
    for (int n = 0; n < BGM_LIST_ENTRIES; ++n) bytes += Record(n == 3 ? "" : "data/gm/s" + std::to_string(n) + ".mid");
    WriteList(dir, "data/bgm_gm.bgm", bytes);
    installDir = dir;
    LoadBgmList(MUSIC_GM);
    EXPECT_EQ(BgmList[0], dir + "/data/gm/s0.mid");
    EXPECT_EQ(BgmList[3], dir + "/") << "an empty record names the folder";
    EXPECT_EQ(BgmList[31], dir + "/data/gm/s31.mid");
}

TEST(BgmList, ShortFileGivesEmptyNamesAndBackslashesBecomeSlashes) {
    std::string dir = ::testing::TempDir() + std::to_string(::getpid()) + "_bgmlist_short";
    // The second record has no padding and ends the file after 9 bytes; what was read still
    // counts, and later entries behave like empty records.
    WriteList(dir, "data/bgm_gs.bgm", Record("data\\gs\\a.mid") + "data/gs/b");  // cut inside record 1
    installDir = dir;
    LoadBgmList(MUSIC_GS);
    EXPECT_EQ(BgmList[0], dir + "/data/gs/a.mid");
    EXPECT_EQ(BgmList[1], dir + "/data/gs/b");
    EXPECT_EQ(BgmList[2], dir + "/");
}

TEST(BgmList, NoneAndMissingFilesLeaveTheListEmpty) {
    installDir = ::testing::TempDir() + std::to_string(::getpid()) + "_bgmlist_none";
    // The old value shows that loading clears the list even when there is nothing to read.
    BgmList[5] = "stale";
    LoadBgmList(MUSIC_NONE);
    EXPECT_TRUE(BgmList[5].empty());
    BgmList[5] = "stale";
    LoadBgmList(MUSIC_XG);  // no such file
    EXPECT_TRUE(BgmList[5].empty());
}

TEST(BgmList, OverlongRecordIsCutAt31Characters) {
    std::string dir = ::testing::TempDir() + std::to_string(::getpid()) + "_bgmlist_long";
    // The first record has no terminating NUL. Its 32nd character is lost, but "y" is still found
    // in record 1.
    WriteList(dir, "data/bgm_gm.bgm", std::string(32, 'x') + Record("y"));
    installDir = dir;
    LoadBgmList(MUSIC_GM);
    EXPECT_EQ(BgmList[0], dir + "/" + std::string(31, 'x'));
    EXPECT_EQ(BgmList[1], dir + "/y");
}
