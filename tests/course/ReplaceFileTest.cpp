#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <sys/stat.h>

#include <functional>
#include <vector>

#include "course/Records.h"
#include "course/ReplaceFile.h"
#include "course/Replays.h"
#include "CourseTestUtil.h"

using namespace coursetest;

namespace {

// The pid of a process that has ended and been reaped.
pid_t EndedPid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// A child that begins replacing path, writes text, reports its temporary
// file's name on a pipe and then waits: killed there, or told to finish.
struct SavingChild {
    pid_t pid = -1;
    int report = -1;  // child -> parent: the temporary file's name
    int go = -1;      // parent -> child: finish now
    std::string tempPath;

    SavingChild(const std::string& path, const std::string& text) {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0) return;
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            close(up[0]);
            close(down[1]);
            ReplaceFile replace;
            if (!BeginReplace(path, replace)) _exit(2);
            std::fputs(text.c_str(), replace.file);
            std::fflush(replace.file);
            std::string name = replace.tempPath + "\n";
            if (write(up[1], name.data(), name.size()) != ssize_t(name.size())) _exit(3);
            char c;
            if (read(down[0], &c, 1) != 1) _exit(4);
            _exit(FinishReplace(replace) == 0 ? 0 : 1);
        }
        close(up[1]);
        close(down[0]);
        report = up[0];
        go = down[1];
        char c;
        while (read(report, &c, 1) == 1 && c != '\n') tempPath += c;
    }
    // Finishes the save; its exit status (0: renamed into place).
    int Finish() {
        char c = 'g';
        if (write(go, &c, 1) != 1) return -1;
        return Wait();
    }
    void Kill() {
        kill(pid, SIGKILL);
        Wait();
    }
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        close(report);
        close(go);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The durable calls of the saves as they happen: which file each sync
// reached and how many bytes were in it then, and which file each rename
// moved where.
struct DiskEvent {
    bool rename = false;
    ino_t inode = 0;   // the file synced, or the file renamed
    off_t size = 0;    // bytes in it at the sync
    bool folder = false;
    std::string to;    // rename: the new name
};
std::vector<DiskEvent> diskEvents;

int WatchedSync(int fd) {
    struct stat info;
    if (fstat(fd, &info) == 0) diskEvents.push_back({false, info.st_ino, info.st_size, S_ISDIR(info.st_mode), ""});
    return ::fsync(fd);
}
int WatchedRename(const char* from, const char* to) {
    struct stat info;
    if (lstat(from, &info) == 0) diskEvents.push_back({true, info.st_ino, 0, false, to});
    return ::rename(from, to);
}

class ReplaceFileTest : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override {
        FreeCourses();
        CourseTable = CourseTableType{};
        CourseTable.courseCount = 0;
        CourseTable.raceLaps = 3;
        std::strcpy(CourseTable.coursePrefix, "STD");
        recordPath = dir / RECORD_FILE;
    }
    void TearDown() override {
        replaceFileCalls = {::fsync, ::rename};
        FreeReplay();
    }
    // A recording for SaveReplay.
    static void Record() {
        FreeReplay();
        ReplayBuffer = new uint8_t[REPLAY_CAPACITY];
        std::memset(ReplayBuffer, 7, 100);
        replayLength = 100;
        for (int k = 0; k < 3; ++k) CourseTable.lapTimes[k] = 30000 + uint32_t(k);
    }
};

}  // namespace

TEST_F(ReplaceFileTest, EveryByteIsOnDiskBeforeTheRenameAndTheRenameAfterIt) {
    // Each save: the temporary file synced whole (its final size) before it
    // is renamed over the file, then the folder synced.
    CourseTable.courseCount = 2;
    Record();
    struct Save {
        const char* what;
        std::function<int()> run;
        std::string path;
    };
    const std::vector<Save> saves = {
        {"records", [] { return SaveRecords(); }, recordPath},
        {"records again", [] { return SaveRecords(); }, recordPath},
        {"new replay file", [] { return SaveReplay(0, 0, REPLAY_TOTAL); }, ReplayPath(0, REPLAY_TOTAL)},
        {"replay file again", [] { return SaveReplay(0, 2, REPLAY_TOTAL); }, ReplayPath(0, REPLAY_TOTAL)},
    };
    replaceFileCalls = {WatchedSync, WatchedRename};
    for (const Save& save : saves) {
        SCOPED_TRACE(save.what);
        diskEvents.clear();
        ASSERT_EQ(save.run(), 0);
        struct stat file, folder;
        ASSERT_EQ(stat(save.path.c_str(), &file), 0);
        ASSERT_EQ(stat(save.path.substr(0, save.path.rfind('/')).c_str(), &folder), 0);
        size_t rename = diskEvents.size();
        for (size_t i = 0; i < diskEvents.size(); ++i)
            if (diskEvents[i].rename) rename = i;
        ASSERT_LT(rename, diskEvents.size()) << "renamed into place";
        EXPECT_EQ(diskEvents[rename].to, save.path);
        EXPECT_EQ(diskEvents[rename].inode, file.st_ino);
        bool synced = false, folderSynced = false;
        for (size_t i = 0; i < rename; ++i)
            synced |= !diskEvents[i].folder && diskEvents[i].inode == file.st_ino && diskEvents[i].size == file.st_size;
        for (size_t i = rename + 1; i < diskEvents.size(); ++i)
            folderSynced |= diskEvents[i].folder && diskEvents[i].inode == folder.st_ino;
        EXPECT_TRUE(synced) << "the new file is synced whole before the rename";
        EXPECT_TRUE(folderSynced) << "its folder is synced after the rename";
    }
}

