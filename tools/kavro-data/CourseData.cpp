// Writes the course files of the data folder.
#include <cstdio>
#include <string>

#include "Courses.h"
#include "Image.h"
#include "course/Archive.h"

// Writes one member per course in list order, then the bonus courses' record blocks as the last
// member.
static int WriteArchive(const std::string& path, const std::vector<BuiltCourse>& courses) {
    ArchiveHandle a = CreateArchive(path.c_str());
    if (a == INVALID_ARCHIVE) {
        std::fprintf(stderr, "kavro-data: cannot create %s\n", path.c_str());
        return -1;
    }
    bool ok = true;
    for (const BuiltCourse& c : courses) {
        std::vector<uint8_t> member = SerialiseCourse(c);
        // After a failed write, ok short-circuits the remaining writes, yet the archive is still
        // closed below.
        ok = ok && WriteArchiveMember(a, member.data(), uint32_t(member.size())) != 0;
    }
    std::string bonus = BonusBlocks(courses);
    ok = ok && WriteArchiveMember(a, reinterpret_cast<const uint8_t*>(bonus.data()), uint32_t(bonus.size())) != 0;
    if (CloseArchive(a) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "kavro-data: cannot write %s\n", path.c_str());
        return -1;
    }
    return 0;
}

// Stops at the first failure; files written before it stay in the folder. The records template
// goes through a byte vector because WriteFileBytes takes one.
int WriteCourseData(const std::string& dataDir, const std::vector<BuiltCourse>& courses) {
    if (WriteArchive(dataDir + "/BSCRS.KVR", courses) != 0) return -1;
    if (WriteFileBytes(dataDir + "/road_kvr.msk", RoadMaskFile()) != 0) return -1;
    std::string records = RecordsTemplate(courses);
    return WriteFileBytes(dataDir + "/RECORD.DA_", std::vector<uint8_t>(records.begin(), records.end()));
}
