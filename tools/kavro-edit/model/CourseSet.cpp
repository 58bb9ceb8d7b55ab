#include "CourseSet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "RaceCoreLock.h"
#include "base/Messages.h"
#include "course/CourseLoader.h"
#include "course/Records.h"
#include "course/ReplaceFile.h"
#include "course/RoadMask.h"

namespace {

// An error text in the player's language (as it stands without a
// translator: --check and the tests).
std::string Text(const char* text, std::initializer_list<std::string> args = {}) {
    return TranslatedText("CourseSet", text, args);
}

constexpr const char* TEMPLATE_FILE = "data/RECORD.DA_";
constexpr size_t MAX_TEXT_BYTES = 1 << 20;  // far above 16 course blocks
constexpr int MAX_MEMBERS = 64;
constexpr size_t MAX_ARCHIVE_BYTES = size_t(MAX_MEMBERS) * (MEMBER_HEADER_SIZE + 2 * MAX_MEMBER_LENGTH);

// A cleared ranking place, as the data set's records template has them: a
// time of 9:59.999 that any finished race beats.
void ClearRanking(RankEntry ranking[RANK_PLACES]) {
    for (int i = 0; i < RANK_PLACES; ++i) {
        ranking[i] = RankEntry{};
        std::strcpy(ranking[i].name, "-----");
        ranking[i].time = 599999;
    }
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A whole file; false when it cannot be read or is longer than limit.
bool ReadBytes(const std::string& path, std::string& out, size_t limit = SIZE_MAX) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char chunk[65536];
    size_t n;
    while (out.size() <= limit && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    bool ok = !std::ferror(f) && out.size() <= limit;
    std::fclose(f);
    return ok;
}

bool ReadText(const std::string& path, std::string& out) { return ReadBytes(path, out, MAX_TEXT_BYTES); }

// A FILE reading text from memory (fmemopen refuses an empty buffer).
FILE* OpenText(const std::string& text) {
    static const char empty[] = "\n";
    return text.empty() ? fmemopen(const_cast<char*>(empty), 1, "r")
                        : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
}

// While the game's loader runs: the course table, the folders and the
// message sink are the loader's own, and everything is put back after.
class LoaderScope {
public:
    LoaderScope() : guard_(RaceCoreLock()), saved_(std::make_unique<CourseTableType>(CourseTable)) {
        savedInstall_ = installDir;
        savedRecordDir_ = recordDir;
        savedRecordPath_ = recordPath;
        for (Course& c : CourseTable.courses) c.tiles = nullptr;  // owned by the saved table
        CourseTable = CourseTableType{};
        SetMessageSink([this](int, const char* text) {
            message = text ? text : "";
            for (char& ch : message)
                if (ch == '\n') ch = ' ';
            while (!message.empty() && message.back() == ' ') message.pop_back();
        });
    }
    ~LoaderScope() {
        SetMessageSink({});
        FreeCourses();
        CourseTable = *saved_;
        installDir = savedInstall_;
        recordDir = savedRecordDir_;
        recordPath = savedRecordPath_;
    }
    // Runs the game's course list reader on text with the archive at
    // archivePath; -1 on a fault (message holds the loader's text).
    int ReadList(const std::string& text, const std::string& archivePath, bool* oldFormat = nullptr) {
        FILE* f = OpenText(text);
        if (!f) return -1;
        FreeCourses();
        int r = ReadCourseList(f, archivePath, oldFormat);
        std::fclose(f);
        return r;
    }
    std::string message;

private:
    std::lock_guard<std::mutex> guard_;
    std::unique_ptr<CourseTableType> saved_;
    std::string savedInstall_, savedRecordDir_, savedRecordPath_;
};

void CopyBlock(const Course& from, CourseBlockData& to) {
    to.allowance = Allowance{from.timeLimit, from.lapExtension};
    std::copy_n(from.lapRanking, RANK_PLACES, to.lapRanking);
    std::copy_n(from.totalRanking, RANK_PLACES, to.totalRanking);
}

// A field into a fixed text, cut to fit as the loader does.
void CopyText(char* to, size_t size, const char* from) {
    size_t n = std::min(std::strlen(from), size - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

Course BlockCourse(const CourseBlockData& b) {
    Course c;
    c.timeLimit = b.allowance.timeLimit;
    c.lapExtension = b.allowance.lapExtension;
    std::copy_n(b.lapRanking, RANK_PLACES, c.lapRanking);
    std::copy_n(b.totalRanking, RANK_PLACES, c.totalRanking);
    return c;
}

std::string BlocksText(const std::vector<CourseBlockData>& blocks) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    if (!f) return {};
    for (const CourseBlockData& b : blocks) WriteCourseBlock(f, BlockCourse(b));
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

std::string RecordsText(int laps, const std::string& prefix, const std::vector<CourseBlockData>& blocks) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    if (!f) return {};
    WriteRecordsHeader(f, laps, prefix.c_str());
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text + BlocksText(blocks);
}

// Writes bytes to a temporary file beside path (kept open until finished).
bool WriteTemp(const std::string& path, const void* data, size_t size, ReplaceFile& out, std::string& error) {
    if (!BeginReplace(path, out)) {
        error = Text(KAVRO_TEXT("CourseSet", "cannot write in the folder of %1: %2"), {path, std::strerror(errno)});
        return false;
    }
    if ((size > 0 && std::fwrite(data, 1, size, out.file) != size) || std::fflush(out.file) != 0 ||
        std::ferror(out.file)) {
        error = Text(KAVRO_TEXT("CourseSet", "cannot write %1: %2"), {path, std::strerror(errno)});
        AbandonReplace(out);
        return false;
    }
    return true;
}

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The members of an archive file held in memory, decoded. False, with what
// is wrong in damage, unless the file is the header and whole members up
// to its last byte.
bool ReadMembers(const std::string& file, std::vector<ByteBlock>& members, std::string& damage) {
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    const size_t size = file.size();
    if (size < ARCHIVE_HEADER_SIZE || Le32(data) != ARCHIVE_MAGIC) {
        damage = Text(KAVRO_TEXT("CourseSet", "it is no course archive"));
        return false;
    }
    size_t at = ARCHIVE_HEADER_SIZE;
    while (at < size) {
        const std::string which = std::to_string(members.size() + 1);
        if (members.size() == size_t(MAX_MEMBERS)) {
            damage = Text(KAVRO_TEXT("CourseSet", "it has more than %1 members"), {std::to_string(MAX_MEMBERS)});
            return false;
        }
        // Sizes are compared with what is left, so no sum can wrap.
        if (size - at < MEMBER_HEADER_SIZE || Le32(data + at) > size - at - MEMBER_HEADER_SIZE) {
            damage = Text(KAVRO_TEXT("CourseSet", "member %1 is cut short"), {which});
            return false;
        }
        const size_t length = MEMBER_HEADER_SIZE + size_t(Le32(data + at));
        std::optional<ByteBlock> m = HuffmanDecode(data + at, length);
        if (!m) {
            damage = Text(KAVRO_TEXT("CourseSet", "member %1 is malformed"), {which});
            return false;
        }
        members.push_back(std::move(*m));
        at += length;
    }
    return true;
}

}  // namespace

bool ReadCourseBlocks(const std::string& text, std::vector<CourseBlockData>& out) {
    FILE* f = OpenText(text);
    if (!f) return false;
    RecordFields fields;
    bool ok = true;
    while (out.size() < size_t(MAX_COURSES)) {
        int n = ReadRecordLine(f, fields);
        if (n == RECORD_LINE_ERROR) {
            ok = false;
            break;
        }
        if (fields[0][0] == '\0') break;
        CourseBlockData b;
        b.allowance = Allowance{RecordFieldValue(fields[0]), RecordFieldValue(fields[1])};
        for (RankEntry* ranking : {b.lapRanking, b.totalRanking})
            for (int i = 0; i < RANK_PLACES && ok; ++i) {
                if (ReadRecordLine(f, fields) == RECORD_LINE_ERROR) ok = false;
                RankEntry& e = ranking[i];
                CopyText(e.name, sizeof e.name, fields[0]);
                e.time = uint32_t(RecordFieldValue(fields[1]));
                CopyText(e.tag, sizeof e.tag, fields[2][0] ? fields[2] : "-");
            }
        if (!ok) break;
        out.push_back(b);
    }
    std::fclose(f);
    return ok;
}

std::string CourseSet::ArchivePath() const { return folder_ + "/" + ARCHIVE_FILE; }

bool CourseSet::Open(const std::string& dir, std::string* error, bool edit) {
    *this = CourseSet{};
    auto fail = [&](const std::string& why) {
        *this = CourseSet{};
        if (error) *error = why;
        return false;
    };
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(Text(KAVRO_TEXT("CourseSet", "%1 is not a folder"), {dir}));
    folder_ = dir;
    // The lock first, so that what is read below is what no other editor
    // or game changes while the set is open.
    if (edit) {
        switch (lock_.LockForEditing(dir)) {
            case SetLockResult::Held: break;
            case SetLockResult::HeldByEditor:
                readOnlyReason_ = Text(KAVRO_TEXT("CourseSet", "another course editor has this course set open"));
                break;
            case SetLockResult::HeldByGame:
                readOnlyReason_ = Text(KAVRO_TEXT("CourseSet", "the game is running on this course set"));
                break;
            case SetLockResult::Failed:
                readOnlyReason_ = Text(KAVRO_TEXT("CourseSet", "the course set cannot be locked: %1"), {std::strerror(errno)});
                break;
        }
    } else {
        readOnlyReason_ = Text(KAVRO_TEXT("CourseSet", "opened for checking only"));
    }
    const std::string archivePath = ArchivePath();
    if (IsFile(dir + "/" + RECORD_FILE)) {
        recordsPath_ = dir + "/" + RECORD_FILE;
        if (IsFile(dir + "/" + TEMPLATE_FILE)) templatePath_ = dir + "/" + TEMPLATE_FILE;
    } else if (IsFile(dir + "/" + TEMPLATE_FILE)) {
        recordsPath_ = dir + "/" + TEMPLATE_FILE;
        recordsIsTemplate_ = true;
    } else {
        return fail(Text(KAVRO_TEXT("CourseSet", "no records file %1 nor its template %2"), {dir + "/" + RECORD_FILE, TEMPLATE_FILE}));
    }
    std::string records;
    if (!ReadText(recordsPath_, records)) return fail(Text(KAVRO_TEXT("CourseSet", "cannot read %1"), {recordsPath_}));
    diskRecords_ = records;

    // Every member of the archive, decoded. The whole file must be whole
    // members: a member cut short or malformed anywhere is an error, never
    // the end of the set, so that a save cannot drop what follows it.
    std::vector<ByteBlock> members;
    if (!ReadBytes(archivePath, diskArchive_, MAX_ARCHIVE_BYTES))
        return fail(Text(KAVRO_TEXT("CourseSet", "cannot read the course archive %1"), {archivePath}));
    std::string damage;
    if (!ReadMembers(diskArchive_, members, damage))
        return fail(Text(KAVRO_TEXT("CourseSet", "the course archive %1 is damaged: %2"), {archivePath, damage}));
    hasBonusMember_ = members.size() >= size_t(BONUS_MEMBER);
    if (hasBonusMember_) {
        const ByteBlock& b = members[BONUS_MEMBER - 1];
        if (!ReadCourseBlocks(std::string(b.begin(), b.end()), bonusBlocks_))
            return fail(Text(KAVRO_TEXT("CourseSet", "the archive's bonus course blocks are damaged")));
    }

    LoaderScope loader;
    installDir = dir;
    if (LoadRoadMask(ROAD_MASK_FILE) != 0) return fail(Text(KAVRO_TEXT("CourseSet", "cannot read %1: %2"), {dir + "/" + ROAD_MASK_FILE, loader.message}));
    std::copy_n(CourseTable.roadMask, 256, roadMask_);

    bool oldFormat = false;
    if (loader.ReadList(records, archivePath, &oldFormat) != 0)
        return fail(Text(KAVRO_TEXT("CourseSet", "the game cannot load %1: %2"), {recordsPath_, loader.message}));
    if (CourseTable.courseCount == 0) return fail(Text(KAVRO_TEXT("CourseSet", "%1 lists no course"), {recordsPath_}));
    recordBlocks_ = CourseTable.courseCount;
    raceLaps_ = CourseTable.raceLaps;
    prefix_ = CourseTable.coursePrefix;
    // The bonus courses while the records file has the ten main courses
    // only, as the game adds them.
    if (recordBlocks_ == 10 && hasBonusMember_ && !bonusBlocks_.empty()) {
        const ByteBlock& b = members[BONUS_MEMBER - 1];
        if (loader.ReadList(records + std::string(b.begin(), b.end()), archivePath) != 0)
            return fail(Text(KAVRO_TEXT("CourseSet", "the game cannot load the bonus courses: %1"), {loader.message}));
    }
    const int count = CourseTable.courseCount;
    for (int i = 0; i < count; ++i) {
        const Course& c = CourseTable.courses[i];
        Entry e;
        e.member = members[size_t(i)];
        const MapForm form = e.member[2] == '2' ? MapForm::Bytes : MapForm::Words;
        e.edit = EditCourse(MapOfCourse(c, form), Allowance{c.timeLimit, c.lapExtension});
        std::copy_n(c.lapRanking, RANK_PLACES, e.lapRanking);
        std::copy_n(c.totalRanking, RANK_PLACES, e.totalRanking);
        e.bonus = i >= recordBlocks_;
        courses_.push_back(std::move(e));
    }
    for (size_t j = size_t(count); j < members.size(); ++j) otherMembers_.push_back(std::move(members[j]));

    // The template, rewritten with the allowances when they change.
    if (!templatePath_.empty()) {
        std::string text;
        if (ReadText(templatePath_, text) && loader.ReadList(text, archivePath) == 0) {
            diskTemplate_ = text;
            templateLaps_ = CourseTable.raceLaps;
            templatePrefix_ = CourseTable.coursePrefix;
            for (int i = 0; i < CourseTable.courseCount; ++i) {
                CourseBlockData b;
                CopyBlock(CourseTable.courses[i], b);
                templateBlocks_.push_back(b);
            }
        } else {
            templatePath_.clear();  // a template the game cannot load is left alone
        }
    }
    return true;
}

void CourseSet::ReleaseLock() {
    lock_.Release();
    readOnlyReason_ = Text(KAVRO_TEXT("CourseSet", "the course set was opened again"));
}

bool CourseSet::SameFolder(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CourseSet::HasRecords(int index) const {
    const Entry& e = courses_[size_t(index)];
    RankEntry cleared[RANK_PLACES];
    ClearRanking(cleared);
    auto same = [](const RankEntry& a, const RankEntry& b) {
        return std::strcmp(a.name, b.name) == 0 && a.time == b.time && std::strcmp(a.tag, b.tag) == 0;
    };
    for (int i = 0; i < RANK_PLACES; ++i)
        if (!same(e.lapRanking[i], cleared[i]) || !same(e.totalRanking[i], cleared[i])) return true;
    return false;
}

void CourseSet::SetCurrent(int index) {
    if (index >= 0 && index < CourseCount()) current_ = index;
}

bool CourseSet::Edited() const {
    for (const Entry& e : courses_)
        if (e.edit.Edited()) return true;
    return false;
}

std::vector<int> CourseSet::RoundsToClear() const {
    std::vector<int> rounds;
    for (int i = 0; i < CourseCount(); ++i)
        if (courses_[size_t(i)].edit.MapEdited() && HasRecords(i)) rounds.push_back(RoundOf(i));
    return rounds;
}

SaveOutcome CourseSet::Save() {
    SaveOutcome out;
    if (!IsOpen()) {
        out.error = Text(KAVRO_TEXT("CourseSet", "no course set is open"));
        return out;
    }
    if (ReadOnly()) {
        out.error = Text(KAVRO_TEXT("CourseSet", "the course set is open read only: %1"), {readOnlyReason_});
        return out;
    }
    const int count = CourseCount();
    out.clearedRounds = RoundsToClear();

    // The blocks as they will be: allowances from the courses, rankings of
    // an edited map cleared.
    auto update = [&](CourseBlockData& b, int course) {
        const EditCourse& e = courses_[size_t(course)].edit;
        b.allowance = e.Times();
        if (e.MapEdited()) {
            ClearRanking(b.lapRanking);
            ClearRanking(b.totalRanking);
        }
    };
    std::vector<CourseBlockData> records(static_cast<size_t>(recordBlocks_));
    for (int i = 0; i < recordBlocks_; ++i) {
        std::copy_n(courses_[size_t(i)].lapRanking, RANK_PLACES, records[size_t(i)].lapRanking);
        std::copy_n(courses_[size_t(i)].totalRanking, RANK_PLACES, records[size_t(i)].totalRanking);
        update(records[size_t(i)], i);
    }
    // Bonus block b describes course 10 + b, template block t course t.
    std::vector<CourseBlockData> bonus = bonusBlocks_;
    bool bonusChanged = false;
    for (size_t b = 0; b < bonus.size(); ++b) {
        int course = 10 + int(b);
        if (course >= count || !courses_[size_t(course)].edit.Edited()) continue;
        if (courses_[size_t(course)].bonus) {
            std::copy_n(courses_[size_t(course)].lapRanking, RANK_PLACES, bonus[b].lapRanking);
            std::copy_n(courses_[size_t(course)].totalRanking, RANK_PLACES, bonus[b].totalRanking);
        }
        update(bonus[b], course);
        bonusChanged = true;
    }
    std::vector<CourseBlockData> templ = templateBlocks_;
    bool templateChanged = false;
    for (size_t t = 0; t < templ.size() && int(t) < count; ++t) {
        if (!courses_[t].edit.Edited()) continue;
        update(templ[t], int(t));
        templateChanged = true;
    }

    // The archive: the course maps, the other members as they were, the
    // bonus blocks.
    std::vector<ByteBlock> maps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const EditCourse& e = courses_[size_t(i)].edit;
        if (!e.MapEdited()) {
            maps[size_t(i)] = courses_[size_t(i)].member;
            continue;
        }
        GameCourse g;
        MakeGameCourse(e.Map(), e.Times(), g);
        maps[size_t(i)] = EncodeMapMember(g.course, e.Map().form == MapForm::Bytes);
    }
    std::string bonusText;
    ByteBlock archive = {0x01, 0x00, 0x28, 0x91, 1, 0, 0, 0};
    const size_t memberCount = size_t(count) + otherMembers_.size();
    for (size_t j = 0; j < memberCount; ++j) {
        const ByteBlock* data = j < size_t(count) ? &maps[j] : &otherMembers_[j - size_t(count)];
        ByteBlock text;
        if (j == size_t(BONUS_MEMBER - 1) && hasBonusMember_ && bonusChanged) {
            bonusText = BlocksText(bonus);
            text.assign(bonusText.begin(), bonusText.end());
            data = &text;
        }
        if (j == size_t(BONUS_MEMBER - 1) && hasBonusMember_) bonusText.assign(data->begin(), data->end());
        std::optional<ByteBlock> coded = HuffmanEncode(data->data(), uint32_t(data->size()));
        if (!coded) {
            out.error = Text(KAVRO_TEXT("CourseSet", "cannot compress course member %1"), {std::to_string(j + 1)});
            return out;
        }
        archive.insert(archive.end(), coded->begin(), coded->end());
    }
    const std::string recordsText = RecordsText(raceLaps_, prefix_, records);
    const std::string templateText = templateChanged ? RecordsText(templateLaps_, templatePrefix_, templ) : "";

    // Temporary files beside the old ones; nothing is replaced until all of
    // them are written and load.
    ReplaceFile archiveFile, recordsFile, templateFile;
    auto abandon = [&]() {
        AbandonReplace(archiveFile);
        AbandonReplace(recordsFile);
        AbandonReplace(templateFile);
    };
    if (!WriteTemp(ArchivePath(), archive.data(), archive.size(), archiveFile, out.error) ||
        !WriteTemp(recordsPath_, recordsText.data(), recordsText.size(), recordsFile, out.error) ||
        (templateChanged &&
         !WriteTemp(templatePath_, templateText.data(), templateText.size(), templateFile, out.error))) {
        abandon();
        return out;
    }
    {
        // What was written, read back by the game's loader from the files.
        LoaderScope loader;
        std::string written;
        auto check = [&](const std::string& text, int expect, const char* what) {
            if (loader.ReadList(text, archiveFile.tempPath) != 0) {
                out.error = Text(KAVRO_TEXT("CourseSet", "the game cannot load the written %1: %2"), {Text(what), loader.message});
                return false;
            }
            if (CourseTable.courseCount != expect) {
                out.error = Text(KAVRO_TEXT("CourseSet", "the written %1 gives %2 courses, not %3"),
                                 {Text(what), std::to_string(CourseTable.courseCount), std::to_string(expect)});
                return false;
            }
            for (int i = 0; i < expect && i < count; ++i) {
                const EditCourse& e = courses_[size_t(i)].edit;
                if (!(MapOfCourse(CourseTable.courses[i], e.Map().form) == e.Map())) {
                    out.error = Text(KAVRO_TEXT("CourseSet", "round %1 reads back with another map"), {std::to_string(i + 1)});
                    return false;
                }
            }
            return true;
        };
        bool ok = ReadText(recordsFile.tempPath, written) && check(written, recordBlocks_, KAVRO_TEXT("CourseSet", "records file"));
        if (ok && recordBlocks_ == 10 && count > 10) ok = check(written + bonusText, count, KAVRO_TEXT("CourseSet", "bonus courses"));
        if (ok && templateChanged)
            ok = ReadText(templateFile.tempPath, written) && check(written, int(templ.size()), KAVRO_TEXT("CourseSet", "records template"));
        if (!ok) {
            if (out.error.empty()) out.error = Text(KAVRO_TEXT("CourseSet", "cannot read back what was written"));
            abandon();
            return out;
        }
    }
    // Another program may have written the set since it was opened: its
    // files are not replaced by what this editor holds.
    {
        std::string now;
        for (const auto& [path, opened] : {std::pair{ArchivePath(), &diskArchive_}, std::pair{recordsPath_, &diskRecords_},
                                           std::pair{templatePath_, &diskTemplate_}}) {
            if (path.empty() || (path == templatePath_ && !templateChanged)) continue;
            if (!ReadBytes(path, now, MAX_ARCHIVE_BYTES) || now != *opened) {
                out.error = Text(KAVRO_TEXT("CourseSet", "%1 was changed on disk since it was opened (by another "
                                                        "program); open the set again to see the changes"),
                                 {path});
                abandon();
                return out;
            }
        }
    }
    // Renamed one after the other: the records files first, whose rankings
    // of changed maps are cleared, then the archive with the new maps. A
    // save cut short between them leaves the old maps with those rankings
    // cleared. When a later rename fails, the files already replaced get
    // their old bytes back.
    std::vector<std::pair<std::string, std::string>> replaced;  // path, old bytes
    auto finish = [&](ReplaceFile& file, const char* step) {
        if (onSaveStep) onSaveStep(step);
        const std::string path = file.path;
        const std::string& old = &file == &archiveFile ? diskArchive_ : &file == &recordsFile ? diskRecords_ : diskTemplate_;
        if (FinishReplace(file) != 0) {
            out.error = Text(KAVRO_TEXT("CourseSet", "cannot replace %1: %2"), {path, std::strerror(errno)});
            return false;
        }
        replaced.push_back({path, old});
        return true;
    };
    if (!finish(recordsFile, "records") || (templateChanged && !finish(templateFile, "template")) ||
        !finish(archiveFile, "archive")) {
        abandon();
        // Put back newest first: the archive never stands new beside old records.
        for (auto r = replaced.rbegin(); r != replaced.rend(); ++r) {
            ReplaceFile back;
            std::string ignored;
            if (!WriteTemp(r->first, r->second.data(), r->second.size(), back, ignored) || FinishReplace(back) != 0)
                out.error += Text(KAVRO_TEXT("CourseSet", "; %1 could not be put back"), {r->first});
        }
        return out;
    }
    if (onSaveStep) onSaveStep("done");
    diskArchive_.assign(archive.begin(), archive.end());
    diskRecords_ = recordsText;
    if (templateChanged) diskTemplate_ = templateText;
    for (const auto& r : replaced) out.written.push_back(r.first);

    // The files now hold the courses as they are.
    for (int i = 0; i < count; ++i) {
        Entry& e = courses_[size_t(i)];
        if (e.edit.MapEdited()) {
            ClearRanking(e.lapRanking);
            ClearRanking(e.totalRanking);
        }
        e.member = maps[size_t(i)];
        e.edit.MarkSaved();
    }
    bonusBlocks_ = bonus;
    templateBlocks_ = templ;
    out.ok = true;
    return out;
}
