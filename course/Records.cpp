// The records file: its line reader, its writer and the ranking rules.
#include "course/Records.h"

#include <cstring>

#include "course/ReplaceFile.h"
#include "course/SetLock.h"

// Returns the commas plus one, so "60,,5" gives 3 with an empty middle field, and a longer line
// gives more than the fields stored; 0 means the end of the file or no file.
int ReadRecordLine(FILE* file, RecordFields fields) {
    for (int f = 0; f < RECORD_FIELDS; ++f) fields[f][0] = '\0';

    char piece[RECORD_PIECE_CHARS + 1];
    for (;;) {
        if (file == nullptr || std::fgets(piece, sizeof piece, file) == nullptr) return 0;
        // The first character alone decides, so a line that begins with a blank is still parsed.
        if (piece[0] != '\r' && piece[0] != '\n' && piece[0] != '/') break;
    }

    int field = 0;
    int length = 0;
    int commas = 0;
    for (const char* p = piece; *p != '\0' && *p != '\r' && *p != '\n'; ++p) {
        char c = *p;
        if (c == ' ' || c == '\t') continue;
        if (c == ',') {
            ++commas;
            ++field;
            length = 0;
            continue;
        }
        // Scanning goes on so that later commas still count in the result.
        if (field >= RECORD_FIELDS) continue;  // only the first four fields are used
        if (length == RECORD_FIELD_CHARS) {
            // A field too long: the fields before it keep their text.
            for (int f = field; f < RECORD_FIELDS; ++f) fields[f][0] = '\0';
            return RECORD_LINE_ERROR;
        }
        fields[field][length++] = c;
        fields[field][length] = '\0';
    }
    return commas + 1;
}

// Stops at the first non-digit and gives 0 for an empty field. Unsigned arithmetic wraps instead
// of overflowing: "4294967295" and "-1" both give -1.
int RecordFieldValue(const char* field) {
    const char* p = field;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + uint32_t(*p - '0');
    return int(negative ? 0u - value : value);
}

void WriteRecordsHeader(FILE* file, int raceLaps, const char* prefix) {
    std::fprintf(file, "%04d,%d\n", 10, raceLaps);
    std::fprintf(file, "%.16s\n", prefix);
}

void WriteCourseBlock(FILE* file, const Course& course) {
    std::fprintf(file, "%d,%d\n", course.timeLimit, course.lapExtension);
    for (const RankEntry* ranking : {course.lapRanking, course.totalRanking}) {
        for (int i = 0; i < RANK_PLACES; ++i) {
            const RankEntry& e = ranking[i];
            // A time of 2^31 or more is written as a negative number, which RecordFieldValue turns
            // back into the same 32 bits.
            std::fprintf(file, "%.15s,%d,%.7s\n", e.name, int(e.time), e.tag);
        }
    }
    // ReadRecordLine skips this empty line.
    std::fprintf(file, "\n");
}

int WriteRecordsFile(const std::string& path, const CourseTableType& table, std::string_view tail) {
    ReplaceFile out;
    if (PrepareRecordsFile(path, table, tail, out) != 0) return -1;
    return CommitReplace(out);
}

// On 0 the new text still waits in out, and CommitReplace must follow to put it in the place of
// path.
int PrepareRecordsFile(const std::string& path, const CourseTableType& table, std::string_view tail,
                       ReplaceFile& out) {
    if (!BeginReplace(path, out)) return -1;
    WriteRecordsHeader(out.file, table.raceLaps, table.coursePrefix);
    // Keeps the loop inside the courses array: a count of -1 writes no block, 20 writes 16.
    int count = table.courseCount < 0 ? 0 : (table.courseCount > MAX_COURSES ? MAX_COURSES : table.courseCount);
    for (int c = 0; c < count; ++c) WriteCourseBlock(out.file, table.courses[c]);
    if (!tail.empty() && std::fwrite(tail.data(), 1, tail.size(), out.file) != tail.size()) {
        AbandonReplace(out);
        return -1;
    }
    return SyncReplace(out);
}

int SaveRecords() { return SaveRecords(CourseTable, recordPath); }

int SaveRecords(const CourseTableType& table, const std::string& recordPath) {
    if (recordPath.empty() || !RecordFolderWritable()) return -1;
    return WriteRecordsFile(recordPath, table);
}

// Needs a ranking sorted by rising time. A tie goes below the older entry: with 10, 20, 20, 30, 40
// a time of 20 gives 3, and 40 gives -1.
int RankPosition(const RankEntry ranking[RANK_PLACES], uint32_t time) {
    for (int i = 0; i < RANK_PLACES; ++i) {
        if (time < ranking[i].time) return i;
    }
    return -1;
}

void InsertRecord(RankEntry ranking[RANK_PLACES], int position, uint32_t time) {
    if (position < 0 || position >= RANK_PLACES) return;
    // Moves from the bottom up so that no entry is overwritten before it is copied; position 1
    // moves 3 to 4, 2 to 3, then 1 to 2, and the last place drops out.
    for (int k = RANK_PLACES - 2; k >= position; --k) ranking[k + 1] = ranking[k];
    ranking[position].time = time;
    std::strcpy(ranking[position].tag, "**");
}
