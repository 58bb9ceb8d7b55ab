#include "Validation.h"

std::vector<Problem> CheckCourse(const CourseMap&, const uint8_t[256]) { return {}; }

DriverReport CheckWithDriver(const CourseMap&, const uint8_t[256], const DriverOptions&) { return {}; }

Allowance SuggestAllowance(const DriveResult&, const DriveResult&) { return {}; }

std::vector<Problem> ValidateCourse(const CourseMap& map, const uint8_t roadMask[256]) {
    std::vector<Problem> problems = CheckCourse(map, roadMask);
    DriverReport d = CheckWithDriver(map, roadMask);
    problems.insert(problems.end(), d.problems.begin(), d.problems.end());
    return problems;
}
