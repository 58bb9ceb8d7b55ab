// The course loader: the records file names the courses, the archive holds
// their maps.
#include "course/CourseLoader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "base/Messages.h"
#include "course/Records.h"
#include "course/ReplaceFile.h"
#include "course/SetLock.h"

namespace {

int Load16BE(const uint8_t* p) { return p[0] << 8 | p[1]; }

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies a bounded text field into a fixed record field.
template <size_t N>
void CopyField(char (&dst)[N], const char* src) {
    size_t length = std::min(std::strlen(src), N - 1);
    std::memcpy(dst, src, length);
    dst[length] = '\0';
}

// The template is copied line by line through a temporary file, so a
// failed copy never leaves a partial records file behind.
bool CopyTemplate(FILE* from, const std::string& to) {
    ReplaceFile out;
    if (!BeginReplace(to, out)) return false;
    char line[256];
    while (std::fgets(line, sizeof line, from) != nullptr) std::fputs(line, out.file);
    if (std::ferror(from)) {
        AbandonReplace(out);
        return false;
    }
    return FinishReplace(out) == 0;
}

// Reports message with detail (the file and, for course data, the round on
// the lines after the fixed text) and returns -1: into *fault when the
// caller takes the text, else shown.
int Fail(std::string* fault, int message, const std::string& detail, ArchiveHandle archive = INVALID_ARCHIVE) {
    if (archive != INVALID_ARCHIVE) CloseArchive(archive);
    if (fault != nullptr) {
        *fault = MessageWithDetail(LoadStringResource(message), detail);
    } else {
        ShowStringMessage(message, detail);
    }
    return -1;
}

// "<file>\nround <n>"; the file line is left out when the file has no name.
std::string InRound(const std::string& file, int round) {
    std::string r = "round " + std::to_string(round);
    return file.empty() ? r : file + "\n" + r;
}

}  // namespace

void SetupPaths() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string dir = ".";
    if (n > 0) {
        buffer[n] = '\0';
        std::string exe = buffer;
        size_t slash = exe.find_last_of('/');
        if (slash != std::string::npos) dir = exe.substr(0, slash);
    }
    // An installed program (<prefix>/games/kavro) keeps its data under
    // <prefix>/share/games/kavro; older installs used <prefix>/share/kavro.
    if (!IsFolder(dir + "/data")) {
        for (const char* shared : {"/../share/games/kavro", "/../share/kavro"}) {
            if (IsFolder(dir + shared + "/data")) {
                dir += shared;
                break;
            }
        }
    }
    SetupPaths(dir);
}

void SetupPaths(const std::string& dir) {
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    installDir = d;
    recordDir = d;
}

int InstallFileExists(const char* name) {
    std::string path = installDir + "/" + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::fclose(file);
    return 1;
}

int DecodeMapMember(const uint8_t* data, size_t size, Course& course) {
    if (data == nullptr || size < MAP_HEADER_SIZE) return -1;
    if (data[0] != 'm' || data[1] != 'e' || (data[2] != '2' && data[2] != '3')) return -1;
    int width = Load16BE(data + 3);
    int height = Load16BE(data + 5);
    if (width < MIN_MAP_SIZE || width > MAX_MAP_SIZE || height < MIN_MAP_SIZE || height > MAX_MAP_SIZE) return -1;
    bool wordMap = data[2] == '3';
    if (!wordMap) width = height = 64;
    size_t mapBytes = wordMap ? size_t(width) * size_t(height) * 2 : 64 * 64;
    if (size - MAP_HEADER_SIZE < mapBytes) return -1;
    // The race reads gates[checkGate]: a check gate outside the table is faulty data.
    if (data[7] >= MAX_GATES) return -1;

    size_t entries = size_t(width) * size_t(height + 1);
    uint16_t* tiles = new (std::nothrow) uint16_t[entries];
    if (tiles == nullptr) return -1;
    for (size_t i = 0; i < entries; ++i) tiles[i] = FILLER_TILE;
    const uint8_t* map = data + MAP_HEADER_SIZE;
    size_t cells = size_t(width) * size_t(height);
    for (size_t i = 0; i < cells; ++i) tiles[i] = wordMap ? uint16_t(map[2 * i] | map[2 * i + 1] << 8) : map[i];

    delete[] course.tiles;
    course.tiles = tiles;
    course.width = int16_t(width);
    course.height = int16_t(height);
    course.checkGate = data[7];
    course.startColumn = int16_t(Load16BE(data + 10));
    course.startRow = int16_t(Load16BE(data + 12));
    for (int g = 0; g < MAX_GATES; ++g) {
        const uint8_t* p = data + 42 + g * 12;
        Gate& gate = course.gates[g];
        gate.left = int16_t(Load16BE(p));
        gate.top = int16_t(Load16BE(p + 2));
        gate.right = int16_t(Load16BE(p + 4));
        gate.bottom = int16_t(Load16BE(p + 6));
        gate.dirX = int16_t(Load16BE(p + 8));
        gate.dirY = int16_t(Load16BE(p + 10));
    }
    return 0;
}

