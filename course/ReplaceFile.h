// Writing a file whole: the new contents go to a temporary file in the same
// folder, which is renamed over the old file only when every byte is on
// disk. A crash, a kill or a full disk leaves the old file as it was. The
// new file keeps the permission bits of the file it replaces.
#pragma once

#include <cstdio>
#include <string>

struct ReplaceFile {
    FILE* file = nullptr;  // the temporary file, open for writing
    std::string path;      // the file to replace
    std::string tempPath;  // path + ".tmp-<pid>-XXXXXX"
    int lockFd = -1;       // holds the temporary file's flock until it is renamed
};

// Creates the temporary file beside path (creating a missing parent folder).
// First removes the temporary files of path that earlier saves left when
// they were killed: those whose process has ended and that no save holds.
bool BeginReplace(const std::string& path, ReplaceFile& replace);
// Flushes, syncs and renames the temporary file over path, then syncs the
// folder so the rename lasts. 0, or -1 with the temporary file removed and
// path unchanged.
int FinishReplace(ReplaceFile& replace);
// FinishReplace in two steps, for saves of several files that must land
// together: SyncReplace puts every byte of the temporary file on disk and
// closes it (0, or -1 with the temporary file removed); CommitReplace then
// renames it over path and syncs the folder (0, or -1 with the temporary
// file removed and path unchanged). AbandonReplace between the two leaves
// path as it was.
int SyncReplace(ReplaceFile& replace);
int CommitReplace(ReplaceFile& replace);
// The same, but never replaces a file that is already there: 0 when path was
// created, -1 (temporary file removed) when it exists or cannot be made.
int FinishCreate(ReplaceFile& replace);
// Closes and removes the temporary file; path is unchanged.
void AbandonReplace(ReplaceFile& replace);

// The calls that make a save durable. Tests replace them to see their order
// and what was on disk at each, or to stop a save at any one of them.
struct ReplaceFileCalls {
    int (*sync)(int fd);                              // fsync
    int (*rename)(const char* from, const char* to);  // rename
};
extern ReplaceFileCalls replaceFileCalls;

// Copies the file from into the new file to, unless to exists already (it is
// never overwritten). 0 when to exists afterwards, -1 otherwise.
int CopyFileOnce(const std::string& from, const std::string& to);
