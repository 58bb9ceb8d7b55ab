#include "course/RoadMask.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/Messages.h"
#include "course/CourseModel.h"

int LoadRoadMask(const char* path) {
    std::string full = installDir + "/" + path;
    FILE* file = std::fopen(full.c_str(), "rb");
    if (file == nullptr) {
        ShowStringMessage(IDS_MASK_MISSING, full);
        return -1;
    }
    unsigned char header[6];
    size_t got = std::fread(header, 1, sizeof header, file);
    if (got < 4 || std::memcmp(header, "msk1", 4) != 0 || got < 6 || header[4] != 16 || header[5] != header[4]) {
        std::fclose(file);
        ShowStringMessage(IDS_MASK_BAD, full);
        return -1;
    }
    // A short file leaves the entries it does not reach as they were.
    const size_t entries = std::fread(CourseTable.roadMask, 1, sizeof CourseTable.roadMask, file);
    (void)entries;
    std::fclose(file);
    return 0;
}