static void Put16BE(ByteBlock& out, int value) {
    out.push_back(uint8_t(uint16_t(value) >> 8));
    out.push_back(uint8_t(value));
}

ByteBlock EncodeMapMember(const Course& course, bool byteMap) {
    const int width = byteMap ? 64 : course.width, height = byteMap ? 64 : course.height;
    ByteBlock m = {'m', 'e', uint8_t(byteMap ? '2' : '3')};
    m.reserve(MAP_HEADER_SIZE + size_t(width) * size_t(height) * (byteMap ? 1 : 2));
    Put16BE(m, width);
    Put16BE(m, height);
    m.push_back(uint8_t(course.checkGate));
    m.push_back(0);
    m.push_back(0);
    for (int i = 0; i < 16; ++i) Put16BE(m, i == 0 ? course.startColumn : i == 1 ? course.startRow : 0);
    for (const Gate& g : course.gates)
        for (int v : {g.left, g.top, g.right, g.bottom, g.dirX, g.dirY}) Put16BE(m, v);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const bool inside = course.tiles && c < course.width && r < course.height;
            const uint16_t t = inside ? course.tiles[size_t(r) * size_t(course.width) + size_t(c)] : 0;
            m.push_back(uint8_t(t));
            if (!byteMap) m.push_back(uint8_t(t >> 8));
        }
    return m;
}

int ReadCourseList(FILE* records, const std::string& archivePath, bool* oldFormat, const std::string& list) {
    return ReadCourseList(CourseTable, records, archivePath, oldFormat, list, nullptr);
}

int ReadCourseList(CourseTableType& table, FILE* records, const std::string& archivePath, bool* oldFormat,
                   const std::string& list, std::string* fault) {
    RecordFields fields;
    table.courseCount = 0;
    // Lines 1 and 2 do not fail on a refused field: it simply reads empty.
    ReadRecordLine(records, fields);
    if (fields[1][0] == '\0') return Fail(fault, IDS_COURSE_LOAD_FAILED, list);
    int laps = RecordFieldValue(fields[1]);
    // Lap times and replay slots hold at most MAX_LAPS laps.
    if (laps < 0 || laps > MAX_LAPS) return Fail(fault, IDS_COURSE_LOAD_FAILED, list);
    table.raceLaps = laps;
    // A version that is not a number is damage, not an old format: an
    // upgrade would read the blocks with the wrong layout and lose them.
    if (!std::isdigit(static_cast<unsigned char>(fields[0][0]))) return Fail(fault, IDS_COURSE_DEF_BAD, list);
    bool old = RecordFieldValue(fields[0]) < RECORD_VERSION;
    if (oldFormat != nullptr) *oldFormat = old;

    ReadRecordLine(records, fields);
    if (std::strlen(fields[0]) > sizeof table.coursePrefix - 1) return Fail(fault, IDS_PREFIX_TOO_LONG, list);
    CopyField(table.coursePrefix, fields[0]);

    ArchiveHandle archive = OpenArchive(archivePath.c_str());
    if (archive == INVALID_ARCHIVE) return Fail(fault, IDS_COURSE_LOAD_FAILED, archivePath);

    while (table.courseCount < MAX_COURSES) {
        const int round = table.courseCount + 1;
        if (ReadRecordLine(records, fields) == RECORD_LINE_ERROR)
            return Fail(fault, IDS_COURSE_DEF_BAD, InRound(list, round), archive);
        if (fields[0][0] == '\0') break;

        Course& course = table.courses[table.courseCount];
        std::optional<ByteBlock> member = ReadArchiveMember(archive, READ_NEXT_MEMBER);
        if (!member || DecodeMapMember(member->data(), member->size(), course) != 0) {
            return Fail(fault, IDS_COURSE_DATA_BAD, InRound(archivePath, round), archive);
        }
        table.courseCount += 1;

        if (old && ReadRecordLine(records, fields) == RECORD_LINE_ERROR)
            return Fail(fault, IDS_COURSE_DEF_BAD, InRound(list, round), archive);
        course.timeLimit = RecordFieldValue(fields[0]);
        course.lapExtension = RecordFieldValue(fields[1]);

        for (RankEntry* ranking : {course.lapRanking, course.totalRanking}) {
            for (int i = 0; i < RANK_PLACES; ++i) {
                if (ReadRecordLine(records, fields) == RECORD_LINE_ERROR)
                    return Fail(fault, IDS_COURSE_DEF_BAD, InRound(list, round), archive);
                RankEntry& e = ranking[i];
                CopyField(e.name, fields[0]);
                e.time = uint32_t(RecordFieldValue(fields[1]));
                CopyField(e.tag, fields[2][0] != '\0' ? fields[2] : "-");
            }
        }
    }
    CloseArchive(archive);
    return 0;
}

