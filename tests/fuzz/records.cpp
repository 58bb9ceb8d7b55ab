// Fuzzes the records line reader and the course list loader on any text,
// with a fixed archive of seventeen small maps, then writes the loaded
// courses back out.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "course/CourseLoader.h"
#include "course/Records.h"

namespace {

// Builds the archive once per process and hands its path to each run. The entry point reads the
// input twice, first line by line and then as a whole course list checked against this archive,
// and finally writes out whatever reached the global course table. The process id in the name
// keeps parallel fuzzers from overwriting each other's archive.
std::string ArchivePath() {
    static std::string path = [] {
        std::string p = "/tmp/kavro-fuzz-records-" + std::to_string(getpid()) + ".kvr";
        std::vector<uint8_t> map = {'m', 'e', '2', 0, 64, 0, 64, 3, 0, 0};
        map.resize(MAP_HEADER_SIZE + 64 * 64, 0x21);
        ArchiveHandle a = CreateArchive(p.c_str());
        for (int i = 0; i < 17; ++i) WriteArchiveMember(a, map.data(), uint32_t(map.size()));
        CloseArchive(a);
        SetMessageSink([](int, const char*) {});
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string archive = ArchivePath();
    std::vector<char> text(data, data + size);
    // The extra byte keeps the buffer non-empty for empty input; the streams get size without it,
    // so they end where the input does.
    text.push_back('\0');

    FILE* f = fmemopen(text.data(), size, "r");
    if (f != nullptr && size > 0) {
        RecordFields fields;
        int result;
        while ((result = ReadRecordLine(f, fields)) != 0) {
            for (auto& field : fields) {
                if (std::strlen(field) > RECORD_FIELD_CHARS) std::abort();
            }
            (void)RecordFieldValue(fields[1]);
        }
        std::fclose(f);
    }

    // The first stream has been read to its end, so the same text is opened afresh.
    f = size > 0 ? fmemopen(text.data(), size, "r") : nullptr;
    if (f == nullptr) return 0;
    bool old = false;
    ReadCourseList(f, archive, &old);
    std::fclose(f);
    // Checked whatever ReadCourseList returned, and before the write loop uses courseCount as its
    // bound for indexing courses.
    if (CourseTable.courseCount < 0 || CourseTable.courseCount > MAX_COURSES || CourseTable.raceLaps < 0 ||
        CourseTable.raceLaps > MAX_LAPS || std::strlen(CourseTable.coursePrefix) > 16) {
        std::abort();
    }
    FILE* out = std::fopen("/dev/null", "w");
    if (out != nullptr) {
        WriteRecordsHeader(out, CourseTable.raceLaps, CourseTable.coursePrefix);
        for (int c = 0; c < CourseTable.courseCount; ++c) WriteCourseBlock(out, CourseTable.courses[c]);
        std::fclose(out);
    }
    return 0;
}
