/*
 * Checks a mask file's six-byte header before reading the flags straight into the caller's table,
 * so a rejected file leaves the table untouched; both failures go through one helper that reports
 * and returns -1.
 */
#include "course/RoadMask.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/Messages.h"
#include "course/CourseModel.h"

namespace {

int Fail(std::string* fault, int message, const std::string& path) {
    if (fault != nullptr) {
        *fault = MessageWithDetail(LoadStringResource(message), path);
    } else {
        ShowStringMessage(message, path);
    }
    return -1;
}

}  // namespace

int LoadRoadMask(const char* path) { return LoadRoadMask(installDir, path, CourseTable.roadMask); }

int LoadRoadMask(const std::string& installDir, const char* path, uint8_t roadMask[256], std::string* fault) {
    std::string full = installDir + "/" + path;
    FILE* file = std::fopen(full.c_str(), "rb");
    if (file == nullptr) return Fail(fault, IDS_MASK_MISSING, full);
    unsigned char header[6];
    size_t got = std::fread(header, 1, sizeof header, file);
    // The count is tested before the bytes it covers, since a short read leaves the rest of header
    // unset: a 5-byte file stops at got < 6.
    if (got < 4 || std::memcmp(header, "msk1", 4) != 0 || got < 6 || header[4] != 16 || header[5] != header[4]) {
        std::fclose(file);
        return Fail(fault, IDS_MASK_BAD, full);
    }
    // A short file leaves the entries it does not reach as they were.
    const size_t entries = std::fread(roadMask, 1, 256, file);
    (void)entries;
    std::fclose(file);
    return 0;
}
