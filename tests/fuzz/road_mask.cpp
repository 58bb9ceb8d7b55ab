// Fuzzes the road mask loader with any file contents.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/Messages.h"
#include "course/CourseLoader.h"
#include "course/RoadMask.h"

namespace {

// Creates a scratch folder once per process and makes it the program folder through SetupPaths, so
// the relative name given to LoadRoadMask leads to the file each run writes.
std::string Folder() {
    static std::string dir = [] {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string d = base + "/kavro-fuzz-mask-" + std::to_string(getpid());
        std::filesystem::create_directories(d + "/data");
        SetupPaths(d);
        SetMessageSink([](int, const char*) {});
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = Folder() + "/" + ROAD_MASK_FILE;
    // Opening with "wb" empties the file, so a short input keeps no tail of a longer earlier one.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    LoadRoadMask(ROAD_MASK_FILE);
    return 0;
}
