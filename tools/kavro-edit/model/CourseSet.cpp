/*
 * Loads the course set of a program folder into editable form and writes it back. Open reads the
 * records file and the archive members, lets the game's own loader decode them and copies the
 * result out of the global CourseTable. Save builds the new contents in memory, writes them to
 * temporary files, has the same loader read those back, and only then replaces the old files. Both
 * borrow the loader's globals through LoaderScope, which holds the race core lock for its
 * lifetime, so two scopes must not be nested on one thread.
 */
#include "CourseSet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "RaceCoreLock.h"
#include "app/Messages.h"
#include "course/CourseLoader.h"
#include "course/Records.h"
#include "course/ReplaceFile.h"
#include "course/RoadMask.h"

namespace {

constexpr const char* TEMPLATE_FILE = "data/RECORD.DA_";
constexpr size_t MAX_TEXT_BYTES = 1 << 20;  // far above 16 course blocks
constexpr int MAX_MEMBERS = 64;

// A cleared ranking place, as the data set's records template has them: a
// time of 9:59.999 that any finished race beats.
void ClearRanking(RankEntry ranking[RANK_PLACES]) {
    for (int i = 0; i < RANK_PLACES; ++i) {
        ranking[i] = RankEntry{};
        std::strcpy(ranking[i].name, "-----");
        // In milliseconds: 9 * 60000 + 59999.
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
    // The loop ends once out has grown past limit, so an oversized file costs at most one chunk
    // more than the limit before the size test below refuses it.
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
    // A single newline stands in for empty text, so the reader gets a blank line instead of a
    // failed open. The stream reads straight from the string's memory, so text has to outlive the
    // FILE; mode "r" keeps the const_cast from leading to a write.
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
        // The sink captures this, so the destructor has to remove it before the object goes. Line
        // breaks become spaces and trailing ones are dropped, because the message is put at the
        // end of one-line errors.
        SetMessageSink([this](int, const char* text) {
            message = text ? text : "";
            for (char& ch : message)
                if (ch == '\n') ch = ' ';
            while (!message.empty() && message.back() == ' ') message.pop_back();
        });
    }
    ~LoaderScope() {
        SetMessageSink({});
        // Frees the tiles loaded during the scope before the assignment overwrites the pointers to
        // them. The earlier tile pointers come back with the saved table.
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
        // Drops the courses of an earlier call, so whatever the caller needs from CourseTable has
        // to be copied out before the next ReadList.
        FreeCourses();
        int r = ReadCourseList(f, archivePath, oldFormat);
        std::fclose(f);
        return r;
    }
    std::string message;

private:
    // Declared first, so the lock is taken before saved_ copies the table, and is released only
    // after the destructor's body has put the table back.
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
    // Room is kept for the terminator: a field of 8 bytes takes 7 characters. size must not be 0,
    // or size - 1 would wrap.
    size_t n = std::min(std::strlen(from), size - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// Carries only the allowance and the rankings, with no map set, as the form in which
// WriteCourseBlock takes a block. This way the text comes from the game's own writer.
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
    // The close has to come before the copy, because open_memstream settles buffer and size only
    // on a flush or close. The buffer is then ours to free.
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
    // The header goes in front of the blocks, which gives the layout that Save later reads back
    // through ReadList.
    return text + BlocksText(blocks);
}

// Writes bytes to a temporary file beside path (kept open until finished).
bool WriteTemp(const std::string& path, const void* data, size_t size, ReplaceFile& out, std::string& error) {
    // On success the stream stays open in out and the caller must finish or abandon it; on failure
    // it has been given up here and error is set.
    if (!BeginReplace(path, out)) {
        error = "cannot write in the folder of " + path + ": " + std::strerror(errno);
        return false;
    }
    // The flush matters because Save reads the file back by its temporary path while this stream
    // is still open.
    if ((size > 0 && std::fwrite(data, 1, size, out.file) != size) || std::fflush(out.file) != 0 ||
        std::ferror(out.file)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        AbandonReplace(out);
        return false;
    }
    return true;
}

}  // namespace

// A block is one allowance line, then RANK_PLACES lap lines and as many total lines. Reading ends
// at a line whose first field is empty, or when out holds MAX_COURSES blocks. Blocks are appended
// to out without clearing it, and those read before a fault stay there.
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
                // After a fault the rest of this pass still copies the fields, but the block is
                // dropped below, so they never reach out.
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

// Starts by resetting the object, so edits not yet saved are lost even when the new folder turns
// out to be unusable.
bool CourseSet::Open(const std::string& dir, std::string* error) {
    *this = CourseSet{};
    // Wipes the set before reporting, so that a failed Open leaves nothing half loaded. Callers
    // build the text first, which is why it can still name members such as recordsPath_. error may
    // be null.
    auto fail = [&](const std::string& why) {
        *this = CourseSet{};
        if (error) *error = why;
        return false;
    };
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(dir + " is not a folder");
    folder_ = dir;
    const std::string archivePath = ArchivePath();
    if (IsFile(dir + "/" + RECORD_FILE)) {
        recordsPath_ = dir + "/" + RECORD_FILE;
        if (IsFile(dir + "/" + TEMPLATE_FILE)) templatePath_ = dir + "/" + TEMPLATE_FILE;
    } else if (IsFile(dir + "/" + TEMPLATE_FILE)) {
        // Without a records file the template takes its place and Save rewrites it as such.
        // templatePath_ stays empty, so the same file is not written a second time as a template.
        recordsPath_ = dir + "/" + TEMPLATE_FILE;
        recordsIsTemplate_ = true;
    } else {
        return fail("no records file " + dir + "/" + RECORD_FILE + " nor its template " + TEMPLATE_FILE);
    }
    std::string records;
    if (!ReadText(recordsPath_, records)) return fail("cannot read " + recordsPath_);

    // Every member of the archive, decoded.
    std::vector<ByteBlock> members;
    {
        ArchiveHandle a = OpenArchive(archivePath.c_str());
        if (a == INVALID_ARCHIVE) return fail("cannot read the course archive " + archivePath);
        while (members.size() < size_t(MAX_MEMBERS)) {
            std::optional<ByteBlock> m = ReadArchiveMember(a, READ_NEXT_MEMBER);
            if (!m) break;
            members.push_back(std::move(*m));
        }
        CloseArchive(a);
    }
    // BONUS_MEMBER counts from 1, hence the minus 1 wherever it is used as an index.
    hasBonusMember_ = members.size() >= size_t(BONUS_MEMBER);
    if (hasBonusMember_) {
        const ByteBlock& b = members[BONUS_MEMBER - 1];
        if (!ReadCourseBlocks(std::string(b.begin(), b.end()), bonusBlocks_))
            return fail("the archive's bonus course blocks are damaged");
    }

    LoaderScope loader;
    // Set before the loader runs, which is given the road mask by its bare file name. The scope
    // puts the old folder back on every return, the failing ones included.
    installDir = dir;
    if (LoadRoadMask(ROAD_MASK_FILE) != 0) return fail("cannot read " + dir + "/" + ROAD_MASK_FILE + ": " + loader.message);
    // Copied now, because the end of the scope puts back the earlier table together with its own
    // mask.
    std::copy_n(CourseTable.roadMask, 256, roadMask_);

    bool oldFormat = false;
    if (loader.ReadList(records, archivePath, &oldFormat) != 0)
        return fail("the game cannot load " + recordsPath_ + ": " + loader.message);
    if (CourseTable.courseCount == 0) return fail(recordsPath_ + " lists no course");
    // Taken before the bonus list is read, since that read changes courseCount. It later divides
    // the two kinds: with 10 record blocks and 12 courses, indexes 10 and 11 are bonus courses.
    recordBlocks_ = CourseTable.courseCount;
    raceLaps_ = CourseTable.raceLaps;
    prefix_ = CourseTable.coursePrefix;
    // The bonus courses while the records file has the ten main courses
    // only, as the game adds them.
    if (recordBlocks_ == 10 && hasBonusMember_ && !bonusBlocks_.empty()) {
        const ByteBlock& b = members[BONUS_MEMBER - 1];
        // The bonus text is appended to the records text and the whole is read again, so the table
        // then holds both sets in one numbering.
        if (loader.ReadList(records + std::string(b.begin(), b.end()), archivePath) != 0)
            return fail("the game cannot load the bonus courses: " + loader.message);
    }
    const int count = CourseTable.courseCount;
    for (int i = 0; i < count; ++i) {
        const Course& c = CourseTable.courses[i];
        Entry e;
        // Course i belongs to archive member i + 1. Its decoded bytes are kept so that Save can
        // write a map that was not edited from the same bytes instead of encoding it anew.
        e.member = members[size_t(i)];
        // The form found here stays with the map, and Save encodes an edited map in that form
        // again.
        const MapForm form = e.member[2] == '2' ? MapForm::Bytes : MapForm::Words;
        e.edit = EditCourse(MapOfCourse(c, form), Allowance{c.timeLimit, c.lapExtension});
        std::copy_n(c.lapRanking, RANK_PLACES, e.lapRanking);
        std::copy_n(c.totalRanking, RANK_PLACES, e.totalRanking);
        e.bonus = i >= recordBlocks_;
        courses_.push_back(std::move(e));
    }
    // Members after the courses are kept undecoded and in order, so Save can put them back at the
    // same positions. The bonus blocks' member can be one of them.
    for (size_t j = size_t(count); j < members.size(); ++j) otherMembers_.push_back(std::move(members[j]));

    // The template, rewritten with the allowances when they change.
    if (!templatePath_.empty()) {
        std::string text;
        // This read replaces CourseTable, so it has to come after the loop that copies the
        // courses.
        if (ReadText(templatePath_, text) && loader.ReadList(text, archivePath) == 0) {
            // The template's lap count and prefix are kept apart from those of the records file,
            // so that rewriting one does not carry the other's header into it.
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

// One used place in either ranking is enough. The index is not checked, so it has to be below
// CourseCount().
bool CourseSet::HasRecords(int index) const {
    const Entry& e = courses_[size_t(index)];
    for (int i = 0; i < RANK_PLACES; ++i)
        if (!e.lapRanking[i].IsEmpty() || !e.totalRanking[i].IsEmpty()) return true;
    return false;
}

void CourseSet::SetCurrent(int index) {
    // An index out of range is ignored and the current course stays as it was.
    if (index >= 0 && index < CourseCount()) current_ = index;
}

bool CourseSet::Edited() const {
    for (const Entry& e : courses_)
        if (e.edit.Edited()) return true;
    return false;
}

// Lists the rounds whose rankings a Save would wipe. A round with only its allowance edited is
// left out, as is one whose rankings are empty already.
std::vector<int> CourseSet::RoundsToClear() const {
    std::vector<int> rounds;
    for (int i = 0; i < CourseCount(); ++i)
        if (courses_[size_t(i)].edit.MapEdited() && HasRecords(i)) rounds.push_back(RoundOf(i));
    return rounds;
}

// The set in memory changes only after the files have been replaced. Any earlier return leaves the
// courses, their rankings and their edits as they were, with the reason in error, so the save can
// be tried again.
SaveOutcome CourseSet::Save() {
    SaveOutcome out;
    if (!IsOpen()) {
        out.error = "no course set is open";
        return out;
    }
    const int count = CourseCount();
    out.clearedRounds = RoundsToClear();

    // The blocks as they will be: allowances from the courses, rankings of
    // an edited map cleared.
    auto update = [&](CourseBlockData& b, int course) {
        const EditCourse& e = courses_[size_t(course)].edit;
        b.allowance = e.Times();
        // A new allowance alone keeps the rankings; only times driven on a different map lose
        // their meaning.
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
        // A block without a loaded course, or whose course was not edited, stays as it was read.
        if (course >= count || !courses_[size_t(course)].edit.Edited()) continue;
        // Only a course loaded from the bonus blocks hands its rankings back to them. When the
        // records file lists the course itself, the bonus block keeps its own rankings, unless the
        // edited map clears them in update.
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
        // The template keeps its own rankings here and takes over just the allowance, unless the
        // map was edited.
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
    // Members are written in their old order, courses first and then the rest, because the
    // position in the archive is what ties a member to its course.
    for (size_t j = 0; j < memberCount; ++j) {
        const ByteBlock* data = j < size_t(count) ? &maps[j] : &otherMembers_[j - size_t(count)];
        ByteBlock text;
        // The bonus text is rebuilt only when one of its courses was edited; otherwise the member
        // goes out with the bytes it had.
        if (j == size_t(BONUS_MEMBER - 1) && hasBonusMember_ && bonusChanged) {
            bonusText = BlocksText(bonus);
            text.assign(bonusText.begin(), bonusText.end());
            data = &text;
        }
        // Holds the bonus blocks as they are about to be written, changed or not, for the check
        // that loads the records and bonus text together.
        if (j == size_t(BONUS_MEMBER - 1) && hasBonusMember_) bonusText.assign(data->begin(), data->end());
        std::optional<ByteBlock> coded = HuffmanEncode(data->data(), uint32_t(data->size()));
        // Nothing has been written to disk yet, so there is nothing to undo here.
        if (!coded) {
            out.error = "cannot compress course member " + std::to_string(j + 1);
            return out;
        }
        archive.insert(archive.end(), coded->begin(), coded->end());
    }
    const std::string recordsText = RecordsText(raceLaps_, prefix_, records);
    const std::string templateText = templateChanged ? RecordsText(templateLaps_, templatePrefix_, templ) : "";

    // Temporary files beside the old ones; nothing is replaced until all of
    // them are written and load.
    ReplaceFile archiveFile, recordsFile, templateFile;
    // Called whichever step failed, so AbandonReplace has to accept a file that was never begun,
    // one already abandoned and one already finished.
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
        // Loads text against the temporary archive, so the new files are tested together before
        // any of them is in place. It asks for the exact number of courses and for each map to
        // equal the edited one; allowances and rankings are not compared.
        auto check = [&](const std::string& text, int expect, const char* what) {
            if (loader.ReadList(text, archiveFile.tempPath) != 0) {
                out.error = std::string("the game cannot load the written ") + what + ": " + loader.message;
                return false;
            }
            if (CourseTable.courseCount != expect) {
                out.error = std::string("the written ") + what + " gives " + std::to_string(CourseTable.courseCount) +
                            " courses, not " + std::to_string(expect);
                return false;
            }
            for (int i = 0; i < expect && i < count; ++i) {
                const EditCourse& e = courses_[size_t(i)].edit;
                // The loaded map is brought into the edited map's form first, so that like is
                // compared with like.
                if (!(MapOfCourse(CourseTable.courses[i], e.Map().form) == e.Map())) {
                    out.error = "round " + std::to_string(i + 1) + " reads back with another map";
                    return false;
                }
            }
            return true;
        };
        bool ok = ReadText(recordsFile.tempPath, written) && check(written, recordBlocks_, "records file");
        // Follows the rule by which Open adds bonus courses. With 10 record blocks and 12 courses,
        // the first check expects 10 from the records text alone and this one expects 12 from both
        // texts.
        if (ok && recordBlocks_ == 10 && count > 10) ok = check(written + bonusText, count, "bonus courses");
        if (ok && templateChanged)
            ok = ReadText(templateFile.tempPath, written) && check(written, int(templ.size()), "records template");
        if (!ok) {
            // check sets its own message, so an empty one means that a temporary file could not be
            // read.
            if (out.error.empty()) out.error = "cannot read back what was written";
            abandon();
            return out;
        }
    }
    // Renamed one after the other; when a later one fails, the files
    // already replaced get their old bytes back.
    std::vector<std::pair<std::string, std::string>> replaced;  // path, old bytes
    auto finish = [&](ReplaceFile& file) {
        std::string old;
        const std::string path = file.path;
        // Has to come before the replacement, after which path names the new file. ReadBytes is
        // used without a limit because the archive is not bound by the size allowed for text.
        if (!ReadBytes(path, old)) {
            out.error = "cannot read " + path + " before replacing it";
            return false;
        }
        if (FinishReplace(file) != 0) {
            out.error = "cannot replace " + path + ": " + std::strerror(errno);
            return false;
        }
        // Entered only after the replacement succeeded, so the loop that puts files back touches
        // just those that were changed.
        replaced.push_back({path, std::move(old)});
        return true;
    };
    // Stops at the first failure. If the template fails, for example, the archive and the records
    // file are already new and both are put back below.
    if (!finish(archiveFile) || !finish(recordsFile) || (templateChanged && !finish(templateFile))) {
        abandon();
        for (const auto& [path, old] : replaced) {
            ReplaceFile back;
            std::string ignored;
            // The old bytes also go through a temporary file and a replacement. A failure here is
            // added to the first error, so that the user learns both what went wrong and which
            // file still has its new contents.
            if (!WriteTemp(path, old.data(), old.size(), back, ignored) || FinishReplace(back) != 0)
                out.error += "; " + path + " could not be put back";
        }
        return out;
    }
    for (const auto& r : replaced) out.written.push_back(r.first);

    // The files now hold the courses as they are.
    for (int i = 0; i < count; ++i) {
        Entry& e = courses_[size_t(i)];
        // Asked before MarkSaved, while the edit state still tells which maps were changed.
        if (e.edit.MapEdited()) {
            ClearRanking(e.lapRanking);
            ClearRanking(e.totalRanking);
        }
        // A later Save writes member for each map not edited since, so it has to hold the bytes
        // just written, or that save would bring the old map back.
        e.member = maps[size_t(i)];
        e.edit.MarkSaved();
    }
    // Later saves start from these blocks, so they need the allowances and cleared rankings that
    // are now on disk.
    bonusBlocks_ = bonus;
    templateBlocks_ = templ;
    out.ok = true;
    return out;
}
