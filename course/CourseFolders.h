// The folders of one course set, as a record the loader and the writers
// take: where the program's data lies and where the records are kept.
#pragma once

#include <string>

struct CourseFolders {
    std::string installDir;  // the program folder, data/ below it
    std::string recordDir;   // the records file and its record/ folder
    std::string recordPath;  // recordDir + "/RECORD.DAT", set by the loader
};
