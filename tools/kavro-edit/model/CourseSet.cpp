/*
 * Reads a folder's course set into a list of rounds, changes that list and writes it back. Open
 * fills courses_ and keeps the bytes of the files as read. The round functions reorder courses_
 * and set roundsChanged_, which makes Save hand over to SaveRounds. Both saves build the new files
 * in memory and pass them to WriteSet, which writes temporary files, loads them back, compares the
 * old files with the kept bytes and then renames. In courses_ the main rounds stand before the
 * bonus rounds, and the functions here keep it so.
 */
#include "CourseSet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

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
// Lets ReadBytes give up on an oversized file instead of taking it into memory whole.
constexpr size_t MAX_ARCHIVE_BYTES = size_t(MAX_MEMBERS) * (MEMBER_HEADER_SIZE + 2 * MAX_MEMBER_LENGTH);

// A cleared ranking place, as the data set's records template has them: a
// time of 9:59.999 that any finished race beats.
void ClearRanking(RankEntry ranking[RANK_PLACES]) {
    for (int i = 0; i < RANK_PLACES; ++i) {
        ranking[i] = RankEntry{};
        std::strcpy(ranking[i].name, "-----");
        // Milliseconds: 9 * 60000 + 59999. The tag keeps its default, and HasRecords compares
        // against this same entry, so a place differing in name, time or tag counts as a record.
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
    // The loop stops once out has grown past limit, so at most one chunk too many is held; the
    // size test after the loop then reports the failure. On false, out may hold part of the file.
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
    // Empty text is opened as a single newline. The stream reads the bytes of text where they lie,
    // so text must outlive the FILE; mode "r" does not write to them, which is why const can be
    // cast away.
    static const char empty[] = "\n";
    return text.empty() ? fmemopen(const_cast<char*>(empty), 1, "r")
                        : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
}

// The game's course list reader and road mask loader, run on a course
// table of the editor's own; a fault's text is kept on one line.
class Loader {
public:
    Loader() : table_(std::make_unique<CourseTableType>()) {}
    ~Loader() { FreeCourses(*table_); }
    // The destructor frees the courses of the table, so a copy would free them a second time.
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // The table object stays the same for the Loader's life while every ReadList replaces its
    // contents. A caller that holds this reference must take what it needs before the next
    // ReadList.
    const CourseTableType& Table() const { return *table_; }
    int LoadMask(const std::string& dir) {
        return Report(LoadRoadMask(dir, ROAD_MASK_FILE, table_->roadMask, &fault_));
    }
    // Runs the game's course list reader on text with the archive at
    // archivePath; -1 on a fault (message holds the loader's text).
    int ReadList(const std::string& text, const std::string& archivePath, bool* oldFormat = nullptr) {
        FILE* f = OpenText(text);
        if (!f) return -1;
        // The courses of the list read before are released first, since the reader fills the same
        // table again.
        FreeCourses(*table_);
        int r = ReadCourseList(*table_, f, archivePath, oldFormat, {}, &fault_);
        std::fclose(f);
        return Report(r);
    }
    std::string message;

private:
    // Passes result through and sets message only on a fault. A text like "bad line\nin block 2\n"
    // becomes "bad line in block 2".
    int Report(int result) {
        if (result == 0) return 0;
        message = fault_;
        for (char& ch : message)
            if (ch == '\n') ch = ' ';
        while (!message.empty() && message.back() == ' ') message.pop_back();
        return result;
    }
    std::unique_ptr<CourseTableType> table_;
    std::string fault_;
};

// Takes over what a text block holds: the two times and both rankings. The map is not part of it;
// BlockCourse goes the other way.
void CopyBlock(const Course& from, CourseBlockData& to) {
    to.allowance = Allowance{from.timeLimit, from.lapExtension};
    std::copy_n(from.lapRanking, RANK_PLACES, to.lapRanking);
    std::copy_n(from.totalRanking, RANK_PLACES, to.totalRanking);
}

// A field into a fixed text, cut to fit as the loader does.
void CopyText(char* to, size_t size, const char* from) {
    // size must be at least 1, as one byte is kept for the terminator: with size 6, "ABCDEFG"
    // becomes "ABCDE".
    size_t n = std::min(std::strlen(from), size - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// WriteCourseBlock takes a whole Course, so the block is wrapped in one; whatever else a Course
// has stays at its defaults.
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
    // buffer and size are brought up to date by fclose, so the text is copied only after it. The
    // stream allocated the buffer and leaves freeing it to the caller.
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// The header with the laps and the name prefix, followed by the blocks in order. If the memory
// stream cannot be opened the text comes back empty; the read-back in WriteSet checks the course
// count of what was written.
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
    // On true the caller owns out and must end it with FinishReplace or AbandonReplace. On false
    // nothing is left open and error is set.
    if (!BeginReplace(path, out)) {
        error = Text(KAVRO_TEXT("CourseSet", "cannot write in the folder of %1: %2"), {path, std::strerror(errno)});
        return false;
    }
    // Flushing here brings a full disk to light before any file is replaced, and lets WriteSet
    // read the file back by its name while it is still open. With size 0 the write is skipped.
    if ((size > 0 && std::fwrite(data, 1, size, out.file) != size) || std::fflush(out.file) != 0 ||
        std::ferror(out.file)) {
        // The text is made before AbandonReplace, whose own calls could change errno.
        error = Text(KAVRO_TEXT("CourseSet", "cannot write %1: %2"), {path, std::strerror(errno)});
        AbandonReplace(out);
        return false;
    }
    return true;
}

// Lowest byte first: 01 00 28 91 gives 0x91280001. Each byte is widened to 32 unsigned bits before
// the shift, as a high byte moved by 24 would not fit a signed int.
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
    // A file that ends right after the header passes with no members.
    size_t at = ARCHIVE_HEADER_SIZE;
    while (at < size) {
        const std::string which = std::to_string(members.size() + 1);
        // Tested before the next member is decoded, so 64 members pass and the start of a 65th is
        // refused.
        if (members.size() == size_t(MAX_MEMBERS)) {
            damage = Text(KAVRO_TEXT("CourseSet", "it has more than %1 members"), {std::to_string(MAX_MEMBERS)});
            return false;
        }
        // Sizes are compared with what is left, so no sum can wrap.
        if (size - at < MEMBER_HEADER_SIZE || Le32(data + at) > size - at - MEMBER_HEADER_SIZE) {
            damage = Text(KAVRO_TEXT("CourseSet", "member %1 is cut short"), {which});
            return false;
        }
        // The size field counts the coded bytes without the member's header. A field of 100 makes
        // the member 100 bytes plus the header long, and the next one starts right there.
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

// Appends to out, at most until it holds MAX_COURSES blocks. One block is a line with the two
// times, then RANK_PLACES lines of lap ranking and RANK_PLACES of total ranking. On false, the
// blocks read before the fault are still in out.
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
        // An empty first field where a block should start ends the list, whatever follows it.
        if (fields[0][0] == '\0') break;
        CourseBlockData b;
        b.allowance = Allowance{RecordFieldValue(fields[0]), RecordFieldValue(fields[1])};
        for (RankEntry* ranking : {b.lapRanking, b.totalRanking})
            for (int i = 0; i < RANK_PLACES && ok; ++i) {
                if (ReadRecordLine(f, fields) == RECORD_LINE_ERROR) ok = false;
                RankEntry& e = ranking[i];
                CopyText(e.name, sizeof e.name, fields[0]);
                e.time = uint32_t(RecordFieldValue(fields[1]));
                // A line without a third field gets the tag "-".
                CopyText(e.tag, sizeof e.tag, fields[2][0] ? fields[2] : "-");
            }
        // A fault inside the rankings drops the whole block, so out never gets one that is half
        // filled.
        if (!ok) break;
        out.push_back(b);
    }
    std::fclose(f);
    return ok;
}

std::string CourseSet::ArchivePath() const { return folder_ + "/" + ARCHIVE_FILE; }

// Loads the set in dir, with edit also taking the lock. The order matters: lock, files, archive
// members, bonus text, then the loader's view of it all, from which the rounds are built. On false
// the object is an empty set again.
bool CourseSet::Open(const std::string& dir, std::string* error, bool edit) {
    *this = CourseSet{};
    // Callers build why from members such as recordsPath_ before the reset here clears them. error
    // may be null.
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
        // Not getting the lock does not fail the open: the set is still read, with a reason that
        // Save reports when it refuses.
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
        // The records file wins over the template. When only the template exists it becomes
        // recordsPath_ itself and templatePath_ stays empty, so a save does not write the same
        // file twice.
        if (IsFile(dir + "/" + TEMPLATE_FILE)) templatePath_ = dir + "/" + TEMPLATE_FILE;
    } else if (IsFile(dir + "/" + TEMPLATE_FILE)) {
        recordsPath_ = dir + "/" + TEMPLATE_FILE;
        recordsIsTemplate_ = true;
    } else {
        return fail(Text(KAVRO_TEXT("CourseSet", "no records file %1 nor its template %2"), {dir + "/" + RECORD_FILE, TEMPLATE_FILE}));
    }
    std::string records;
    if (!ReadText(recordsPath_, records)) return fail(Text(KAVRO_TEXT("CourseSet", "cannot read %1"), {recordsPath_}));
    // The exact bytes are kept for WriteSet, which compares them with the disk before replacing
    // anything and puts them back if a rename fails.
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
    // BONUS_MEMBER counts from 1 and the vector from 0: member 17 is members[16], and there must
    // be at least 17 of them.
    hasBonusMember_ = members.size() >= size_t(BONUS_MEMBER);
    if (hasBonusMember_) {
        const ByteBlock& b = members[BONUS_MEMBER - 1];
        if (!ReadCourseBlocks(std::string(b.begin(), b.end()), bonusBlocks_))
            return fail(Text(KAVRO_TEXT("CourseSet", "the archive's bonus course blocks are damaged")));
    }

    Loader loader;
    const CourseTableType& table = loader.Table();
    if (loader.LoadMask(dir) != 0) return fail(Text(KAVRO_TEXT("CourseSet", "cannot read %1: %2"), {dir + "/" + ROAD_MASK_FILE, loader.message}));
    // Copied out because the loader and its table end with this function.
    std::copy_n(table.roadMask, 256, roadMask_);

    bool oldFormat = false;
    if (loader.ReadList(records, archivePath, &oldFormat) != 0)
        return fail(Text(KAVRO_TEXT("CourseSet", "the game cannot load %1: %2"), {recordsPath_, loader.message}));
    if (table.courseCount == 0) return fail(Text(KAVRO_TEXT("CourseSet", "%1 lists no course"), {recordsPath_}));
    // Taken before the bonus blocks are added: reading the longer list below changes
    // table.courseCount, and the difference is what marks a round as bonus.
    recordBlocks_ = table.courseCount;
    raceLaps_ = table.raceLaps;
    prefix_ = table.coursePrefix;
    // The bonus courses while the records file has the main courses only,
    // as the game adds them (it does so to a set of ten): their blocks take
    // the members after the main courses'. A records file that holds them
    // already leaves no room for them.
    bonusBase_ = 10;
    // With 10 courses in the records file and 6 bonus blocks the sum is 16 and the bonus rounds
    // are added from index 10. With 16 courses already there it would be 22, so none are added and
    // the blocks are taken to describe the courses from index 10 on.
    if (hasBonusMember_ && !bonusBlocks_.empty() && recordBlocks_ + int(bonusBlocks_.size()) <= MAX_COURSES) {
        bonusBase_ = recordBlocks_;
        const ByteBlock& b = members[BONUS_MEMBER - 1];
        // The bonus text is put behind the records text and the whole is read again as one list.
        if (loader.ReadList(records + std::string(b.begin(), b.end()), archivePath) != 0)
            return fail(Text(KAVRO_TEXT("CourseSet", "the game cannot load the bonus courses: %1"), {loader.message}));
    }
    const int count = table.courseCount;
    for (int i = 0; i < count; ++i) {
        const Course& c = table.courses[i];
        Entry e;
        e.member = members[size_t(i)];
        // The third byte of the decoded member tells the form of the map. It is kept with the map
        // so that a later save encodes it in the same form.
        const MapForm form = e.member[2] == '2' ? MapForm::Bytes : MapForm::Words;
        e.edit = EditCourse(MapOfCourse(c, form), Allowance{c.timeLimit, c.lapExtension});
        std::copy_n(c.lapRanking, RANK_PLACES, e.lapRanking);
        std::copy_n(c.totalRanking, RANK_PLACES, e.totalRanking);
        e.bonus = i >= recordBlocks_;
        // The round's place in the files, which stays the same while rounds move. SaveRounds and
        // ReplaysFollow use it to find what belonged to the round; below zero means that the files
        // do not have it yet.
        e.origin = i;
        courses_.push_back(std::move(e));
    }
    fileCourses_ = count;
    // What the archive holds beyond the courses is kept for the next save. With 16 courses and 17
    // members, otherMembers_[0] is the bonus text.
    for (size_t j = size_t(count); j < members.size(); ++j) otherMembers_.push_back(std::move(members[j]));

    // The template, rewritten with the allowances when they change.
    if (!templatePath_.empty()) {
        std::string text;
        // This reuses the loader and so overwrites table. The rounds are already built by now, and
        // count still holds the number of the set's courses.
        if (ReadText(templatePath_, text) && loader.ReadList(text, archivePath) == 0) {
            diskTemplate_ = text;
            templateLaps_ = table.raceLaps;
            templatePrefix_ = table.coursePrefix;
            for (int i = 0; i < table.courseCount; ++i) {
                CourseBlockData b;
                CopyBlock(table.courses[i], b);
                templateBlocks_.push_back(b);
                // The template may list more courses than the set has. All its blocks are kept,
                // but only those with a round are attached to one.
                if (i < count) {
                    courses_[size_t(i)].templ = true;
                    courses_[size_t(i)].templBlock = b;
                }
            }
        } else {
            templatePath_.clear();  // a template the game cannot load is left alone
        }
    }
    return true;
}

