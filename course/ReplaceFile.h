// Writing a file whole: the new contents go to a temporary file in the same
// folder, which is renamed over the old file only when every byte is on
// disk. A crash, a kill or a full disk leaves the old file as it was.
#pragma once

#include <cstdio>
#include <string>

struct ReplaceFile {
    FILE* file = nullptr;  // the temporary file, open for writing
    std::string path;      // the file to replace
    std::string tempPath;
};

// Creates the temporary file beside path (creating a missing parent folder).
bool BeginReplace(const std::string& path, ReplaceFile& replace);
// Flushes, syncs and renames the temporary file over path. 0, or -1 with the
// temporary file removed and path unchanged.
int FinishReplace(ReplaceFile& replace);
// Closes and removes the temporary file; path is unchanged.
void AbandonReplace(ReplaceFile& replace);
