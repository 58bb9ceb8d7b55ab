// A course set as the game reads it from a program folder (or a user's own
// folder of the same layout): the course archive data/BSCRS.KVR, the
// records file RECORD.DAT (or, while the folder has none, its template
// data/RECORD.DA_) and the road mask data/road_kvr.msk.
//
// The courses are listed by round: the records file's course blocks, then,
// while the records file holds the main courses only, the bonus courses of
// the archive's bonus blocks. Course index i is round i + 1 and map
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
    std::string warning;              // when ok: what did not follow (replay files)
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

    // The set's rounds. Main rounds come first (the records file's course
    // blocks), bonus rounds after them (blocks of the archive's bonus text,
    // which the game adds to a set of ten main rounds once all ten hold a
    // total record). At most 16 rounds, one main round at least. A changed
    // list is written by the next save: the records file (and template)
    // with the main rounds' blocks in the new order, every round's map, the
    // bonus text with a block for every round from 11 on, and the replay
    // files of the set's record folder renamed to follow their rounds.
    // Rankings and replays go with a round whose map is unchanged; a new or
    // copied round starts with none.
    //
    // A new main round (a plain loop of road in walls of tile wall, 64 x 64)
    // after the main rounds; its index, or -1 when the set is full.
    int AddRound(uint16_t wall);
    // A copy of round index's course (map and allowances) right after it,
    // in the same group; its index, or -1 when the set is full.
    int CopyRound(int index);
    // False when index is the only main round.
    bool DeleteRound(int index);
    // Round index moved to place to within its group (main or bonus);
    // false when to lies outside it.
    bool MoveRound(int index, int to);
    // Makes round index a bonus round (it moves to the first bonus place)
    // or a main round (to the last main place); its new index, or -1 when
    // it would leave no main round.
    int SetBonus(int index, bool bonus);
    int MainRounds() const;
    // The round list differs from the files.
    bool RoundsChanged() const { return roundsChanged_; }
    // When the bonus rounds will never be played: they follow only a set
    // of exactly ten main rounds. Empty otherwise.
    std::string BonusNote() const;
    // The plain loop of AddRound.
    static CourseMap NewCourseMap(uint16_t wall);

    // Writes the set into folder dir, which is made (or must be empty), as
    // a set the game runs on: the program files of the set's data/ (those
    // of programDir/data/ where the set's folder has none; pictures, sounds
    // and songs), the records file, template, road mask and replays, then
    // the set as edited, as Save writes it. The set is then dir's: it takes
    // dir's lock and is no longer read only. A read-only set may be saved
    // as. Without withRecords the new set starts with every ranking cleared
    // and no replays (a new set made from the shipped one). On failure
    // nothing is left in dir and the set stays as it was.
    SaveOutcome SaveAs(const std::string& dir, const std::string& programDir, bool withRecords = true);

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
        int origin = -1;   // its index in the files, -1 for a new round
        bool templ = false;  // the records template has its block (templBlock)
        CourseBlockData templBlock;
    };
    // The save of a changed round list, or of a set saved as.
    SaveOutcome SaveRounds();
    // Writes, reads back and puts in place the archive, the records file
    // and (templateText not null) the template, as Save describes. The
    // written records file must give expectRecords courses (and with
    // bonusText, that many more); the template expectTemplate.
    bool WriteSet(const ByteBlock& archive, const std::string& recordsText, const std::string* templateText,
                  const std::string& bonusText, int expectRecords, int expectWithBonus, int expectTemplate,
                  SaveOutcome& out);
    // The replay files of the record folder follow their rounds.
    void ReplaysFollow(std::string& error);
    bool roundsChanged_ = false;
    std::string folder_, recordsPath_, templatePath_;
    SetLock lock_;
    std::string readOnlyReason_;
    // The files' bytes as opened or last saved: a save refuses to replace
    // a file that another program changed since.
    std::string diskArchive_, diskRecords_, diskTemplate_;
    bool recordsIsTemplate_ = false;
    std::vector<Entry> courses_;
    int recordBlocks_ = 0;                       // course blocks of the records file
    int fileCourses_ = 0;                        // courses (map members) the files list
    int bonusBase_ = 10;                         // the course bonus block 0 describes
    std::vector<ByteBlock> otherMembers_;        // members after the courses' maps, as read
    bool hasBonusMember_ = false;
    std::vector<CourseBlockData> bonusBlocks_;   // block b describes course bonusBase_ + b
    std::vector<CourseBlockData> templateBlocks_;  // block t describes course t
    int templateLaps_ = 3;
    std::string templatePrefix_;
    uint8_t roadMask_[256] = {};
    int raceLaps_ = 3;
    std::string prefix_;
    int current_ = 0;
};