// The set stays loaded but can no longer be saved: with the lock gone, another program may write
// the files, so a read-only reason is set.
void CourseSet::ReleaseLock() {
    lock_.Release();
    readOnlyReason_ = Text(KAVRO_TEXT("CourseSet", "the course set was opened again"));
}

// Compares device and inode, so two spellings of a path or a link to the folder count as the same.
// A path that cannot be examined matches nothing.
bool CourseSet::SameFolder(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// True when at least one place in either ranking differs from a cleared one. index must be a valid
// round; it is not checked.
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
    // An index outside the list leaves the current round as it is.
    if (index >= 0 && index < CourseCount()) current_ = index;
}

bool CourseSet::Edited() const {
    // A change to the list counts even when the rounds have been put back in their old order by
    // hand.
    if (roundsChanged_) return true;
    for (const Entry& e : courses_)
        if (e.edit.Edited()) return true;
    return false;
}

// Only reports, for the user's information: rounds whose map changed and which have times to lose.
// The clearing itself is done by the save.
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
    // The rest of this function relies on round i still being block i and member i of the files.
    // Once rounds were added, removed, moved or regrouped, that no longer holds.
    if (roundsChanged_) return SaveRounds();
    const int count = CourseCount();
    // Collected before the save finishes, as clearing the rankings and MarkSaved would leave
    // nothing to find.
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
    // Bonus block b describes course bonusBase_ + b, template block t course t.
    std::vector<CourseBlockData> bonus = bonusBlocks_;
    bool bonusChanged = false;
    for (size_t b = 0; b < bonus.size(); ++b) {
        int course = bonusBase_ + int(b);
        // A block whose course was not edited stays as read. If that holds for all of them, the
        // bonus member is written back with its old text.
        if (course >= count || !courses_[size_t(course)].edit.Edited()) continue;
        // Only a bonus round has its current rankings from this block. For a course that the
        // records file lists itself, the block keeps its own rankings and takes just the times, or
        // cleared places if the map changed.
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
        // Without an edited course among its blocks the template is not written at all.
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
            // An unchanged map goes back with the very bytes it was read as, not through the
            // encoder.
            maps[size_t(i)] = courses_[size_t(i)].member;
            continue;
        }
        GameCourse g;
        MakeGameCourse(e.Map(), e.Times(), g);
        maps[size_t(i)] = EncodeMapMember(g.course, e.Map().form == MapForm::Bytes);
    }
    std::string bonusText;
    // The archive starts with these eight bytes, and the coded members follow with no gap, as
    // ReadMembers walks them.
    ByteBlock archive = {0x01, 0x00, 0x28, 0x91, 1, 0, 0, 0};
    const size_t memberCount = size_t(count) + otherMembers_.size();
    for (size_t j = 0; j < memberCount; ++j) {
        // Members below count are the maps, the rest the kept ones: with 16 courses, j = 16 takes
        // otherMembers_[0].
        const ByteBlock* data = j < size_t(count) ? &maps[j] : &otherMembers_[j - size_t(count)];
        ByteBlock text;
        if (j == size_t(BONUS_MEMBER - 1) && hasBonusMember_ && bonusChanged) {
            bonusText = BlocksText(bonus);
            text.assign(bonusText.begin(), bonusText.end());
            data = &text;
        }
        // The text is needed even when unchanged, since WriteSet reads the records and the bonus
        // blocks back together. data may point at text, which is a copy, so assigning to bonusText
        // does not disturb it.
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

    // A null template text leaves that file alone, and a count of 0 skips the check with the bonus
    // courses. On false the rounds keep their edited state, so the user can try again.
    if (!WriteSet(archive, recordsText, templateChanged ? &templateText : nullptr, bonusText, recordBlocks_,
                  count > recordBlocks_ ? count : 0, int(templ.size()), out))
        return out;

    // The files now hold the courses as they are.
    for (int i = 0; i < count; ++i) {
        Entry& e = courses_[size_t(i)];
        if (e.edit.MapEdited()) {
            ClearRanking(e.lapRanking);
            ClearRanking(e.totalRanking);
        }
        // The next save reuses these bytes for as long as the map stays unedited.
        e.member = maps[size_t(i)];
        e.edit.MarkSaved();
    }
    bonusBlocks_ = bonus;
    templateBlocks_ = templ;
    out.ok = true;
    return out;
}

