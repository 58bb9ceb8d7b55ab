// The courses of the data set: read from their text sources, rasterised into
// tile maps with gates and a start tile, and written as the course archive's
// map members, the road mask, the records template and the bonus blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"
#include "course/CourseModel.h"

// One corner of a course's centre line, in tile units (0,0 = the map's
// top-left corner), with the road width there and the radius of the bend
// that rounds the corner (0 = a sharp corner, only allowed where the line
// runs straight through).
struct TrackPoint {
    double x = 0, y = 0, width = 6, radius = 0;
};

struct CourseSource {
    std::string file;
    std::string name;
    int width = 64, height = 64;
    bool bonus = false;
    int timeLimit = 0, lapExtension = 0;  // seconds
    double runoff = 2.0;                  // tiles of grass between road and barrier
    std::string theme = "park";           // what lies beyond the barrier: park, forest, desert, harbour
    std::vector<TrackPoint> points;       // the first one lies on the start line
};

// A sample of the rounded centre line.
struct TrackSample {
    double x = 0, y = 0, width = 0;
    double radius = 0;    // bend radius, 0 on straights
    double dx = 0, dy = 0; // unit tangent in driving order
    double s = 0;         // arc length from the start line, tiles
};

struct BuiltCourse {
    CourseSource source;
    std::vector<TrackSample> line;
    double lapLength = 0;  // tiles
    std::vector<uint16_t> tiles;  // width * height
    int startColumn = 0, startRow = 0;
    Gate gates[MAX_GATES];
    int checkGate = 1;
};

// Parses one course source; false after a message on stderr.
bool ParseCourse(const std::string& path, CourseSource& out);
// Rasterises the course; false after a message on stderr (a course that is
// not closed by walls, a start line that does not run up, ...).
bool BuildCourse(const CourseSource& src, BuiltCourse& out);
// The archive member of a course map: "me2" for 64 x 64, else "me3".
std::vector<uint8_t> SerialiseCourse(const BuiltCourse& course);

// The road mask file "msk1" for the tile sheet.
std::vector<uint8_t> RoadMaskFile();
// The records template (main courses) and the bonus blocks (member 17).
std::string RecordsTemplate(const std::vector<BuiltCourse>& courses);
std::string BonusBlocks(const std::vector<BuiltCourse>& courses);

// Reads data-src/courses/*.txt in name order: 10 main courses, then 6 bonus
// courses. False after a message on stderr.
bool LoadCourseSources(const std::string& srcDir, std::vector<BuiltCourse>& courses);
// Writes BSCRS.KVR, road_kvr.msk and RECORD.DA_ into dataDir.
int WriteCourseData(const std::string& dataDir, const std::vector<BuiltCourse>& courses);
// Writes a PNG of every course map and a contact sheet of all of them.
// sheet is the drawn kavro.bmp (its tiles).
int WriteCoursePreviews(const std::string& dir, const std::string& srcDir, const std::vector<BuiltCourse>& courses,
                        const Canvas& sheet);
