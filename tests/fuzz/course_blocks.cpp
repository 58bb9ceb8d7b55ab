// Fuzzes the course editor's reader of the archive's bonus course blocks
// (records-file text without its header lines) on any text.
#include <cstring>
#include <string>
#include <vector>

#include "CourseSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<CourseBlockData> blocks;
    ReadCourseBlocks(std::string(reinterpret_cast<const char*>(data), size), blocks);
    if (blocks.size() > size_t(MAX_COURSES)) __builtin_trap();
    for (const CourseBlockData& b : blocks)
        for (const RankEntry* ranking : {b.lapRanking, b.totalRanking})
            for (int i = 0; i < RANK_PLACES; ++i)
                if (std::strlen(ranking[i].name) >= sizeof ranking[i].name || std::strlen(ranking[i].tag) >= sizeof ranking[i].tag)
                    __builtin_trap();
    return 0;
}
