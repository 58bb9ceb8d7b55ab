// A course set as the game reads it from a program folder (or a user's own
// folder of the same layout): the course archive data/BSCRS.KVR, the
// records file RECORD.DAT (or, while the folder has none, its template
// data/RECORD.DA_) and the road mask data/road_kvr.msk.
//
// The courses are listed by round: the records file's course blocks, then,
// while the records file holds the ten main courses only, the bonus courses
// of the archive's bonus blocks. Course index i is round i + 1 and map
// member i + 1 of the archive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EditCourse.h"
#include "course/Archive.h"
#include "course/CourseModel.h"
#include "course/SetLock.h"

// One course block of a records text: the allowances and the two rankings.
struct CourseBlockData {
    Allowance allowance;
    RankEntry lapRanking[RANK_PLACES];
    RankEntry totalRanking[RANK_PLACES];
};

// Course blocks of records-file text without its two header lines (the
// archive's bonus blocks), read with the records file's line reader as the
// loader reads them, at most 16. False for a line the reader refuses.
bool ReadCourseBlocks(const std::string& text, std::vector<CourseBlockData>& out);

// What a save did.
struct SaveOutcome {
    bool ok = false;
    std::string error;                // when !ok: why nothing was replaced
    std::vector<int> clearedRounds;   // rounds whose rankings were cleared
    std::vector<std::string> written; // the files replaced, in order
};

class CourseSet {
public:
    // Reads the set of folder dir. False, with the reason in *error, when
    // the archive, the records file or the road mask cannot be read, the
    // archive is damaged anywhere (a member cut short or malformed, bytes
    // after the last member), or the game's loader refuses them; the set is
    // then empty. Writes nothing.
    // With edit, the set's lock is taken for as long as the set is open;
    // when another editor or a running game holds it, the set opens read
    // only (ReadOnlyReason says why). Without edit (a check) no lock is
    // taken and the set is read only.
    bool Open(const std::string& dir, std::string* error = nullptr, bool edit = true);
    bool IsOpen() const { return !courses_.empty(); }
    bool ReadOnly() const { return !lock_.Held(); }
    const std::string& ReadOnlyReason() const { return readOnlyReason_; }
    // Lets go of the lock (the set becomes read only), as before the same
    // folder is opened again.
    void ReleaseLock();
    // Both name the same folder.
    static bool SameFolder(const std::string& a, const std::string& b);

    const std::string& Folder() const { return folder_; }
    std::string ArchivePath() const;
    // RECORD.DAT, or the template when the folder had no records file.
    const std::string& RecordsPath() const { return recordsPath_; }

    int CourseCount() const { return int(courses_.size()); }
    static int RoundOf(int index) { return index + 1; }
    EditCourse& CourseAt(int index) { return courses_[size_t(index)].edit; }
    const EditCourse& CourseAt(int index) const { return courses_[size_t(index)].edit; }
    // A bonus course whose block lives in the archive (not yet added to
    // the records file).
    bool IsBonus(int index) const { return courses_[size_t(index)].bonus; }
    // The rankings as the records file holds them.
    const RankEntry* LapRanking(int index) const { return courses_[size_t(index)].lapRanking; }
    const RankEntry* TotalRanking(int index) const { return courses_[size_t(index)].totalRanking; }
    // Some place of either ranking holds other than a cleared entry: what a
    // save that clears the rankings would lose.
    bool HasRecords(int index) const;

    // The course the window edits.
    int Current() const { return current_; }
    void SetCurrent(int index);
    EditCourse& CurrentCourse() { return CourseAt(current_); }

    const uint8_t* RoadMask() const { return roadMask_; }
    int RaceLaps() const { return raceLaps_; }
    const std::string& Prefix() const { return prefix_; }

    // Some course differs from the files.
    bool Edited() const;
    // The rounds whose rankings the next save clears: courses whose map,
    // start or gates were edited and that hold a record. (A changed
    // allowance keeps the rankings: the times still stand.)
    std::vector<int> RoundsToClear() const;

    // Writes the archive and the records file (and the template, when the
    // records file is RECORD.DAT and the folder has one) through temporary
    // files renamed over the old ones. Nothing is replaced unless what was
    // written loads with the game's loader and gives the edited maps, and
    // the files on disk are still those that were opened (or last saved);
    // the old files then stay byte for byte. A read-only set is never
    // saved. Rankings of courses whose map was edited are cleared, the
    // others kept. The records files are replaced before the archive, so a
    // save cut short leaves the old maps with at worst those rankings
    // cleared, never an old record on a new map. On success every course
    // becomes unedited.
    SaveOutcome Save();

    // Called before each step of a save that changes the disk ("records",
    // "template", "archive": the file is about to be replaced; "done").
    std::function<void(const char* step)> onSaveStep;

private:
    struct Entry {
        EditCourse edit;
        RankEntry lapRanking[RANK_PLACES];
        RankEntry totalRanking[RANK_PLACES];
        bool bonus = false;
        ByteBlock member;  // the map member as read, kept for an unedited map
    };
    std::string folder_, recordsPath_, templatePath_;
    SetLock lock_;
    std::string readOnlyReason_;
    // The files' bytes as opened or last saved: a save refuses to replace
    // a file that another program changed since.
    std::string diskArchive_, diskRecords_, diskTemplate_;
    bool recordsIsTemplate_ = false;
    std::vector<Entry> courses_;
    int recordBlocks_ = 0;                       // course blocks of the records file
    std::vector<ByteBlock> otherMembers_;        // members after the courses' maps, as read
    bool hasBonusMember_ = false;
    std::vector<CourseBlockData> bonusBlocks_;   // block b describes course 10 + b
    std::vector<CourseBlockData> templateBlocks_;  // block t describes course t
    int templateLaps_ = 3;
    std::string templatePrefix_;
    uint8_t roadMask_[256] = {};
    int raceLaps_ = 3;
    std::string prefix_;
    int current_ = 0;
};