// Replaces the files of the set together: write temporaries, load them, compare the old files,
// rename. The expect values are the course counts the loader must find in the records, in the
// records with the bonus blocks, and in the template. On false out.error is set.
bool CourseSet::WriteSet(const ByteBlock& archive, const std::string& recordsText, const std::string* templateText,
                         const std::string& bonusText, int expectRecords, int expectWithBonus, int expectTemplate,
                         SaveOutcome& out) {
    const bool templateChanged = templateText != nullptr;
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
         !WriteTemp(templatePath_, templateText->data(), templateText->size(), templateFile, out.error))) {
        abandon();
        return false;
    }
    {
        // What was written, read back by the game's loader from the files.
        Loader loader;
        const CourseTableType& table = loader.Table();
        std::string written;
        auto check = [&](const std::string& text, int expect, const char* what) {
            // The new archive is still under its temporary name, so the lists are checked against
            // the maps about to be installed and not the old ones.
            if (loader.ReadList(text, archiveFile.tempPath) != 0) {
                out.error = Text(KAVRO_TEXT("CourseSet", "the game cannot load the written %1: %2"), {Text(what), loader.message});
                return false;
            }
            if (table.courseCount != expect) {
                out.error = Text(KAVRO_TEXT("CourseSet", "the written %1 gives %2 courses, not %3"),
                                 {Text(what), std::to_string(table.courseCount), std::to_string(expect)});
                return false;
            }
            // Each map is compared with the one in the editor, so a fault in encoding shows before
            // the old archive is replaced. The second limit is for a list that has more courses
            // than the editor holds.
            for (int i = 0; i < expect && i < CourseCount(); ++i) {
                const EditCourse& e = courses_[size_t(i)].edit;
                if (!(MapOfCourse(table.courses[i], e.Map().form) == e.Map())) {
                    out.error = Text(KAVRO_TEXT("CourseSet", "round %1 reads back with another map"), {std::to_string(i + 1)});
                    return false;
                }
            }
            return true;
        };
        bool ok = ReadText(recordsFile.tempPath, written) && check(written, expectRecords, KAVRO_TEXT("CourseSet", "records file"));
        // written still holds the records text here; the template check below overwrites it, so it
        // must come after this one.
        if (ok && expectWithBonus > 0) ok = check(written + bonusText, expectWithBonus, KAVRO_TEXT("CourseSet", "bonus courses"));
        if (ok && templateChanged)
            ok = ReadText(templateFile.tempPath, written) && check(written, expectTemplate, KAVRO_TEXT("CourseSet", "records template"));
        if (!ok) {
            // A temporary file that could not be read leaves no text of its own.
            if (out.error.empty()) out.error = Text(KAVRO_TEXT("CourseSet", "cannot read back what was written"));
            abandon();
            return false;
        }
    }
    // Another program may have written the set since it was opened: its
    // files are not replaced by what this editor holds.
    {
        std::string now;
        for (const auto& [path, opened] : {std::pair{ArchivePath(), &diskArchive_}, std::pair{recordsPath_, &diskRecords_},
                                           std::pair{templatePath_, &diskTemplate_}}) {
            if (path.empty() || (path == templatePath_ && !templateChanged)) continue;
            // The contents are compared, not the times of the files. A file that can no longer be
            // read counts as changed too. The template is compared only when it is about to be
            // replaced.
            if (!ReadBytes(path, now, MAX_ARCHIVE_BYTES) || now != *opened) {
                out.error = Text(KAVRO_TEXT("CourseSet", "%1 was changed on disk since it was opened (by another "
                                                        "program); open the set again to see the changes"),
                                 {path});
                abandon();
                return false;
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
        // Copied first, because FinishReplace is free to change the file object it ends.
        const std::string path = file.path;
        // The old bytes were found equal to the disk just above, so they are what a failed save
        // has to restore.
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
        // Drops the temporary files that were not renamed yet; the files already renamed are
        // handled by the loop that follows.
        abandon();
        // Put back newest first: the archive never stands new beside old records.
        for (auto r = replaced.rbegin(); r != replaced.rend(); ++r) {
            ReplaceFile back;
            std::string ignored;
            // A failed restore is added to the error that stopped the save, so the user learns of
            // both.
            if (!WriteTemp(r->first, r->second.data(), r->second.size(), back, ignored) || FinishReplace(back) != 0)
                out.error += Text(KAVRO_TEXT("CourseSet", "; %1 could not be put back"), {r->first});
        }
        return false;
    }
    if (onSaveStep) onSaveStep("done");
    // The kept bytes must follow the disk. Otherwise the next save would take this one's files for
    // another program's changes and refuse.
    diskArchive_.assign(archive.begin(), archive.end());
    diskRecords_ = recordsText;
    if (templateChanged) diskTemplate_ = *templateText;
    for (const auto& r : replaced) out.written.push_back(r.first);
    return true;
}

int CourseSet::MainRounds() const {
    int n = 0;
    for (const Entry& e : courses_) n += e.bonus ? 0 : 1;
    return n;
}

std::string CourseSet::BonusNote() const {
    const int main = MainRounds();
    // No note when the set has no bonus rounds or exactly ten main rounds; 8 main and 2 bonus
    // rounds get one.
    if (main == CourseCount() || main == 10) return {};
    return Text(KAVRO_TEXT("CourseSet", "the bonus rounds are played only after a set of ten main rounds is cleared; "
                                        "this set has %1 main rounds"),
                {std::to_string(main)});
}

CourseMap CourseSet::NewCourseMap(uint16_t wall) {
    // A loop six tiles wide round an island of wall, its corners rounded
    // (a square corner would hold the car), the start on its left side
    // heading up, the check gate across its right side.
    CourseMap m;
    m.form = MapForm::Bytes;
    m.width = m.height = 64;
    m.tiles.assign(64 * 64, wall);
    // The tile's centre lies in the rectangle [x0, x1) x [y0, y1) with
    // corners rounded to radius.
    auto inside = [](int c, int r, double x0, double y0, double x1, double y1, double radius) {
        const double x = c + 0.5, y = r + 0.5;
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // The distance from the nearest point of the rectangle shrunk by radius; it is zero away
        // from the edges. For the outer shape, tile (8, 8) has 9.5 both ways, 180.5 against 100,
        // and is cut off. Tile (8, 32) has 9.5 in one direction only, 90.25, and is inside.
        const double dx = x - std::clamp(x, x0 + radius, x1 - radius);
        const double dy = y - std::clamp(y, y0 + radius, y1 - radius);
        return dx * dx + dy * dy <= radius * radius;
    };
    // Road is what lies in the outer shape from 8 to 56 but not in the inner one from 14 to 50,
    // which leaves six tiles on each side.
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c)
            if (inside(c, r, 8, 8, 56, 56, 10) && !inside(c, r, 14, 14, 50, 50, 4))
                m.tiles[size_t(r) * 64 + size_t(c)] = ASPHALT_FIRST;
    // The line fills columns 8 to 13 of row 32, the full width of the left side. The start lies
    // two rows below it, so a car heading up crosses it.
    for (int c = 8; c < 14; ++c) m.tiles[size_t(32) * 64 + size_t(c)] = START_LINE_TILE;
    m.startColumn = 10;
    m.startRow = 34;
    // Both gates are one row high and span the six columns of their side. The last number is -1 on
    // the left and 1 on the right, since a lap that goes up on the left comes down on the right.
    m.gates[0] = Gate{8, 32, 14, 33, 0, -1};
    m.gates[1] = Gate{50, 32, 56, 33, 0, 1};
    m.checkGate = 1;
    return m;
}

