#include "course/CourseModel.h"

CourseTableType CourseTable;
std::string installDir;
std::string recordDir;
std::string recordPath;

void FreeCourses() {
    for (int c = MAX_COURSES - 1; c >= 0; --c) {
        delete[] CourseTable.courses[c].tiles;
        CourseTable.courses[c].tiles = nullptr;
    }
}
