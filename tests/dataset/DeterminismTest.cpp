// The data tool gives the same bytes from the same sources, run after run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/BmpFile.h"

namespace fs = std::filesystem;

TEST(DataSetBuild, TwoRunsGiveIdenticalFiles) {
    fs::path base = fs::temp_directory_path() / ("kavro-data-twice-" + std::to_string(::getpid()));
    // Clears leftovers under a reused process id, so the files compared come from these two runs.
    fs::remove_all(base);
    const std::string tool = std::string(KAVRO_BINARY_DIR) + "/kavro-data";
    for (const char* run : {"a", "b"}) {
        // The single quotes keep a path with spaces as one argument.
        std::string cmd = "'" + tool + "' '" + (base / run).string() + "' > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(base / "a")) {
        if (!e.is_regular_file()) continue;
        fs::path rel = fs::relative(e.path(), base / "a");
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(ReadWholeFile(e.path().string(), a));
        ASSERT_TRUE(ReadWholeFile((base / "b" / rel).string(), b)) << rel;
        // Compared as a plain bool so that a mismatch prints the file's name rather than two long
        // byte lists.
        EXPECT_TRUE(a == b) << rel;
        ++files;
    }
    // Pictures, course files and the records template at least.
    EXPECT_GE(files, 7);
    // Two runs that both left a file out would still match, so these names are checked on their
    // own.
    for (const char* name : {"kavro.bmp", "font1.bmp", "road5.bmp", "medal_d.bmp", "BSCRS.KVR", "road_kvr.msk",
                             "RECORD.DA_"})
        EXPECT_TRUE(fs::exists(base / "a" / "data" / name)) << name;
    fs::remove_all(base);
}
