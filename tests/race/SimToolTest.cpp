// kavro-sim on a data folder made here from the ring course: it runs the
// same race as the library, writes the trace and the replay, and refuses bad
// arguments (with the usage) and bad data (with one line) with status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RaceFixture.h"
#include "course/Archive.h"
#include "course/Records.h"
#include "course/Replays.h"
#include "race/Laps.h"
#include "race/Race.h"

namespace fs = std::filesystem;

namespace {

// Writes the high byte first: 320 becomes 01 40. A negative number keeps its two's complement
// form, so -1 becomes FF FF.
void Put16BE(std::vector<uint8_t>& v, int x) {
    v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
    v.push_back(static_cast<uint8_t>(x & 0xFF));
}

// A data folder with the ring course as its only course.
void WriteDataFolder(const fs::path& dir) {
    fs::create_directories(dir / "data");
    // Fills the global CourseTable, from which the archive member and the road mask below are
    // taken.
    MakeRingCourse();
    const Course& c = CourseTable.courses[0];
    // Builds the course member byte by byte; the order is the format. The tag, the two sizes, the
    // check gate, two zero bytes and sixteen 16-bit numbers, of which column and row are the first
    // two, take 42 bytes before the gates.
    std::vector<uint8_t> member = {'m', 'e', '2'};
    Put16BE(member, 64);
    Put16BE(member, 64);
    member.push_back(static_cast<uint8_t>(c.checkGate));
    member.push_back(0);
    member.push_back(0);
    Put16BE(member, c.startColumn);
    Put16BE(member, c.startRow);
    for (int i = 2; i < 16; ++i) Put16BE(member, 0);
    // Twelve bytes per gate, in the array's order, which the check gate index above refers to.
    for (const Gate& g : c.gates) {
        for (int v : {g.left, g.top, g.right, g.bottom, g.dirX, g.dirY}) Put16BE(member, v);
    }
    // Tiles shrink from 16 bits to one byte here, so the ring course has to use codes below 256.
    for (int i = 0; i < 64 * 64; ++i) member.push_back(static_cast<uint8_t>(c.tiles[i]));
    // The ASSERT macros return from the function they stand in, which is why this helper has to
    // return void.
    ArchiveHandle a = CreateArchive((dir / "data/BSCRS.KVR").c_str());
    ASSERT_NE(a, INVALID_ARCHIVE);
    ASSERT_NE(WriteArchiveMember(a, member.data(), static_cast<uint32_t>(member.size())), 0u);
    ASSERT_EQ(CloseArchive(a), 0);

    std::ofstream mask(dir / "data/road_kvr.msk", std::ios::binary);
    mask.write("msk1", 4);
    mask.put(16);
    mask.put(16);
    mask.write(reinterpret_cast<const char*>(CourseTable.roadMask), 256);
    mask.close();

    // A separate table for the records file, so the rankings are filled in without changing
    // CourseTable. It is static and lasts across calls, and each call sets the same fields again.
    static CourseTableType table;
    table.courseCount = 1;
    table.raceLaps = 3;
    std::snprintf(table.coursePrefix, sizeof table.coursePrefix, "TST");
    table.courses[0].timeLimit = c.timeLimit;
    table.courses[0].lapExtension = c.lapExtension;
    for (RankEntry* ranking : {table.courses[0].lapRanking, table.courses[0].totalRanking}) {
        for (int i = 0; i < RANK_PLACES; ++i) {
            std::snprintf(ranking[i].name, sizeof ranking[i].name, "NOBODY");
            // Ten minutes in milliseconds, the same placeholder for every place in both rankings.
            ranking[i].time = 600000;
        }
    }
    ASSERT_EQ(WriteRecordsFile((dir / "data/RECORD.DA_").string(), table), 0);
}

// A status of -1 means no normal exit was seen, which matches neither the 0 nor the 1 that the
// tests expect.
struct RunResult {
    int status = -1;
    std::string out, err;
};

// Runs the tool through the shell with both output streams sent to files, then reads the files
// back and deletes them. The process id in the names keeps test processes running side by side
// apart. The arguments are not quoted, so paths in them must not contain spaces.
RunResult RunSim(const std::string& args) {
    RunResult r;
    const std::string outPath = "/tmp/kavro-sim-test-out-" + std::to_string(getpid());
    const std::string command = std::string(KAVRO_BINARY_DIR) + "/kavro-sim " + args + " >" + outPath + " 2>" + outPath + ".err";
    int s = std::system(command.c_str());
    // system() returns a wait status rather than the exit code, so the code has to be extracted.
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    std::ifstream o(outPath), e(outPath + ".err");
    std::stringstream so, se;
    so << o.rdbuf();
    se << e.rdbuf();
    r.out = so.str();
    r.err = se.str();
    fs::remove(outPath);
    fs::remove(outPath + ".err");
    return r;
}

// Gives each test a new data folder and a script that drives the ring. The tests share the global
// course table and replay with the library, so TearDown frees both.
class SimToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping leaves before dir is set. TearDown still runs then, and its check for an empty
        // path keeps it from removing anything.
        if (!fs::exists(std::string(KAVRO_BINARY_DIR) + "/kavro-sim")) GTEST_SKIP() << "kavro-sim not built";
        dir = fs::temp_directory_path() / ("kavro-sim-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        WriteDataFolder(dir);
        std::ofstream in(dir / "circle.txt");
        in << "# throttle and left\n";
        // 0x60 and 96 are the same number, so the script holds one steady input while using both
        // notations. The comparison with the library needs it to match what Circle returns.
        for (int i = 0; i < 1500; ++i) in << (i % 2 ? "0x60\n" : "96\n");
    }
    void TearDown() override {
        FreeTestCourses();
        FreeReplay();
        if (!dir.empty()) fs::remove_all(dir);
    }
    // Names no mode, laps or frame length, so the tool's defaults apply unless a test appends
    // options.
    std::string Base() const { return "--data " + dir.string() + " --course 0 --input " + (dir / "circle.txt").string(); }

