#include "course/RaceSave.h"

#include "course/CourseModel.h"
#include "course/Records.h"
#include "course/Replays.h"
#include "course/SetLock.h"

RaceSaveResult SaveRaceResults(int course, int lapPlace, int totalPlace) {
    RaceSaveResult result;
    const bool recorded = ReplayBuffer != nullptr && replayLength > 0;  // nothing recorded: nothing to save
    PendingReplay lap, total;
    const bool lapReady = recorded && lapPlace >= 0 && PrepareReplay(course, lapPlace, REPLAY_LAP, lap) == 0;
    const bool totalReady =
        recorded && totalPlace >= 0 && PrepareReplay(course, totalPlace, REPLAY_TOTAL, total) == 0;
    result.replaysSaved = !recorded || ((lapPlace < 0 || lapReady) && (totalPlace < 0 || totalReady));

    ReplaceFile records;
    // While an editor holds the set, the game writes neither file: its rankings
    // may be the ones the editor has just cleared.
    if (recordPath.empty() || !RecordFolderWritable() || PrepareRecordsFile(recordPath, CourseTable, {}, records) != 0 ||
        CommitReplace(records) != 0) {
        // The old rankings stay with the old replays.
        if (lapReady) AbandonReplay(lap);
        if (totalReady) AbandonReplay(total);
        result.recordsSaved = false;
        result.replaysSaved = !recorded || (lapPlace < 0 && totalPlace < 0);
        return result;
    }
    if (lapReady && CommitReplay(lap) != 0) result.replaysSaved = false;
    if (totalReady && CommitReplay(total) != 0) result.replaysSaved = false;
    return result;
}