// Puts a new round behind the last main round and returns its index, or -1 when no set is open or
// the list is full. With 8 main and 2 bonus rounds it becomes index 8 and the bonus rounds move
// up.
int CourseSet::AddRound(uint16_t wall) {
    if (!IsOpen() || CourseCount() >= MAX_COURSES) return -1;
    Entry e;
    // front() needs a round to exist: Open refuses a set without courses and DeleteRound keeps the
    // last main round.
    e.edit = EditCourse(NewCourseMap(wall), courses_.front().edit.Times());
    ClearRanking(e.lapRanking);
    ClearRanking(e.totalRanking);
    const int at = MainRounds();
    courses_.insert(courses_.begin() + at, std::move(e));
    // Rounds from at on moved up by one, so the index follows to keep the same round shown.
    if (current_ >= at) ++current_;
    roundsChanged_ = true;
    return at;
}

int CourseSet::CopyRound(int index) {
    if (!IsOpen() || index < 0 || index >= CourseCount() || CourseCount() >= MAX_COURSES) return -1;
    // This reference points into courses_ and ends with the insert below, so all that is taken
    // from it is taken before.
    const Entry& from = courses_[size_t(index)];
    Entry e;
    e.edit = EditCourse(from.edit.Map(), from.edit.Times());
    // The copy starts out as unedited even when its source was edited, and the source's member
    // then still has the old map. Left empty, the member makes SaveRounds encode the copy's map.
    if (!from.edit.MapEdited()) e.member = from.member;
    e.bonus = from.bonus;
    // The times were driven on the original round, so the copy starts with cleared rankings.
    ClearRanking(e.lapRanking);
    ClearRanking(e.totalRanking);
    courses_.insert(courses_.begin() + index + 1, std::move(e));
    if (current_ > index) ++current_;
    roundsChanged_ = true;
    return index + 1;
}

