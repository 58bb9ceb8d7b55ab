// One finished race's saves (its two replays and the records file) stopped
// at every step, killed or failing, and cut short by a full disk: after each
// stop the records file and each replay file are the old one or the new one
// whole, a replay whose ranking place holds another run is left only by a
// stop after the records file landed, the reader never shows or drives such
// a replay, and the result says what reached the disk.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/Records.h"
#include "course/Replays.h"
#include "race/Ghost.h"
#include "course/RaceSave.h"
#include "screens/ReplayMenu.h"
#include "tests/course/CourseTestUtil.h"

using namespace coursetest;
namespace fs = std::filesystem;

bool operator==(const RaceSaveResult& a, const RaceSaveResult& b) {
    return a.replaysSaved == b.replaysSaved && a.recordsSaved == b.recordsSaved;
}

namespace {

// A run: its three lap times and the byte its recording is filled with.
struct StoredRun {
    uint32_t laps[3];
    uint8_t mark;
};
// Two stored runs, then the new race: its best lap 39000 enters the lap-time
// ranking at place 0, its total 128500 the total-time ranking at place 1.
constexpr StoredRun OLD_A{{40000, 41000, 42000}, 0xA1};  // best 40000, total 123000
constexpr StoredRun OLD_B{{43000, 44000, 45000}, 0xB2};  // best 43000, total 132000
constexpr StoredRun NEW_C{{39000, 50000, 39500}, 0xC3};  // best 39000, total 128500

// Which file-system call of a save to stop at (counted over the sync and
// rename calls of ReplaceFile), and how.
enum class Stop { None, Kill, Fail };
int stopAt = -1;
Stop stopHow = Stop::None;
int callsMade = 0;

bool StopHere() {
    if (callsMade++ != stopAt) return false;
    if (stopHow == Stop::Kill) raise(SIGKILL);
    errno = EIO;
    return true;
}
int StoppingSync(int fd) { return StopHere() ? -1 : ::fsync(fd); }
int StoppingRename(const char* from, const char* to) { return StopHere() ? -1 : ::rename(from, to); }

// The rankings of course 0 as a records file holds them.
struct Rankings {
    RankEntry lap[RANK_PLACES], total[RANK_PLACES];
    bool operator==(const Rankings& o) const {
        for (int i = 0; i < RANK_PLACES; ++i) {
            if (lap[i].time != o.lap[i].time || std::strcmp(lap[i].tag, o.lap[i].tag) != 0) return false;
            if (total[i].time != o.total[i].time || std::strcmp(total[i].tag, o.total[i].tag) != 0) return false;
        }
        return true;
    }
};

bool ReadRankings(const std::string& path, Rankings& out) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    RecordFields fields;
    bool ok = ReadRecordLine(f, fields) == 2 && ReadRecordLine(f, fields) >= 1 && ReadRecordLine(f, fields) >= 2;
    for (int i = 0; ok && i < 2 * RANK_PLACES; ++i) {
        ok = ReadRecordLine(f, fields) >= 3;
        RankEntry& e = i < RANK_PLACES ? out.lap[i] : out.total[i - RANK_PLACES];
        e.time = uint32_t(RecordFieldValue(fields[1]));
        std::snprintf(e.tag, sizeof e.tag, "%.7s", fields[2]);
    }
    std::fclose(f);
    return ok;
}

Rankings InMemory() {
    Rankings r;
    std::copy(CourseTable.courses[0].lapRanking, CourseTable.courses[0].lapRanking + RANK_PLACES, r.lap);
    std::copy(CourseTable.courses[0].totalRanking, CourseTable.courses[0].totalRanking + RANK_PLACES, r.total);
    return r;
}

