// A copy of the built data set's course files in a scratch folder, with a
// records file that holds some rankings, made by the game's own loader and
// writer.
#pragma once

#include <string>

#include "ToolRun.h"

struct SetFolder {
    ScratchFolder scratch;
    std::string dir;  // the program folder: data/ and RECORD.DAT

    // withRecords: RECORD.DAT made from the template, with one lap and one
    // total record on every main course (course k: k+1 seconds and so on).
    explicit SetFolder(bool withRecords = true);
    std::string Archive() const { return dir + "/data/BSCRS.KVR"; }
    std::string Records() const { return dir + "/RECORD.DAT"; }
    std::string Template() const { return dir + "/data/RECORD.DA_"; }
};

// The game's loader on folder dir: road mask and courses (with the bonus
// courses when bonus), into CourseTable. 0 on success. The game's hold on
// the folder is let go after, unless asked to stay as a running game's.
int LoadWithGame(const std::string& dir, bool bonus = false, bool keepHold = false);