    fs::path dir;
};

// Runs the race once in the tool and once in this process, then compares the printed result, the
// replay and the trace.
TEST_F(SimToolTest, RunsTheSameRaceAsTheLibrary) {
    RunResult r = RunSim(Base() + " --trace " + (dir / "t.csv").string() + " --replay " + (dir / "r.bin").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir / "RECORD.DAT"));  // the data folder is not written

    // The same race in this process.
    MakeRingCourse();
    RaceHarness h;
    h.probe.input = Circle;
    // Leaves the lap times, ReplayBuffer and the probe's last state behind, which the checks below
    // compare with the tool's files.
    ASSERT_EQ(RunRace(0, TimeAttack), 0);
    std::ostringstream expect;
    expect << "result 0\n";
    uint32_t total = 0;
    for (int k = 0; k < 3; ++k) {
        uint32_t t = CourseTable.lapTimes[k];
        total += t;
        char line[64];
        // A lap of 83456 ms prints as "lap 1 83456 1:23:456".
        std::snprintf(line, sizeof line, "lap %d %u %u:%02u:%03u\n", k + 1, t, t / 60000, (t / 1000) % 60, t % 1000);
        expect << line;
    }
    char line[64];
    std::snprintf(line, sizeof line, "total %u %u:%02u:%03u\n", total, total / 60000, (total / 1000) % 60, total % 1000);
    expect << line << "frames " << h.probe.racingFrames << "\n";
    EXPECT_EQ(r.out, expect.str());

    // Replay: byte for byte the library's stream.
    std::ifstream rep(dir / "r.bin", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(rep)), std::istreambuf_iterator<char>());
    // The sizes must agree before memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ(bytes.size(), replayLength);
    EXPECT_EQ(std::memcmp(bytes.data(), ReplayBuffer, replayLength), 0);

    // Trace: a header and one line per racing frame; the doubles read back exactly.
    std::ifstream csv(dir / "t.csv");
    std::string header, row, lastRow;
    std::getline(csv, header);
    // Pins the leading columns and leaves the rest of the header open.
    EXPECT_EQ(header.rfind("frame,x,y,speed,", 0), 0u);
    int rows = 0;
    while (std::getline(csv, row)) {
        lastRow = row;
        ++rows;
    }
    EXPECT_EQ(rows, h.probe.racingFrames);
    double x = 0, y = 0;
    int frame = 0;
    ASSERT_EQ(std::sscanf(lastRow.c_str(), "%d,%lf,%lf", &frame, &x, &y), 3);
    // Frames count from 0, so the last row carries one less than the number of rows.
    EXPECT_EQ(frame, rows - 1);
    // Compared without a tolerance, so the trace has to print enough digits for a double to
    // survive the trip through text.
    EXPECT_EQ(x, h.probe.last.car.x);
    EXPECT_EQ(y, h.probe.last.car.y);
}