TEST_F(ReplaceFileTest, ASaveKeepsThePermissionBits) {
    Record();
    const std::string replay = ReplayPath(0, REPLAY_LAP);
    ASSERT_EQ(SaveReplay(0, 0, REPLAY_LAP), 0);
    ASSERT_EQ(SaveRecords(), 0);
    struct stat info;
    for (const std::string& path : {recordPath, replay}) {
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u) << path << ": a new file";
    }
    for (mode_t mode : {0600, 0640, 0604, 0664, 0755}) {
        for (const std::string& path : {recordPath, replay}) {
            ASSERT_EQ(chmod(path.c_str(), mode), 0);
            ASSERT_EQ(path == recordPath ? SaveRecords() : SaveReplay(0, 1, REPLAY_LAP), 0);
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, mode) << path;
        }
    }
}

TEST_F(ReplaceFileTest, ASaveRemovesWhatKilledSavesLeft) {
    WriteText(recordPath, "0010,3\nOLD\n");
    std::vector<std::string> left;
    for (int i = 0; i < 3; ++i) {
        SavingChild child(recordPath, "0010,3\nCUT");
        ASSERT_FALSE(child.tempPath.empty());
        child.Kill();
        ASSERT_TRUE(std::filesystem::exists(child.tempPath));
        left.push_back(child.tempPath);
    }
    // Names of other files, and names that only look alike, stay.
    std::string dead = std::to_string(EndedPid());
    const std::vector<std::string> others = {
        "OTHER.DAT.tmp-" + dead + "-abcdef",  // another file's temporary file
        "RECORD.DAT.tmp-" + dead + "-abc",    // not six random characters
        "RECORD.DAT.tmp-x" + dead + "-abcdef",
        "RECORD.DAT.old",
    };
    for (const std::string& name : others) WriteText(dir / name, "keep");

    ASSERT_EQ(SaveRecords(), 0);
    for (const std::string& temp : left) EXPECT_FALSE(std::filesystem::exists(temp)) << temp;
    std::vector<std::string> expected = others;
    expected.push_back("RECORD.DAT");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(dir.path), expected);
    EXPECT_EQ(ReadText(recordPath), "0010,3\nSTD\n");
}

TEST_F(ReplaceFileTest, ARunningSaveKeepsItsTemporaryFile) {
    WriteText(recordPath, "0010,3\nOLD\n");
    // Another process is in the middle of its save while this one saves.
    SavingChild child(recordPath, "0010,3\nCHILD\n");
    ASSERT_TRUE(std::filesystem::exists(child.tempPath));
    ASSERT_EQ(SaveRecords(), 0);
    EXPECT_TRUE(std::filesystem::exists(child.tempPath));
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(ReadText(recordPath), "0010,3\nCHILD\n");

    // A file named after an ended process but still held locked by a save
    // (a process of another pid namespace, say) stays as well.
    std::string held = recordPath + ".tmp-" + std::to_string(EndedPid()) + "-q1w2e3";
    WriteText(held, "held");
    int fd = open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    ASSERT_EQ(SaveRecords(), 0);
    EXPECT_TRUE(std::filesystem::exists(held));
    close(fd);
    ASSERT_EQ(SaveRecords(), 0);
    EXPECT_FALSE(std::filesystem::exists(held));

    // Saves within one process never touch each other's files.
    ReplaceFile first, second;
    ASSERT_TRUE(BeginReplace(recordPath, first));
    ASSERT_TRUE(BeginReplace(recordPath, second));
    std::fputs("one", first.file);
    std::fputs("two", second.file);
    EXPECT_EQ(FinishReplace(first), 0);
    EXPECT_EQ(FinishReplace(second), 0);
    EXPECT_EQ(ReadText(recordPath), "two");
    EXPECT_EQ(FilesIn(dir.path), std::vector<std::string>{"RECORD.DAT"});
}

TEST_F(ReplaceFileTest, CopyOnceNeverOverwrites) {
    WriteText(dir / "a", "first");
    EXPECT_EQ(CopyFileOnce(dir / "a", dir / "a.old"), 0);
    EXPECT_EQ(ReadText(dir / "a.old"), "first");
    WriteText(dir / "a", "second");
    EXPECT_EQ(CopyFileOnce(dir / "a", dir / "a.old"), 0);
    EXPECT_EQ(ReadText(dir / "a.old"), "first");
    EXPECT_EQ(CopyFileOnce(dir / "missing", dir / "b.old"), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.old"));

    // FinishCreate leaves a name that is taken alone.
    ReplaceFile create;
    ASSERT_TRUE(BeginReplace(dir / "a", create));
    std::fputs("third", create.file);
    EXPECT_EQ(FinishCreate(create), -1);
    EXPECT_EQ(ReadText(dir / "a"), "second");
    EXPECT_EQ(FilesIn(dir.path), (std::vector<std::string>{"a", "a.old"}));
}