class RaceSave : public ::testing::Test {
protected:
    void SetUp() override {
        base = (fs::temp_directory_path() / ("kavro-racesave-" + std::to_string(getpid()))).string();
        work = base + "-work";
        fs::remove_all(base);
        fs::remove_all(work);
        fs::create_directories(base);
        UseFolder(base);
        FreeCourses();
        CourseTable = CourseTableType{};
        CourseTable.courseCount = 1;
        CourseTable.raceLaps = 3;
        std::strcpy(CourseTable.coursePrefix, "TST");
        for (int i = 0; i < RANK_PLACES; ++i) {
            CourseTable.courses[0].lapRanking[i].time = 60000;
            CourseTable.courses[0].totalRanking[i].time = 180000;
        }
        // The stored state: two runs saved whole, as earlier races left them.
        ASSERT_EQ(Race(OLD_A), (RaceSaveResult{true, true}));
        ASSERT_EQ(Race(OLD_B), (RaceSaveResult{true, true}));
        oldRankings = InMemory();
        oldLap = ReadText(ReplayPath(0, REPLAY_LAP));
        oldTotal = ReadText(ReplayPath(0, REPLAY_TOTAL));
        Insert(NEW_C);
        newRankings = InMemory();
        // The new state, from a save that is not stopped.
        CopyBase();
        ASSERT_EQ(SaveRaceResults(0, 0, 1), (RaceSaveResult{true, true}));
        newLap = ReadText(ReplayPath(0, REPLAY_LAP));
        newTotal = ReadText(ReplayPath(0, REPLAY_TOTAL));
        newRecordsSize = fs::file_size(recordPath);
        UseFolder(base);
    }
    void TearDown() override {
        replaceFileCalls = {::fsync, ::rename};
        FreeReplay();
        FreeCourses();
        CourseTable = CourseTableType{};
        fs::remove_all(base);
        fs::remove_all(work);
    }

    static void UseFolder(const std::string& dir) {
        recordDir = installDir = dir;
        recordPath = dir + "/" + RECORD_FILE;
    }
    void CopyBase() {
        fs::remove_all(work);
        fs::copy(base, work, fs::copy_options::recursive);
        UseFolder(work);
    }
    // The race's recording and lap times, entered into the rankings in memory
    // as the results screen does before it saves.
    static void Record(const StoredRun& run) {
        FreeReplay();
        ReplayBuffer = new uint8_t[REPLAY_CAPACITY];
        std::memset(ReplayBuffer, run.mark, 13 + 30);
        replayLength = 13 + 30;
        std::copy(run.laps, run.laps + 3, CourseTable.lapTimes);
    }
    static void Insert(const StoredRun& run) {
        Record(run);
        Course& k = CourseTable.courses[0];
        int lapPlace = RankPosition(k.lapRanking, BestLapTime(run.laps, 3));
        int totalPlace = RankPosition(k.totalRanking, TotalTime(run.laps, 3));
        if (lapPlace >= 0) InsertRecord(k.lapRanking, lapPlace, BestLapTime(run.laps, 3));
        if (totalPlace >= 0) InsertRecord(k.totalRanking, totalPlace, TotalTime(run.laps, 3));
        places = {lapPlace, totalPlace};
    }
    static RaceSaveResult Race(const StoredRun& run) {
        Insert(run);
        return SaveRaceResults(0, places.first, places.second);
    }
    static uint32_t BestLapTime(const uint32_t* laps, int n) {
        uint32_t best = 0xFFFFFFFFu;
        for (int i = 0; i < n; ++i) best = laps[i] < best ? laps[i] : best;
        return best;
    }
    static uint32_t TotalTime(const uint32_t* laps, int n) {
        uint32_t total = 0;
        for (int i = 0; i < n; ++i) total += laps[i];
        return total;
    }