TEST_F(SimToolTest, OptionsReachTheRace) {
    RunResult r = RunSim(Base() + " --mode free-run --laps 1 --tune 2 --frame-ms 11 --replay " + (dir / "r.bin").string());
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with position 0 can match at the start alone, which makes it a "begins with" test.
    EXPECT_EQ(r.out.rfind("result 0\nlap 1 ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("lap 2"), std::string::npos);
    EXPECT_NE(r.err.find("no replay"), std::string::npos);  // FREE RUN records nothing
    // Asking for a replay in this mode is not an error: the status stays 0, a note goes to stderr
    // and no file appears.
    EXPECT_FALSE(fs::exists(dir / "r.bin"));

    RunResult w = RunSim(Base() + " --no-wait --frame-ms 40 --laps 1");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.out.rfind("result 0\n", 0), 0u);
}

TEST_F(SimToolTest, EndsAfterTheScriptPlusTwoThousandFrames) {
    std::ofstream in(dir / "idle.txt");
    for (int i = 0; i < 10; ++i) in << "0\n";
    // Closed here because the stream buffers its text and the tool reads the file while this
    // object is still in scope.
    in.close();
    // 60 s of allowance outlast 2010 frames of 16 ms.
    RunResult r = RunSim("--data " + dir.string() + " --course 0 --input " + (dir / "idle.txt").string());
    ASSERT_EQ(r.status, 0) << r.err;
    // The ten script lines plus 2000 give the 2010. At 16 ms a frame that is 32160 ms, so TIME UP
    // cannot come first.
    EXPECT_EQ(r.out.rfind("result none (stopped after 2010 racing frames)", 0), 0u) << r.out;
}

// Each numeric option at both ends of its range and one beyond: the ends
// run (an idle script, stopped after its frames), the values beyond are
// usage errors. Course 15 is a valid index that this folder has no course
// for: bad data, not a usage error.
TEST_F(SimToolTest, NumericOptionsTakeTheirWholeRange) {
    std::ofstream in(dir / "idle.txt");
    in << "0\n";
    in.close();
    // Leaves out the course, because each case supplies its own.
    const std::string base = "--data " + dir.string() + " --input " + (dir / "idle.txt").string();
    enum Outcome { Runs, Usage, BadData };
    struct Case {
        std::string args;
        Outcome outcome;
    } cases[] = {
        {" --course 0 --laps 1", Runs},   {" --course 0 --laps 10", Runs},
        {" --course 0 --laps 0", Usage},  {" --course 0 --laps 11", Usage},
        {" --course 0 --tune 0", Runs},   {" --course 0 --tune 2", Runs},
        {" --course 0 --tune -1", Usage}, {" --course 0 --tune 3", Usage},
        {" --course 0 --frame-ms 1", Runs}, {" --course 0 --frame-ms 0", Usage},
        {" --course 0 --frame-ms 60001", Usage},
        {" --course 15", BadData},        {" --course 16", Usage}, {" --course -1", Usage},
    };
    for (const Case& c : cases) {
        RunResult r = RunSim(base + c.args);
        // Usage and bad data both exit with 1, so the usage text on stderr is what tells them
        // apart.
        switch (c.outcome) {
            case Runs:
                EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
                EXPECT_EQ(r.out.rfind("result none (stopped after", 0), 0u) << c.args << "\n" << r.out;
                break;
            case Usage:
                EXPECT_EQ(r.status, 1) << c.args;
                EXPECT_NE(r.err.find("usage: kavro-sim"), std::string::npos) << c.args << "\n" << r.err;
                break;
            case BadData:
                EXPECT_EQ(r.status, 1) << c.args;
                EXPECT_EQ(r.err.find("usage: kavro-sim"), std::string::npos) << c.args << "\n" << r.err;
                break;
        }
    }
}

TEST_F(SimToolTest, BadArgumentsAndDataGiveOneLineAndStatusOne) {
    std::ofstream bad(dir / "bad.txt");
    // Holds one small value and then 256, which needs nine bits; the case using this file expects
    // it to be refused as bad data.
    bad << "1\n256\n";
    bad.close();
    const std::string data = "--data " + dir.string();
    const std::string input = " --input " + (dir / "circle.txt").string();
    // A bad argument gives its complaint and then the usage; bad data its
    // one line.
    struct Case {
        // Joined to the command as it stands; usage says whether the usage text must follow the
        // complaint.
        std::string args;
        bool usage;
    };
    const std::vector<Case> cases = {
        {"", true},
        {data + input, true},                                  // no course
        {data + " --course 0", true},                          // no input
        {data + " --course 1" + input, false},                 // only one course loaded
        {data + " --course 0 --mode fast" + input, true},
        {data + " --course 0 --laps 11" + input, true},
        {data + " --course 0 --tune 3" + input, true},
        {data + " --course 0 --frame-ms 0" + input, true},
        {data + " --course 0 --input " + (dir / "bad.txt").string(), false},
        {data + " --course 0 --input " + (dir / "missing.txt").string(), false},
        {"--data " + (dir / "nowhere").string() + " --course 0" + input, false},
        {data + " --course 0 --bogus" + input, true},
    };
    for (const Case& c : cases) {
        RunResult r = RunSim(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        // Complaints belong on stderr, so a failed call must leave stdout empty.
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_EQ(r.err.rfind("kavro-sim: ", 0), 0u) << c.args << "\n" << r.err;
        const size_t firstLineEnd = r.err.find('\n');
        if (c.usage) {
            // The usage has to begin right after the first line: in "kavro-sim: x" the line break
            // is at 12, so it must be found at 13. Without a line break the sum wraps to 0 and the
            // check fails.
            EXPECT_EQ(r.err.find("usage: kavro-sim", firstLineEnd), firstLineEnd + 1) << c.args << "\n" << r.err;
        } else {
            // Exactly one line break, so a second line fails the check and so does a message that
            // is not terminated.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
        }
    }
}

}  // namespace
