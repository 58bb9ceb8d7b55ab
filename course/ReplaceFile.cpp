#include "course/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Temporary files are named <file>.tmp-<pid>-<6 random characters>. The
// saving process holds an exclusive flock on its temporary file until the
// file is renamed or removed.
constexpr const char* TEMP_MARK = ".tmp-";
constexpr size_t RANDOM_CHARS = 6;

std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pid in a temporary file name of file, or 0 when name is not one.
pid_t TempOwner(const char* name, const std::string& file) {
    std::string prefix = file + TEMP_MARK;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return 0;
    const char* p = name + prefix.size();
    long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && p - digits < 10) pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p != '-' || std::strlen(p + 1) != RANDOM_CHARS) return 0;
    return pid > 0 && pid <= 0x7FFFFFFF ? pid_t(pid) : 0;
}

// Removes the temporary files of path left by saves that were killed or
// crashed: those whose process is gone and that nobody holds locked. A save
// running at the same time, in this process or another, keeps its file.
void RemoveStaleTemps(const std::string& path) {
    DIR* dir = opendir(ParentOf(path).c_str());
    if (dir == nullptr) return;
    std::string file = NameOf(path);
    while (dirent* entry = readdir(dir)) {
        pid_t owner = TempOwner(entry->d_name, file);
        if (owner == 0 || owner == getpid()) continue;
        if (kill(owner, 0) == 0 || errno != ESRCH) continue;  // the owner still runs
        int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
        close(fd);
    }
    closedir(dir);
}

int MakeTemp(const std::string& path, std::string& tempPath) {
    std::string pattern = path + TEMP_MARK + std::to_string(getpid()) + "-" + std::string(RANDOM_CHARS, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) tempPath = name.data();
    return fd;
}

void ReleaseLock(ReplaceFile& replace) {
    if (replace.lockFd >= 0) close(replace.lockFd);
    replace.lockFd = -1;
}

// Flushes, syncs and closes the temporary file (its lock stays held).
bool CloseTemp(ReplaceFile& replace) {
    if (replace.file == nullptr) return false;
    bool ok = fflush(replace.file) == 0 && !ferror(replace.file);
    ok = ok && replaceFileCalls.sync(fileno(replace.file)) == 0;
    ok = (fclose(replace.file) == 0) && ok;
    replace.file = nullptr;
    return ok;
}

// Moves the temporary file to path only when path does not exist.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link is refused as well when
    // the name is taken.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

// Syncs path's folder, so that a rename into it is on disk too. A folder
// that cannot be opened or synced (some file systems refuse) is no failure:
// the file's own bytes are on disk already.
void SyncFolderOf(const std::string& path) {
    int fd = open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    replaceFileCalls.sync(fd);
    close(fd);
}

}  // namespace

ReplaceFileCalls replaceFileCalls = {::fsync, ::rename};

bool BeginReplace(const std::string& path, ReplaceFile& replace) {
    replace = ReplaceFile{};
    replace.path = path;
    RemoveStaleTemps(path);
    std::string temp;
    int fd = MakeTemp(path, temp);
    if (fd < 0 && errno == ENOENT) {
        mkdir(ParentOf(path).c_str(), 0777);
        fd = MakeTemp(path, temp);
    }
    if (fd < 0) return false;
    // The lock tells other saves that this file is in use; a second
    // descriptor keeps it held until the file has been renamed.
    replace.lockFd = flock(fd, LOCK_EX | LOCK_NB) == 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    // Keep the permissions of the file being replaced.
    struct stat old;
    fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    replace.tempPath = temp;
    replace.file = fdopen(fd, "wb");
    if (replace.file == nullptr) {
        close(fd);
        unlink(temp.c_str());
        ReleaseLock(replace);
        return false;
    }
    return true;
}

int FinishReplace(ReplaceFile& replace) {
    if (SyncReplace(replace) != 0) return -1;
    return CommitReplace(replace);
}

int SyncReplace(ReplaceFile& replace) {
    if (replace.file == nullptr) return -1;
    if (CloseTemp(replace)) return 0;
    unlink(replace.tempPath.c_str());
    replace.tempPath.clear();
    ReleaseLock(replace);
    return -1;
}

int CommitReplace(ReplaceFile& replace) {
    if (replace.file != nullptr || replace.tempPath.empty()) return -1;
    bool ok = replaceFileCalls.rename(replace.tempPath.c_str(), replace.path.c_str()) == 0;
    if (ok)
        SyncFolderOf(replace.path);
    else
        unlink(replace.tempPath.c_str());
    replace.tempPath.clear();
    ReleaseLock(replace);
    return ok ? 0 : -1;
}

int FinishCreate(ReplaceFile& replace) {
    if (replace.file == nullptr) return -1;
    bool ok = CloseTemp(replace) && RenameNoReplace(replace.tempPath, replace.path);
    if (!ok) unlink(replace.tempPath.c_str());
    ReleaseLock(replace);
    return ok ? 0 : -1;
}

void AbandonReplace(ReplaceFile& replace) {
    if (replace.file != nullptr) fclose(replace.file);
    replace.file = nullptr;
    if (!replace.tempPath.empty()) unlink(replace.tempPath.c_str());
    replace.tempPath.clear();
    ReleaseLock(replace);
}

int CopyFileOnce(const std::string& from, const std::string& to) {
    struct stat info;
    if (lstat(to.c_str(), &info) == 0) return S_ISREG(info.st_mode) ? 0 : -1;
    FILE* in = fopen(from.c_str(), "rb");
    if (in == nullptr) return -1;
    ReplaceFile out;
    if (!BeginReplace(to, out)) {
        fclose(in);
        return -1;
    }
    char chunk[65536];
    bool ok = true;
    for (;;) {
        size_t n = fread(chunk, 1, sizeof chunk, in);
        if (n > 0 && fwrite(chunk, 1, n, out.file) != n) ok = false;
        if (n < sizeof chunk || !ok) break;
    }
    ok = ok && !ferror(in);
    fclose(in);
    if (!ok) {
        AbandonReplace(out);
        return -1;
    }
    if (FinishCreate(out) == 0) return 0;
    // Another copy that got there first is as good as this one.
    return lstat(to.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? 0 : -1;
}
