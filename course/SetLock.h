// Who may write a course set: the folder that holds RECORD.DAT. An editor
// that has the set open holds the folder alone; a running game holds it
// shared with other games. The locks are flock locks on the folder itself:
// no file is made for them, and they go with the process however it ends.
#pragma once

#include <string>

enum class SetLockResult {
    Held,          // the lock is ours
    HeldByEditor,  // an editor has the set open
    HeldByGame,    // a game has the set loaded (and no editor)
    Failed,        // the folder cannot be opened or locked (errno)
};

class SetLock {
public:
    SetLock() = default;
    SetLock(SetLock&& other) noexcept;
    SetLock& operator=(SetLock&& other) noexcept;
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;
    ~SetLock() { Release(); }

    // The editor's lock: exclusive, never waits.
    SetLockResult LockForEditing(const std::string& dir);
    // A game's lock: shared with other games, never waits.
    SetLockResult LockForGame(const std::string& dir);
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    SetLockResult Lock(const std::string& dir, bool exclusive);
    int fd_ = -1;
};

// The game's hold on its record folder, taken when it loads its courses
// (a second call on another folder moves it) and kept until it ends.
void HoldRecordFolder(const std::string& dir);
void ReleaseRecordFolder();
// False while an editor had the record folder when the game loaded its
// courses: the game then writes no records, since the editor may change
// the maps they were made on.
bool RecordFolderWritable();