bool CourseSet::DeleteRound(int index) {
    if (!IsOpen() || index < 0 || index >= CourseCount()) return false;
    // One main round must remain, since Open refuses a records file that lists no course. Bonus
    // rounds can all be deleted.
    if (!courses_[size_t(index)].bonus && MainRounds() == 1) return false;
    courses_.erase(courses_.begin() + index);
    // With round 5 current, deleting 3 gives 4. Deleting the current round shows the one that
    // moved into its place, or the new last one if it stood at the end.
    if (current_ > index || current_ >= CourseCount()) current_ = std::max(0, current_ - 1);
    roundsChanged_ = true;
    return true;
}

// to is the index the round has afterwards. A round moves within its own group only, so the main
// rounds stay in front; SetBonus changes the group.
bool CourseSet::MoveRound(int index, int to) {
    if (!IsOpen() || index < 0 || index >= CourseCount()) return false;
    const int main = MainRounds();
    const bool bonus = courses_[size_t(index)].bonus;
    const int first = bonus ? main : 0, last = bonus ? CourseCount() - 1 : main - 1;
    if (to < first || to > last) return false;
    if (to == index) return true;
    Entry moved = std::move(courses_[size_t(index)]);
    courses_.erase(courses_.begin() + index);
    courses_.insert(courses_.begin() + to, std::move(moved));
    // Keeps the same round current. Moving 2 to 5 with 4 current shifts that round down to 3;
    // moving 5 to 2 shifts it up to 5.
    if (current_ == index) current_ = to;
    else if (index < current_ && to >= current_) --current_;
    else if (index > current_ && to <= current_) ++current_;
    roundsChanged_ = true;
    return true;
}

