#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <cstring>

#include "course/Replays.h"
#include "AllocationLimit.h"
#include "CourseTestUtil.h"

using namespace coursetest;

namespace {

class Replays : public ::testing::Test {
protected:
    ScratchDir dir;

    void SetUp() override {
        FreeCourses();
        CourseTable = CourseTableType{};
        CourseTable.courseCount = 3;
        CourseTable.raceLaps = 3;
        std::strcpy(CourseTable.coursePrefix, "STD");
        FreeReplay();
    }
    void TearDown() override { FreeReplay(); }

    // Makes a recording of length bytes filled with mark, with lap times
    // mark * 1000 + lap.
    static void Record(uint32_t length, uint8_t mark) {
        FreeReplay();
        ReplayBuffer = new uint8_t[REPLAY_CAPACITY];
        std::memset(ReplayBuffer, mark, length);
        replayLength = length;
        for (int k = 0; k < MAX_LAPS; ++k) CourseTable.lapTimes[k] = mark * 1000u + uint32_t(k);
    }
    // Loads a slot and checks it holds the recording of mark.
    static void ExpectSlot(int course, int position, int kind, uint32_t length, uint8_t mark, int laps = 3) {
        ASSERT_EQ(LoadReplay(course, position, kind), 0) << position;
        ASSERT_EQ(replayLength, length) << position;
        EXPECT_EQ(replayLapCount, laps);
        for (uint32_t i = 0; i < length; ++i) ASSERT_EQ(ReplayBuffer[i], mark) << position;
        for (int k = 0; k < laps; ++k) EXPECT_EQ(replayLapTimes[k], mark * 1000u + uint32_t(k)) << position;
    }
    static std::vector<int> Flags(int course, int kind) {
        int f[REPLAY_SLOTS] = {9, 9, 9, 9, 9};
        QueryReplays(course, kind, f);
        return std::vector<int>(f, f + REPLAY_SLOTS);
    }
};

}  // namespace

TEST_F(Replays, FileNamesFollowPrefixKindAndRound) {
    EXPECT_EQ(ReplayPath(0, REPLAY_TOTAL), dir / "record/STDTT01.REP");
    EXPECT_EQ(ReplayPath(11, REPLAY_LAP), dir / "record/STDLP12.REP");
    // A prefix cannot lead the file out of the record folder.
    std::strcpy(CourseTable.coursePrefix, "../../x");
    EXPECT_EQ(ReplayPath(0, REPLAY_LAP), dir / "record/.._.._xLP01.REP");
}

