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