int CourseSet::SetBonus(int index, bool bonus) {
    if (!IsOpen() || index < 0 || index >= CourseCount()) return -1;
    // Nothing to do, so roundsChanged_ is left alone and no full save is caused.
    if (courses_[size_t(index)].bonus == bonus) return index;
    const int main = MainRounds();
    // The last main round cannot become a bonus round, for the same reason that it cannot be
    // deleted.
    if (bonus && main == 1) return -1;
    // The last main place and the first bonus place are the same slot of
    // the list: the round goes there and changes group.
    const int to = bonus ? main - 1 : main;
    Entry moved = std::move(courses_[size_t(index)]);
    courses_.erase(courses_.begin() + index);
    moved.bonus = bonus;
    const int at = bonus ? to : to - 1;
    courses_.insert(courses_.begin() + at, std::move(moved));
    if (current_ == index) current_ = at;
    else if (index < current_ && at >= current_) --current_;
    else if (index > current_ && at <= current_) ++current_;
    roundsChanged_ = true;
    return at;
}

// Saves a set whose list changed by building every block and member anew from the rounds in their
// present order. Nothing in the object changes until WriteSet has succeeded; after that all the
// fields that describe the files are brought into line with them.
SaveOutcome CourseSet::SaveRounds() {
    SaveOutcome out;
    const int count = CourseCount();
    const int main = MainRounds();
    out.clearedRounds = RoundsToClear();
    // A block with the course's allowances and, when own, the rankings the
    // round holds (none once its map changed).
    auto block = [&](int i, bool own) {
        const Entry& e = courses_[size_t(i)];
        CourseBlockData b;
        b.allowance = e.edit.Times();
        if (own && !e.edit.MapEdited()) {
            std::copy_n(e.lapRanking, RANK_PLACES, b.lapRanking);
            std::copy_n(e.totalRanking, RANK_PLACES, b.totalRanking);
        } else {
            ClearRanking(b.lapRanking);
            ClearRanking(b.totalRanking);
        }
        return b;
    };
    std::vector<CourseBlockData> records, bonus, templ;
    for (int i = 0; i < main; ++i) records.push_back(block(i, true));
    // The bonus text describes the bonus rounds, or (with none) every round
    // from 11 on, as a new player's records file gets them from the
    // template of ten.
    const int bonusBase = main < count ? main : 10;
    // When there are no bonus rounds, the rounds from index 10 on are main rounds. Their rankings
    // are already in the records file, so these blocks get cleared ones.
    for (int i = bonusBase; i < count; ++i) bonus.push_back(block(i, courses_[size_t(i)].bonus));
    // The template: the main rounds it had a block for and new ones, as
    // long as they run on from its start.
    if (!templatePath_.empty()) {
        for (int i = 0; i < main; ++i) {
            const Entry& e = courses_[size_t(i)];
            // A round that came from the files without a template block ends the template here.
            // Skipping it would put the later blocks against the wrong maps, as block n goes with
            // member n.
            if (!e.templ && e.origin >= 0) break;
            CourseBlockData b = e.templ ? e.templBlock : block(i, false);
            b.allowance = e.edit.Times();
            if (e.edit.MapEdited() || e.origin < 0) {
                ClearRanking(b.lapRanking);
                ClearRanking(b.totalRanking);
            }
            templ.push_back(b);
        }
    }

    // The archive: the maps in round order, up to member 16 (the game reads
    // the bonus text as member 17) copies of the first map, the bonus text,
    // then any members the files had after it.
    std::vector<ByteBlock> members;
    for (int i = 0; i < count; ++i) {
        const Entry& e = courses_[size_t(i)];
        // Both tests are needed: a new round or the copy of an edited one counts as unedited but
        // has no member bytes yet.
        if (!e.edit.MapEdited() && !e.member.empty()) {
            members.push_back(e.member);
            continue;
        }
        GameCourse g;
        MakeGameCourse(e.edit.Map(), e.edit.Times(), g);
        members.push_back(EncodeMapMember(g.course, e.edit.Map().form == MapForm::Bytes));
    }
    // Kept apart because members goes on to take fillers and other data, while the rounds need
    // their own coded maps after the save.
    const std::vector<ByteBlock> maps = members;
    std::string bonusText;
    const bool writeBonus = hasBonusMember_ || count > main || count > 10;
    if (writeBonus) {
        while (members.size() < size_t(BONUS_MEMBER - 1)) members.push_back(maps.front());
        bonusText = BlocksText(bonus);
        members.emplace_back(bonusText.begin(), bonusText.end());
        // otherMembers_[k] was member fileCourses_ + 1 + k of the old file. With 16 courses, k = 0
        // was member 17, the old bonus text, and is left out because it was just rebuilt; k = 1
        // was member 18 and is kept.
        for (size_t k = 0; k < otherMembers_.size(); ++k)
            if (size_t(fileCourses_) + 1 + k > size_t(BONUS_MEMBER)) members.push_back(otherMembers_[k]);
    } else {
        members.insert(members.end(), otherMembers_.begin(), otherMembers_.end());
    }
    ByteBlock archive = {0x01, 0x00, 0x28, 0x91, 1, 0, 0, 0};
    for (size_t j = 0; j < members.size(); ++j) {
        std::optional<ByteBlock> coded = HuffmanEncode(members[j].data(), uint32_t(members[j].size()));
        if (!coded) {
            out.error = Text(KAVRO_TEXT("CourseSet", "cannot compress course member %1"), {std::to_string(j + 1)});
            return out;
        }
        archive.insert(archive.end(), coded->begin(), coded->end());
    }
    const std::string recordsText = RecordsText(raceLaps_, prefix_, records);
    const std::string templateText = RecordsText(templateLaps_, templatePrefix_, templ);
    // A template without blocks is not written, and the file on disk stays as it is.
    const bool withTemplate = !templatePath_.empty() && !templ.empty();
    if (!WriteSet(archive, recordsText, withTemplate ? &templateText : nullptr, bonusText, main,
                  main < count ? count : 0, int(templ.size()), out))
        return out;

    // The replays follow their rounds before the rounds forget where they
    // came from.
    ReplaysFollow(out.warning);
    for (int i = 0; i < count; ++i) {
        Entry& e = courses_[size_t(i)];
        if (e.edit.MapEdited() || e.origin < 0) {
            ClearRanking(e.lapRanking);
            ClearRanking(e.totalRanking);
        }
        e.member = maps[size_t(i)];
        e.origin = i;
        e.edit.MarkSaved();
        // Matches each round with its block in the template just built, so that the next change of
        // the list starts from the right one.
        if (i < int(templ.size())) {
            e.templ = true;
            e.templBlock = templ[size_t(i)];
        } else {
            e.templ = false;
        }
    }
    recordBlocks_ = main;
    bonusBase_ = bonusBase;
    fileCourses_ = count;
    hasBonusMember_ = writeBonus;
    bonusBlocks_ = bonus;
    templateBlocks_ = templ;
    // Everything behind the maps, fillers and bonus text included, just as Open would collect it
    // from the new file.
    otherMembers_.assign(members.begin() + count, members.end());
    roundsChanged_ = false;
    out.ok = true;
    return out;
}

