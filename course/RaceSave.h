// The saves of one finished TIME ATTACK race: its replays and the records
// file, written so that they never disagree.
#pragma once

struct RaceSaveResult {
    bool replaysSaved = true;  // every replay the race earned is in its file
    bool recordsSaved = true;  // the records file holds the rankings in memory
};

// Saves the race in ReplayBuffer and lapTimes, whose best lap entered the
// lap-time ranking of course at lapPlace and whose total entered the
// total-time ranking at totalPlace (-1: not entered), with the records file
// written from CourseTable, whose rankings already hold the new entries.
//
// Order: both replay files are written beside the old ones and put on disk,
// then the records file replaces the old one, then the replay files replace
// theirs. A stop before the records file's rename leaves the old rankings
// and the old replays; a stop after it, new rankings whose places point at
// replays of other runs only until the replays are renamed; those are not
// shown or driven (ReplayMatchesEntry). When the records file cannot be
// written, the replay files are left as they were; when a replay file cannot
// be written, the records file is saved all the same.
RaceSaveResult SaveRaceResults(int course, int lapPlace, int totalPlace);
