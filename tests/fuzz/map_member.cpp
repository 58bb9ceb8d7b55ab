// Fuzzes the course map member decoder.
#include <cstdlib>

#include "course/CourseLoader.h"

// Decodes any bytes as a map and, on success, checks the size and gate bounds and reads each tile,
// so that a memory checker sees a tile buffer that is too short.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Course course;
    if (DecodeMapMember(data, size, course) == 0) {
        if (course.width < MIN_MAP_SIZE || course.width > MAX_MAP_SIZE || course.height < MIN_MAP_SIZE ||
            course.height > MAX_MAP_SIZE || course.checkGate >= MAX_GATES) {
            std::abort();
        }
        unsigned sum = 0;
        for (int y = 0; y < course.height; ++y) {
            for (int x = 0; x < course.width; ++x) sum += course.TileAt(x, y);
        }
        // Row y == height, just below the map, must be readable filler.
        for (int x = 0; x < course.width; ++x) {
            if (course.TileAt(x, course.height) != FILLER_TILE) std::abort();
        }
        volatile unsigned keep = sum;
        (void)keep;
    }
    delete[] course.tiles;
    return 0;
}