// Renames, rewrites or removes the replay files so that each stays with its round. The set is
// already saved at this point, so faults are gathered as text and the work goes on with the next
// file.
void CourseSet::ReplaysFollow(std::string& error) {
    const std::string folder = folder_ + "/" + RECORD_FOLDER;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // A slash in the prefix would name a folder, so it becomes an underscore: prefix "a/b", kind
    // "LP" and index 0 give a_bLP01.REP.
    std::string prefix = prefix_;
    for (char& c : prefix)
        if (c == '/') c = '_';
    auto name = [&](const char* kind, int index) {
        char round[16];
        std::snprintf(round, sizeof round, "%02d", index + 1);
        return folder + "/" + prefix + kind + round + ".REP";
    };
    for (const char* kind : {"LP", "TT"}) {
        // Every replay file read first: a rename chain may cross itself.
        std::vector<std::optional<std::string>> old(static_cast<size_t>(MAX_COURSES));
        // If rounds 1 and 2 changed places, writing the new file 1 would destroy the bytes that
        // file 2 still needs. A replay over 64 MiB is treated as if it were not there.
        for (int o = 0; o < MAX_COURSES; ++o) {
            std::string bytes;
            if (ReadBytes(name(kind, o), bytes, size_t(64) << 20)) old[size_t(o)] = std::move(bytes);
        }
        for (int i = 0; i < MAX_COURSES; ++i) {
            const std::string path = name(kind, i);
            const Entry* e = i < CourseCount() ? &courses_[size_t(i)] : nullptr;
            // A replay stays only with a round that came from the files, has its map unchanged and
            // had a replay.
            const bool keep = e && e->origin >= 0 && !e->edit.MapEdited() && old[size_t(e->origin)];
            if (keep && e->origin == i) continue;
            if (!keep) {
                // The file under this number belongs to a round that was removed, moved away or
                // given another map, or the number is past the end of the list.
                if (old[size_t(i)] && std::remove(path.c_str()) != 0)
                    error += Text(KAVRO_TEXT("CourseSet", "cannot remove %1: %2"), {path, std::strerror(errno)}) + "; ";
                continue;
            }
            const std::string& bytes = *old[size_t(e->origin)];
            ReplaceFile f;
            std::string why;
            if (!WriteTemp(path, bytes.data(), bytes.size(), f, why) || FinishReplace(f) != 0)
                error += (why.empty() ? Text(KAVRO_TEXT("CourseSet", "cannot write %1"), {path}) : why) + "; ";
        }
    }
}