CourseFolders GameFolders() { return CourseFolders{installDir, recordDir, recordPath}; }

int LoadCourses(const char* name) {
    CourseFolders folders = GameFolders();
    int result = LoadCourses(CourseTable, folders, name);
    recordPath = folders.recordPath;
    return result;
}

int LoadCourses(CourseTableType& table, CourseFolders& folders, const char* name, std::string* fault) {
    std::string path = folders.recordDir + "/" + name;
    FILE* records = std::fopen(path.c_str(), "r");
    if (records == nullptr) {
        std::string templateName = name;
        if (!templateName.empty()) templateName.back() = '_';
        std::string templatePath = folders.installDir + "/data/" + templateName;
        FILE* from = std::fopen(templatePath.c_str(), "r");
        if (from == nullptr) return Fail(fault, IDS_RECORD_TEMPLATE_MISSING, templatePath);
        bool copied = CopyTemplate(from, path);
        std::fclose(from);
        if (!copied) return Fail(fault, IDS_RECORD_CREATE_FAILED, path);
        records = std::fopen(path.c_str(), "r");
        if (records == nullptr) return Fail(fault, IDS_RECORD_READ_FAILED, path);
    }
    folders.recordPath = path;
    HoldRecordFolder(folders.recordDir);

    bool old = false;
    int result = ReadCourseList(table, records, folders.installDir + "/" + ARCHIVE_FILE, &old, path, fault);
    std::fclose(records);
    if (result != 0) return -1;
    // A list without a course block gives the program nothing to race.
    if (table.courseCount == 0) return Fail(fault, IDS_COURSE_DEF_BAD, path + "\nno course is listed");
    // The upgrade keeps the file as it was beside it (never overwriting an
    // earlier one), and is skipped when that copy cannot be made.
    if (old && CopyFileOnce(path, path + OLD_RECORD_SUFFIX) == 0) SaveRecords(table, folders.recordPath);
    return 0;
}

int AddCourses() {
    CourseFolders folders = GameFolders();
    int result = AddCourses(CourseTable, folders);
    recordPath = folders.recordPath;
    return result;
}

int AddCourses(CourseTableType& table, CourseFolders& folders, std::string* fault) {
    const std::string& records = folders.recordPath;
    if (!RecordFolderWritable())
        return Fail(fault, IDS_ADD_COURSES_FAILED, records + "\nthe course editor has the set open"), 0;
    SaveRecords(table, records);
    std::string archivePath = folders.installDir + "/" + ARCHIVE_FILE;
    ArchiveHandle archive = OpenArchive(archivePath.c_str());
    if (archive == INVALID_ARCHIVE) return Fail(fault, IDS_COURSE_LOAD_FAILED, archivePath), 0;
    ArchiveEntry entries[BONUS_MEMBER];
    ListArchiveMembers(archive, entries, BONUS_MEMBER);
    std::optional<ByteBlock> bonus = ReadArchiveMember(archive, BONUS_MEMBER);
    if (!bonus) {
        Fail(fault, IDS_COURSE_LOAD_FAILED, archivePath + "\nmember " + std::to_string(BONUS_MEMBER), archive);
        return 0;
    }
    CloseArchive(archive);
    // The bonus blocks go after the course blocks in one new file that
    // replaces the old one whole: a full disk leaves the old file (and the
    // table) as they were, so the next start-up adds them again.
    std::string_view blocks(reinterpret_cast<const char*>(bonus->data()), bonus->size());
    if (WriteRecordsFile(records, table, blocks) != 0) return Fail(fault, IDS_ADD_COURSES_FAILED, records), 0;
    if (LoadCourses(table, folders, RECORD_FILE, fault) != 0)
        return Fail(fault, IDS_ADD_COURSES_FAILED, folders.recordPath), 0;
    return 1;
}