    // Runs the new race's save in a child on a fresh copy of the stored
    // state, stopped at call `at` (or not, or limited to fileLimit bytes
    // per file).
    struct Outcome {
        bool killed = false;
        RaceSaveResult result;
        int calls = 0;  // sync and rename calls made (not stopped runs only)
    };
    Outcome SaveInChild(int at, Stop how, rlim_t fileLimit = RLIM_INFINITY) {
        CopyBase();
        // The new race as the results screen holds it (a check reads other
        // replays and rankings in between).
        Record(NEW_C);
        Course& k = CourseTable.courses[0];
        std::copy(newRankings.lap, newRankings.lap + RANK_PLACES, k.lapRanking);
        std::copy(newRankings.total, newRankings.total + RANK_PLACES, k.totalRanking);
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            stopAt = at;
            stopHow = how;
            callsMade = 0;
            replaceFileCalls = {StoppingSync, StoppingRename};
            if (fileLimit != RLIM_INFINITY) {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{fileLimit, fileLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            RaceSaveResult r = SaveRaceResults(0, 0, 1);
            int report[3] = {r.replaysSaved, r.recordsSaved, callsMade};
            if (write(pipeFds[1], report, sizeof report) != ssize_t(sizeof report)) _exit(2);
            _exit(0);
        }
        close(pipeFds[1]);
        Outcome out;
        int report[3] = {};
        ssize_t n = read(pipeFds[0], report, sizeof report);
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        out.killed = WIFSIGNALED(status);
        if (!out.killed) {
            EXPECT_EQ(n, ssize_t(sizeof report));
            out.result = RaceSaveResult{report[0] != 0, report[1] != 0};
            out.calls = report[2];
        }
        return out;
    }

    // What the folder holds after a stop, against the invariant.
    void CheckState(const Outcome& out, const std::string& what) {
        SCOPED_TRACE(what);
        Rankings disk;
        ASSERT_TRUE(ReadRankings(recordPath, disk));
        const bool recordsNew = disk == newRankings;
        ASSERT_TRUE(recordsNew || disk == oldRankings) << "the records file is the old or the new one";
        const std::string lap = ReadText(ReplayPath(0, REPLAY_LAP)), total = ReadText(ReplayPath(0, REPLAY_TOTAL));
        ASSERT_TRUE(lap == oldLap || lap == newLap) << "the lap-time replay file is the old or the new one";
        ASSERT_TRUE(total == oldTotal || total == newTotal) << "the total-time replay file is the old or the new one";
        if (!out.killed) {
            EXPECT_EQ(out.result.recordsSaved, recordsNew) << "the result says whether the records landed";
            EXPECT_EQ(out.result.replaysSaved, lap == newLap && total == newTotal) << "and the replays";
            // A save that ends, however it ends, leaves no temporary file.
            EXPECT_EQ(FilesIn(work), std::vector<std::string>{RECORD_FILE});
            EXPECT_EQ(FilesIn(work + "/" + RECORD_FOLDER).size(), 2u);
        }

        // The rankings in force are the ones on disk.
        Course& k = CourseTable.courses[0];
        std::copy(disk.lap, disk.lap + RANK_PLACES, k.lapRanking);
        std::copy(disk.total, disk.total + RANK_PLACES, k.totalRanking);
        bool ghostWanted = false;
        for (int kind : {REPLAY_LAP, REPLAY_TOTAL}) {
            const bool fileNew = (kind == REPLAY_LAP ? lap == newLap : total == newTotal);
            const RankEntry* ranking = kind == REPLAY_LAP ? disk.lap : disk.total;
            int shown[REPLAY_SLOTS];
            RankedReplayFlags(0, kind, shown);
            for (int i = 0; i < REPLAY_SLOTS; ++i) {
                std::vector<uint8_t> stream;
                uint32_t laps[MAX_LAPS];
                int lapCount = 0;
                ASSERT_EQ(ReadReplaySlot(0, i, kind, stream, laps, lapCount), 0);
                const bool belongs = !stream.empty() && ReplayMatchesEntry(kind, ranking[i], laps, lapCount);
                if (!stream.empty() && !belongs) {
                    // Another run in this place: only new rankings over an old
                    // replay file, never old rankings over new replays.
                    EXPECT_TRUE(recordsNew && !fileNew) << "kind " << kind << " place " << i;
                }
                EXPECT_EQ(shown[i], belongs ? 1 : 0) << "kind " << kind << " place " << i;
                LoadRankedReplay(0, i, kind);
                EXPECT_EQ(replayLength > 0, belongs) << "kind " << kind << " place " << i;
                if (kind == REPLAY_TOTAL && i == 0) ghostWanted = belongs;
            }
        }
        GhostCar ghost;
        EXPECT_EQ(LoadGhost(0, ghost), ghostWanted) << "the ghost is the first total place's run or none";
        if (ghost.active) {
            EXPECT_EQ(ghost.total, disk.total[0].time);
        }
    }

    std::string base, work;
    Rankings oldRankings, newRankings;
    std::string oldLap, oldTotal, newLap, newTotal;
    uintmax_t newRecordsSize = 0;
    static inline std::pair<int, int> places;
};

}  // namespace