// Makes dir a complete program folder with this set in it and goes on editing there. It copies the
// program files, writes the set as it was opened, then switches the object to the new folder and
// runs SaveRounds. If that fails, the object goes back to the old folder and the new files are
// removed.
SaveOutcome CourseSet::SaveAs(const std::string& dir, const std::string& programDir, bool withRecords) {
    namespace fs = std::filesystem;
    SaveOutcome out;
    if (!IsOpen()) {
        out.error = Text(KAVRO_TEXT("CourseSet", "no course set is open"));
        return out;
    }
    std::error_code ec;
    // Not inside a folder it copies from.
    const fs::path target = fs::weakly_canonical(dir, ec);
    for (const std::string& from : {folder_ + "/data", programDir + "/data"}) {
        const fs::path source = fs::weakly_canonical(from, ec);
        // Compares whole path components: for the source /k/data, the target /k/data/new is
        // refused, while /k/database is allowed.
        const auto [end, rest] = std::mismatch(source.begin(), source.end(), target.begin(), target.end());
        if (end == source.end()) {
            out.error = Text(KAVRO_TEXT("CourseSet", "%1 lies inside %2, which it would be copied from"), {dir, from});
            return out;
        }
        (void)rest;
    }
    // Remembered for the clean-up in fail: a folder that was there before is emptied but kept, one
    // made here is removed. As it had to be empty, only files put there by this call are deleted.
    const bool existed = fs::exists(dir, ec);
    if (existed && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec))) {
        out.error = Text(KAVRO_TEXT("CourseSet", "%1 is not an empty folder"), {dir});
        return out;
    }
    if (!existed && !fs::create_directories(dir, ec)) {
        out.error = Text(KAVRO_TEXT("CourseSet", "cannot make %1: %2"), {dir, ec.message()});
        return out;
    }
    auto fail = [&](const std::string& why) {
        out.error = why;
        std::error_code ignored;
        if (existed) {
            for (const auto& e : fs::directory_iterator(dir, ignored)) fs::remove_all(e.path(), ignored);
        } else {
            fs::remove_all(dir, ignored);
        }
        return out;
    };
    // The program files: the set's own first, the program folder's where
    // the set has none. Left out: the marker of a read-only installation
    // (the game would keep this set's records in the shipped set's record
    // folder) and files of unfinished saves.
    const std::string marker = LoadStringResource(IDS_CD_MARKER_FILE);
    for (const std::string& from : {folder_ + "/data", programDir + "/data"}) {
        if (!fs::is_directory(from, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const fs::path rel = fs::relative(it->path(), from, ec);
            const std::string leaf = rel.filename().string();
            if (leaf == ".built" || leaf == marker || leaf.find(".tmp-") != std::string::npos) continue;
            const fs::path to = fs::path(dir) / "data" / rel;
            // The set's folder is copied first, so a file already there is the set's own and wins
            // over the program's.
            if (fs::exists(to, ec)) continue;
            fs::create_directories(to.parent_path(), ec);
            if (!fs::copy_file(it->path(), to, ec)) return fail(Text(KAVRO_TEXT("CourseSet", "cannot copy %1: %2"), {it->path().string(), ec.message()}));
        }
        if (ec) return fail(Text(KAVRO_TEXT("CourseSet", "cannot read %1: %2"), {from, ec.message()}));
    }
    if (fs::exists(fs::path(dir) / "data" / marker, ec)) fs::remove(fs::path(dir) / "data" / marker, ec);
    // The set's files as they were opened (the save then replaces them), and
    // its replays.
    auto relative = [&](const std::string& path) { return dir + path.substr(folder_.size()); };
    const std::string newRecords = relative(recordsPath_);
    const std::string newTemplate = templatePath_.empty() ? "" : relative(templatePath_);
    // WriteSet later compares the files on disk with these kept bytes. Writing them here makes
    // that test hold in the new folder, whatever has happened to the old one since.
    for (const auto& [path, bytes] : {std::pair{dir + "/" + ARCHIVE_FILE, &diskArchive_}, std::pair{newRecords, &diskRecords_},
                                      std::pair{newTemplate, &diskTemplate_}}) {
        if (path.empty()) continue;
        ReplaceFile f;
        std::string why;
        if (!WriteTemp(path, bytes->data(), bytes->size(), f, why) || FinishReplace(f) != 0)
            return fail(why.empty() ? Text(KAVRO_TEXT("CourseSet", "cannot write %1"), {path}) : why);
    }
    const fs::path replays = fs::path(folder_) / RECORD_FOLDER;
    if (withRecords && fs::is_directory(replays, ec)) {
        fs::create_directories(fs::path(dir) / RECORD_FOLDER, ec);
        // Replays are copied under their old numbers. ReplaysFollow, called by SaveRounds, then
        // renames them in the new folder.
        for (const auto& e : fs::directory_iterator(replays, ec))
            if (e.is_regular_file() && e.path().extension() == ".REP")
                fs::copy_file(e.path(), fs::path(dir) / RECORD_FOLDER / e.path().filename(), ec);
    }

    SetLock lock;
    // The new folder is locked before the object changes over, so a failure up to here leaves the
    // open set untouched.
    if (lock.LockForEditing(dir) != SetLockResult::Held)
        return fail(Text(KAVRO_TEXT("CourseSet", "cannot lock %1"), {dir}));
    const std::string oldFolder = folder_, oldRecords = recordsPath_, oldTemplate = templatePath_,
                      oldReason = readOnlyReason_;
    folder_ = dir;
    recordsPath_ = newRecords;
    templatePath_ = newTemplate;
    // A set that was read only in its old folder can be written in the new one.
    readOnlyReason_.clear();
    // lock now holds the old folder's lock until the outcome is known, so a failure can swap it
    // back without having lost it.
    std::swap(lock_, lock);
    const bool rounds = roundsChanged_;
    roundsChanged_ = true;  // every file written
    std::vector<std::pair<std::vector<RankEntry>, std::vector<RankEntry>>> rankings;
    if (!withRecords)
        for (Entry& e : courses_) {
            // Saved in the order of courses_, so entry i can be put back into round i if the save
            // fails.
            rankings.push_back({{e.lapRanking, e.lapRanking + RANK_PLACES}, {e.totalRanking, e.totalRanking + RANK_PLACES}});
            ClearRanking(e.lapRanking);
            ClearRanking(e.totalRanking);
        }
    out = SaveRounds();
    if (!out.ok) {
        folder_ = oldFolder;
        recordsPath_ = oldRecords;
        templatePath_ = oldTemplate;
        readOnlyReason_ = oldReason;
        std::swap(lock_, lock);
        // After the swap this is the lock on the new folder, given up before fail clears that
        // folder.
        lock.Release();
        roundsChanged_ = rounds;
        for (size_t i = 0; i < rankings.size(); ++i) {
            std::copy(rankings[i].first.begin(), rankings[i].first.end(), courses_[i].lapRanking);
            std::copy(rankings[i].second.begin(), rankings[i].second.end(), courses_[i].totalRanking);
        }
        SaveOutcome failed = out;
        // Called only for its clean-up of the new folder; the outcome to return was copied
        // beforehand.
        fail(out.error);
        return failed;
    }
    return out;
}
