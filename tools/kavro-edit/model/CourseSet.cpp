#include "CourseSet.h"

#include "course/CourseLoader.h"

std::string CourseSet::ArchivePath() const { return folder_ + "/" + ARCHIVE_FILE; }

bool CourseSet::Open(const std::string& dir, std::string* error) {
    courses_.clear();
    folder_ = dir;
    if (error) *error = "not built yet";
    return false;
}

bool CourseSet::HasRecords(int index) const {
    const Entry& e = courses_[size_t(index)];
    for (int i = 0; i < RANK_PLACES; ++i)
        if (!e.lapRanking[i].IsEmpty() || !e.totalRanking[i].IsEmpty()) return true;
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
    out.error = "not built yet";
    return out;
}