TEST_F(RaceSave, TheNewStateIsWholeAndConsistent) {
    // The fixture's own expectations: the new race moved both rankings, and
    // every place now holds its own replay.
    EXPECT_EQ(newRankings.lap[0].time, 39000u);
    EXPECT_EQ(newRankings.lap[1].time, 40000u);
    EXPECT_EQ(newRankings.total[1].time, 128500u);
    EXPECT_EQ(newRankings.total[2].time, 132000u);
    Outcome whole = SaveInChild(-1, Stop::None);
    ASSERT_FALSE(whole.killed);
    CheckState(whole, "not stopped");
    int shown[REPLAY_SLOTS];
    RankedReplayFlags(0, REPLAY_LAP, shown);
    EXPECT_EQ(std::vector<int>(shown, shown + REPLAY_SLOTS), (std::vector<int>{1, 1, 1, 0, 0}));
    RankedReplayFlags(0, REPLAY_TOTAL, shown);
    EXPECT_EQ(std::vector<int>(shown, shown + REPLAY_SLOTS), (std::vector<int>{1, 1, 1, 0, 0}));
}

TEST_F(RaceSave, AKillOrAFailureAtEveryStepLeavesAConsistentPair) {
    Outcome whole = SaveInChild(-1, Stop::None);
    ASSERT_FALSE(whole.killed);
    // Two replays and the records file: a sync each, a rename and a folder
    // sync each.
    ASSERT_EQ(whole.calls, 9);
    for (int at = 0; at < whole.calls; ++at) {
        for (Stop how : {Stop::Kill, Stop::Fail}) {
            Outcome out = SaveInChild(at, how);
            EXPECT_EQ(out.killed, how == Stop::Kill) << at;
            CheckState(out, std::string(how == Stop::Kill ? "killed" : "failed") + " at call " + std::to_string(at));
            if (HasFailure()) return;
        }
    }
}

TEST_F(RaceSave, AFullDiskIsToldAndLeavesAConsistentPair) {
    // Files larger than the limit cannot be written: none of them, then the
    // replays (larger than the records file) only.
    const rlim_t recordsSize = rlim_t(newRecordsSize);
    const rlim_t replaySize = rlim_t(newLap.size());
    ASSERT_LT(recordsSize + 1, replaySize);
    struct Case {
        rlim_t limit;
        RaceSaveResult want;
    };
    for (Case c : {Case{0, {false, false}}, Case{recordsSize / 2, {false, false}},
                   Case{recordsSize, {false, true}}, Case{replaySize - 1, {false, true}},
                   Case{replaySize, {true, true}}}) {
        Outcome out = SaveInChild(-1, Stop::None, c.limit);
        ASSERT_FALSE(out.killed);
        EXPECT_EQ(out.result, c.want) << "limit " << c.limit;
        CheckState(out, "limit " + std::to_string(c.limit));
    }
}
