// The program's folders: where its data lives and where the records go.
//
// Set once at start-up (or by a tool or test before it loads anything);
// folders carry no trailing '/'.
#pragma once

#include <string>

// The folder that holds data/.
extern std::string installDir;
// The folder of the records file and the replay files.
extern std::string recordDir;
// recordDir + "/RECORD.DAT".
extern std::string recordPath;

// The folders of one course set, as a record the loader and the writers
// take (the game's are the three above).
struct CourseFolders {
    std::string installDir;  // the program folder, data/ below it
    std::string recordDir;   // the records file and its record/ folder
    std::string recordPath;  // recordDir + "/RECORD.DAT", set by the loader
};
