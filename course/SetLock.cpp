#include "course/SetLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

SetLock::SetLock(SetLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SetLock& SetLock::operator=(SetLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void SetLock::Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

SetLockResult SetLock::Lock(const std::string& dir, bool exclusive) {
    Release();
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SetLockResult::Failed;
    if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        fd_ = fd;
        return SetLockResult::Held;
    }
    const int error = errno;
    if (error != EWOULDBLOCK) {
        close(fd);
        errno = error;
        return SetLockResult::Failed;
    }
    // Taken: a shared lock still granted means only games hold it.
    SetLockResult result = SetLockResult::HeldByEditor;
    if (exclusive && flock(fd, LOCK_SH | LOCK_NB) == 0) result = SetLockResult::HeldByGame;
    close(fd);
    return result;
}

SetLockResult SetLock::LockForEditing(const std::string& dir) { return Lock(dir, true); }
SetLockResult SetLock::LockForGame(const std::string& dir) { return Lock(dir, false); }

namespace {

SetLock gameHold;
std::atomic<bool> blockedByEditor{false};  // read by the game thread at a save

}  // namespace

void HoldRecordFolder(const std::string& dir) {
    // A folder that cannot be locked at all (no flock on its file system)
    // does not keep the game from saving; only an editor holding it does.
    // The new hold is taken before the old one goes, so a reload of the
    // same folder never lets go of it.
    SetLock next;
    blockedByEditor = next.LockForGame(dir) == SetLockResult::HeldByEditor;
    gameHold = std::move(next);
}

void ReleaseRecordFolder() {
    gameHold.Release();
    blockedByEditor = false;
}

bool RecordFolderWritable() { return !blockedByEditor; }