TEST_F(Replays, FirstSaveCreatesFolderAndFile) {
    EXPECT_EQ(Flags(0, REPLAY_TOTAL), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(LoadReplay(0, 0, REPLAY_TOTAL), -1);
    EXPECT_EQ(SaveReplay(0, 0, REPLAY_TOTAL), -1);  // nothing recorded

    Record(300, 7);
    ASSERT_EQ(SaveReplay(0, 2, REPLAY_TOTAL), 0);
    EXPECT_NE(ReplayBuffer, nullptr);  // stays the current replay
    EXPECT_EQ(replayLength, 300u);
    std::string file = ReadText(ReplayPath(0, REPLAY_TOTAL));
    EXPECT_EQ(file.size(), 12u + 20 + 5 * 4 * 3 + 300);
    EXPECT_EQ(Flags(0, REPLAY_TOTAL), (std::vector<int>{0, 0, 1, 0, 0}));
    ExpectSlot(0, 2, REPLAY_TOTAL, 300, 7);
    ASSERT_EQ(LoadReplay(0, 1, REPLAY_TOTAL), 0);
    EXPECT_EQ(replayLength, 0u);
    EXPECT_EQ(ReplayBuffer, nullptr);
    EXPECT_EQ(replayLapTimes[0], 0u);

    // The same recording into the other ranking's file.
    Record(300, 7);
    ASSERT_EQ(SaveReplay(0, 0, REPLAY_LAP), 0);
    EXPECT_EQ(Flags(0, REPLAY_LAP), (std::vector<int>{1, 0, 0, 0, 0}));
    ExpectSlot(0, 0, REPLAY_LAP, 300, 7);
}

TEST_F(Replays, SlotsMoveDownWithTheRanking) {
    for (int i = 0; i < 5; ++i) {
        Record(100 + i, uint8_t(i + 1));
        ASSERT_EQ(SaveReplay(1, i, REPLAY_LAP), 0);
    }
    // Position 4 replaces only the last slot.
    Record(50, 9);
    ASSERT_EQ(SaveReplay(1, 4, REPLAY_LAP), 0);
    for (int i = 0; i < 4; ++i) ExpectSlot(1, i, REPLAY_LAP, 100 + i, uint8_t(i + 1));
    ExpectSlot(1, 4, REPLAY_LAP, 50, 9);
    // Position 0 moves 0..3 to 1..4 and the old slot 4 falls off.
    Record(60, 8);
    ASSERT_EQ(SaveReplay(1, 0, REPLAY_LAP), 0);
    ExpectSlot(1, 0, REPLAY_LAP, 60, 8);
    for (int i = 1; i < 5; ++i) ExpectSlot(1, i, REPLAY_LAP, 100 + i - 1, uint8_t(i));
    EXPECT_EQ(Flags(1, REPLAY_LAP), (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(Replays, EverySlotHoldsTheLapsOfTheRace) {
    CourseTable.raceLaps = 7;
    for (int i = 0; i < 5; ++i) {
        Record(40, uint8_t(i + 1));
        ASSERT_EQ(SaveReplay(2, 0, REPLAY_TOTAL), 0);
    }
    EXPECT_EQ(ReadText(ReplayPath(2, REPLAY_TOTAL)).size(), 12u + 20 + 5 * (4 * 7 + 40));
    for (int i = 0; i < 5; ++i) ExpectSlot(2, i, REPLAY_TOTAL, 40, uint8_t(5 - i), 7);
    // An existing file keeps its own lap count.
    CourseTable.raceLaps = 3;
    Record(40, 6);
    ASSERT_EQ(SaveReplay(2, 0, REPLAY_TOTAL), 0);
    ExpectSlot(2, 0, REPLAY_TOTAL, 40, 6, 7);
}

namespace {

void Word(std::vector<uint8_t>& f, uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
}

// A replay file image: the header words, then body bytes of 0x33.
std::vector<uint8_t> MakeFile(uint32_t format, uint32_t n, uint32_t v, std::vector<uint32_t> lengths, size_t body) {
    std::vector<uint8_t> f;
    Word(f, format);
    Word(f, n);
    Word(f, v);
    for (uint32_t l : lengths) Word(f, l);
    f.resize(f.size() + body, 0x33);
    return f;
}

}  // namespace

TEST_F(Replays, UnusableFilesAreNeverLoadedAndSaveMovesThemAside) {
    // The largest file there can be: ten laps and a full recording in every slot.
    const uint32_t full = 40 + REPLAY_CAPACITY;
    std::vector<uint8_t> largest = MakeFile(0, 5, 10, {full, full, full, full, full}, 5 * full);
    ASSERT_EQ(largest.size(), 12u + 4 * 5 + 5 * (40 + 108000));
    std::vector<uint8_t> oneByteMore = largest;
    oneByteMore.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"format word 1", MakeFile(1, 5, 3, {12, 12, 12, 12, 20}, 68)},
        {"four slots", MakeFile(0, 4, 3, {12, 12, 12, 20}, 56)},
        {"six slots", MakeFile(0, 6, 3, {12, 12, 12, 12, 12, 20}, 80)},
        {"a length below 4V", MakeFile(0, 5, 3, {12, 8, 12, 12, 20}, 64)},
        {"eleven lap times", MakeFile(0, 5, 11, {44, 44, 44, 44, 50}, 226)},
        {"slots past the end", MakeFile(0, 5, 3, {12, 12, 12, 12, 2000}, 100)},
        {"a length that wraps", MakeFile(0, 5, 0, {0xFFFFFFFF, 2, 0, 0, 0}, 8)},
        {"header cut short", MakeFile(0, 5, 3, {12, 12}, 0)},
        {"a stream longer than a recording", MakeFile(0, 5, 0, {REPLAY_CAPACITY + 1, 0, 0, 0, 0}, REPLAY_CAPACITY + 1)},
        {"one byte more than the largest file", oneByteMore},
    };
    std::filesystem::create_directories(dir / "record");
    std::string path = ReplayPath(0, REPLAY_LAP);
    for (const Case& c : cases) {
        std::filesystem::remove(path + ".bad");
        WriteBytes(path, c.file);
        int f[REPLAY_SLOTS];
        EXPECT_EQ(QueryReplays(0, REPLAY_LAP, f), -1) << c.what;
        EXPECT_EQ(Flags(0, REPLAY_LAP), (std::vector<int>{0, 0, 0, 0, 0})) << c.what;
        Record(10, 1);
        EXPECT_EQ(LoadReplay(0, 4, REPLAY_LAP), -1) << c.what;
        EXPECT_EQ(ReplayBuffer, nullptr) << c.what;
        EXPECT_EQ(Bytes(ReadText(path)), c.file) << c.what;

        // A save keeps the file as it was beside it and starts a new one.
        Record(10, 2);
        EXPECT_EQ(SaveReplay(0, 1, REPLAY_LAP), 0) << c.what;
        EXPECT_EQ(Bytes(ReadText(path + ".bad")), c.file) << c.what;
        EXPECT_EQ(ReadText(path).size(), 12u + 20 + 5 * 12 + 10) << c.what;
        EXPECT_EQ(Flags(0, REPLAY_LAP), (std::vector<int>{0, 1, 0, 0, 0})) << c.what;
        ExpectSlot(0, 1, REPLAY_LAP, 10, 2);
    }
    EXPECT_EQ(FilesIn(dir / "record"), (std::vector<std::string>{"STDLP01.REP", "STDLP01.REP.bad"}));

    // The largest file is still a good one.
    WriteBytes(path, largest);
    EXPECT_EQ(Flags(0, REPLAY_LAP), (std::vector<int>{1, 1, 1, 1, 1}));
    ASSERT_EQ(LoadReplay(0, 4, REPLAY_LAP), 0);
    EXPECT_EQ(replayLength, REPLAY_CAPACITY);
    EXPECT_EQ(replayLapCount, 10);
}

TEST_F(Replays, AHugeFileIsRefusedByItsSize) {
    // A good file with a long (sparse) tail: refused without being read.
    Record(300, 7);
    ASSERT_EQ(SaveReplay(0, 0, REPLAY_TOTAL), 0);
    std::string path = ReplayPath(0, REPLAY_TOTAL);
    std::filesystem::resize_file(path, uintmax_t(64) << 20);
    EXPECT_EQ(Flags(0, REPLAY_TOTAL), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(LoadReplay(0, 0, REPLAY_TOTAL), -1);
    Record(20, 8);
    ASSERT_EQ(SaveReplay(0, 0, REPLAY_TOTAL), 0);
    EXPECT_EQ(std::filesystem::file_size(path + ".bad"), uintmax_t(64) << 20);
    ExpectSlot(0, 0, REPLAY_TOTAL, 20, 8);
}

TEST_F(Replays, AFileThatCannotBeReadIsMovedAside) {
    // A folder where the file should be reads as nothing; a save moves it
    // aside with what it holds.
    std::string path = ReplayPath(1, REPLAY_TOTAL);
    std::filesystem::create_directories(path);
    WriteText(path + "/inside", "kept");
    EXPECT_EQ(Flags(1, REPLAY_TOTAL), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(LoadReplay(1, 0, REPLAY_TOTAL), -1);
    for (int i = 0; i < 2; ++i) {
        Record(30, uint8_t(5 + i));
        ASSERT_EQ(SaveReplay(1, 0, REPLAY_TOTAL), 0) << i;  // and every later save too
    }
    EXPECT_EQ(ReadText(path + ".bad/inside"), "kept");
    ExpectSlot(1, 0, REPLAY_TOTAL, 30, 6);
    ExpectSlot(1, 1, REPLAY_TOTAL, 30, 5);
}

TEST_F(Replays, NoMemoryForAFileIsAFailureNotAnAbort) {
    if (!kAllocationLimitHolds)
        GTEST_SKIP() << "ThreadSanitizer's own operator new replaces the one that limits allocations";
    const uint32_t full = 40 + REPLAY_CAPACITY;
    std::filesystem::create_directories(dir / "record");
    std::string path = ReplayPath(0, REPLAY_LAP);
    std::vector<uint8_t> file = MakeFile(0, 5, 10, {full, full, full, full, full}, 5 * full);
    WriteBytes(path, file);
    Record(100, 1);
    {
        // Room for a recording, not for the file's 540 kB.
        AllocationLimit limit(256 << 10);
        int flags[REPLAY_SLOTS];
        EXPECT_EQ(QueryReplays(0, REPLAY_LAP, flags), -1);
        EXPECT_EQ(LoadReplay(0, 0, REPLAY_LAP), -1);
        Record(100, 1);
        EXPECT_EQ(SaveReplay(0, 0, REPLAY_LAP), -1);
    }
    // The good file was neither loaded nor moved aside.
    EXPECT_EQ(Bytes(ReadText(path)), file);
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
    // With memory again it loads.
    ASSERT_EQ(LoadReplay(0, 4, REPLAY_LAP), 0);
    EXPECT_EQ(replayLength, REPLAY_CAPACITY);
}

TEST_F(Replays, AFailedSaveLeavesTheOldFileWhole) {
    Record(5000, 3);
    ASSERT_EQ(SaveReplay(0, 0, REPLAY_LAP), 0);
    std::string path = ReplayPath(0, REPLAY_LAP);
    std::string before = ReadText(path);
    std::filesystem::create_hard_link(path, dir / "old-link");

    Record(20000, 4);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 8000;  // the disk fills up in the middle of the new file
    setrlimit(RLIMIT_FSIZE, &small);
    int result = SaveReplay(0, 0, REPLAY_LAP);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadText(path), before);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "record")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary file left

    ASSERT_EQ(SaveReplay(0, 0, REPLAY_LAP), 0);
    EXPECT_EQ(ReadText(dir / "old-link"), before);  // replaced by rename, never rewritten
    ExpectSlot(0, 0, REPLAY_LAP, 20000, 4);
    ExpectSlot(0, 1, REPLAY_LAP, 5000, 3);
}
