/*
 * Builds a scratch set folder from the built data files, and gives it rankings by running the
 * game's loader on it, editing the global CourseTable in memory and saving that back.
 */
#include "SetFolder.h"

#include <cstring>
#include <filesystem>

#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/Records.h"
#include "course/RoadMask.h"
#include "course/SetLock.h"

SetFolder::SetFolder(bool withRecords) {
    namespace fs = std::filesystem;
    dir = scratch / "set";
    fs::create_directories(dir + "/data");
    const std::string data = std::string(KAVRO_BINARY_DIR) + "/data/";
    for (const char* f : {"BSCRS.KVR", "road_kvr.msk", "RECORD.DA_"}) fs::copy_file(data + f, dir + "/data/" + f);
    if (!withRecords) return;
    LoadWithGame(dir);  // creates RECORD.DAT from the template
    for (int c = 0; c < CourseTable.courseCount; ++c) {
        Course& course = CourseTable.courses[c];
        // The time tells which course a record came from: course 3 gets a lap of 13000 and a total
        // of 43000.
        InsertRecord(course.lapRanking, 0, uint32_t(10000 + 1000 * c));
        std::strcpy(course.lapRanking[0].name, "AKI");
        InsertRecord(course.totalRanking, 0, uint32_t(40000 + 1000 * c));
        std::strcpy(course.totalRanking[0].name, "BEN");
    }
    SaveRecords();
    FreeCourses();
    ReleaseRecordFolder();
}

int LoadWithGame(const std::string& dir, bool bonus, bool keepHold) {
    FreeCourses();
    CourseTable = CourseTableType{};
    SetupPaths(dir);
    // Stops at the first step that fails, so courses are loaded only after the road mask, and
    // bonus courses are added only to a loaded set.
    int result = LoadRoadMask(ROAD_MASK_FILE) != 0 || LoadCourses(RECORD_FILE) != 0 || (bonus && AddCourses() != 1) ? -1 : 0;
    // Reached after a failed load too, so an error leaves no hold unless keepHold is set.
    if (!keepHold) ReleaseRecordFolder();
    return result;
}
