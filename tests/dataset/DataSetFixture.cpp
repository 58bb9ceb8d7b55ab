/*
 * Loads the road mask and courses once per process and keeps the verdict for later calls,
 * gathering loader messages in loadError for a failing test to print.
 */
#include "DataSetFixture.h"

#include <unistd.h>

#include <filesystem>

#include "base/Messages.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/RoadMask.h"

std::string DataSet::loadError;

bool DataSet::Load() {
    static int state = 0;  // 0 not tried, 1 loaded, -1 failed
    if (state) return state > 0;
    // Counts as failed until the end, so a load cut short by an exception is not retried.
    state = -1;
    namespace fs = std::filesystem;
    fs::path records = fs::temp_directory_path() / ("kavro-dataset-" + std::to_string(::getpid()));
    fs::remove_all(records);
    fs::create_directories(records);
    SetMessageSink([](int id, const char* text) {
        loadError += "message " + std::to_string(id) + (text ? std::string(": ") + text : std::string()) + "\n";
    });
    SetupPaths(KAVRO_BINARY_DIR);
    recordDir = records.string();
    // The chain stops at the first failure, so AddCourses runs only on exactly 10 courses.
    bool ok = LoadRoadMask(ROAD_MASK_FILE) == 0 && LoadCourses(RECORD_FILE) == 0 && CourseTable.courseCount == 10 &&
              AddCourses() == 1 && CourseTable.courseCount == 16;
    SetMessageSink({});
    fs::remove_all(records);
    if (!ok) loadError += "loaded " + std::to_string(CourseTable.courseCount) + " courses";
    state = ok ? 1 : -1;
    return ok;
}
