// What keeps a course maker's work: the question before rankings are
// cleared, the set's lock against a second editor and a running game, a
// save that refuses files changed behind it, a damaged archive that is an
// error and not a shorter set, and a save that a kill at any step leaves
// with no old record on a new map.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CourseSet.h"
#include "course/RaceSave.h"
#include "SetFolder.h"
#include "ToolRun.h"
#include "course/CourseModel.h"
#include "course/Records.h"
#include "course/SetLock.h"

namespace {

void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The text with line index replaced.
std::string WithLine(const std::string& text, size_t index, const std::string& line) {
    size_t at = 0;
    for (size_t i = 0; i < index; ++i) at = text.find('\n', at) + 1;
    return text.substr(0, at) + line + text.substr(text.find('\n', at));
}

// A tile code other than the one at (1, 1) of round 1.
uint16_t OtherCode(const EditCourse& e) { return e.Map().At(1, 1) == 143 ? 144 : 143; }

}  // namespace

// Any ranking place that differs from a cleared one ("-----", 9:59.999,
// tag "-") is a time the player would lose, whatever its tag says.
TEST(SetSafety, EveryRecordedPlaceIsAskedForBeforeItIsCleared) {
    struct Case {
        const char* line;  // round 1's first lap place
        bool asked;
    } cases[] = {
        {"-----,599999,-", false},  // as the template has it
        {"ACE,41000,**", true},     // made by the game
        {"ACE,41000", true},        // no tag: read as "-", still a time
        {"ACE,41000,XY", true},
        {"-----,41000,-", true},
        {"ACE,599999,-", true},
        {"-----,599999,**", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetFolder set(false);
        WriteWhole(set.Records(), WithLine(ReadWhole(set.Template()), 3, c.line));
        CourseSet s;
        ASSERT_TRUE(s.Open(set.dir));
        EXPECT_EQ(s.HasRecords(0), c.asked);
        ASSERT_TRUE(s.CourseAt(0).Pencil({TilePoint{1, 1}}, OtherCode(s.CourseAt(0))));
        EXPECT_EQ(s.RoundsToClear(), c.asked ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST(SetSafety, ASecondEditorOpensTheSetReadOnlyAndSaysWhy) {
    SetFolder set;
    const std::string records = ReadWhole(set.Records()), archive = ReadWhole(set.Archive());
    CourseSet first;
    ASSERT_TRUE(first.Open(set.dir));
    EXPECT_FALSE(first.ReadOnly());
    {
        CourseSet second;
        ASSERT_TRUE(second.Open(set.dir));
        EXPECT_TRUE(second.ReadOnly());
        EXPECT_NE(second.ReadOnlyReason().find("another course editor"), std::string::npos) << second.ReadOnlyReason();
        ASSERT_TRUE(second.CourseAt(0).Pencil({TilePoint{1, 1}}, OtherCode(second.CourseAt(0))));
        const SaveOutcome out = second.Save();
        EXPECT_FALSE(out.ok);
        EXPECT_NE(out.error.find("read only"), std::string::npos) << out.error;
        EXPECT_TRUE(ReadWhole(set.Records()) == records && ReadWhole(set.Archive()) == archive);
    }
    // A check takes no lock, and leaves the editor's in place.
    CourseSet check;
    ASSERT_TRUE(check.Open(set.dir, nullptr, false));
    EXPECT_TRUE(check.ReadOnly());
    first = CourseSet{};
    CourseSet third;
    ASSERT_TRUE(third.Open(set.dir));
    EXPECT_FALSE(third.ReadOnly());
}

// The lock belongs to the process: an editor killed with the set open
// leaves no lock behind.
TEST(SetSafety, TheLockGoesWithAKilledEditor) {
    SetFolder set;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CourseSet s;
        const char ok = s.Open(set.dir) && !s.ReadOnly() ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(ok, 'y');
    {
        CourseSet s;
        ASSERT_TRUE(s.Open(set.dir));
        EXPECT_TRUE(s.ReadOnly());
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    EXPECT_FALSE(s.ReadOnly());
}

// A game that has loaded the set keeps editors from saving it; a game that
// loaded it while an editor had it open writes no records that load.
TEST(SetSafety, TheGameAndTheEditorNeverWriteTheSetAtOnce) {
    SetFolder set;
    ASSERT_EQ(LoadWithGame(set.dir, false, true), 0);
    {
        CourseSet s;
        ASSERT_TRUE(s.Open(set.dir));
        EXPECT_TRUE(s.ReadOnly());
        EXPECT_NE(s.ReadOnlyReason().find("the game"), std::string::npos) << s.ReadOnlyReason();
    }
    FreeCourses();  // the game has quit
    ReleaseRecordFolder();

    CourseSet editor;
    ASSERT_TRUE(editor.Open(set.dir));
    ASSERT_FALSE(editor.ReadOnly());
    ASSERT_EQ(LoadWithGame(set.dir, false, true), 0);  // a game started meanwhile
    ASSERT_TRUE(editor.CourseAt(0).Pencil({TilePoint{1, 1}}, OtherCode(editor.CourseAt(0))));
    ASSERT_TRUE(editor.Save().ok);
    const std::string saved = ReadWhole(set.Records());
    ASSERT_EQ(saved.find("AKI,10000"), std::string::npos);  // round 1's records are gone
    // The game's next save would bring them back: it writes nothing.
    EXPECT_EQ(SaveRecords(), -1);
    EXPECT_FALSE(SaveRaceResults(0, -1, -1).recordsSaved);  // a finished race's save too
    EXPECT_EQ(ReadWhole(set.Records()), saved);
    FreeCourses();
    ReleaseRecordFolder();
}

TEST(SetSafety, ASaveRefusesFilesChangedOnDiskSinceTheyWereOpened) {
    for (const char* which : {"records", "archive", "template"}) {
        SCOPED_TRACE(which);
        SetFolder set;
        CourseSet s;
        ASSERT_TRUE(s.Open(set.dir));
        // Round 1's map and allowance: all three files are to be written.
        ASSERT_TRUE(s.CourseAt(0).Pencil({TilePoint{1, 1}}, OtherCode(s.CourseAt(0))));
        ASSERT_TRUE(s.CourseAt(0).SetAllowance({77, 33}));
        const std::string path = std::strcmp(which, "records") == 0   ? set.Records()
                                 : std::strcmp(which, "archive") == 0 ? set.Archive()
                                                                      : set.Template();
        // Another program writes the file (a comment line, or a byte of
        // the archive's last member changed: it still loads).
        std::string bytes = ReadWhole(path);
        if (path == set.Archive())
            bytes.back() ^= 1;
        else
            bytes += "// written elsewhere\n";
        WriteWhole(path, bytes);
        const std::string records = ReadWhole(set.Records()), archive = ReadWhole(set.Archive()),
                          templ = ReadWhole(set.Template());

        const SaveOutcome out = s.Save();
        EXPECT_FALSE(out.ok);
        EXPECT_NE(out.error.find(path + " was changed on disk"), std::string::npos) << out.error;
        EXPECT_TRUE(ReadWhole(set.Records()) == records);
        EXPECT_TRUE(ReadWhole(set.Archive()) == archive);
        EXPECT_TRUE(ReadWhole(set.Template()) == templ);
        EXPECT_TRUE(s.CourseAt(0).Edited());  // the work is still there
    }
}

// An archive cut anywhere inside its members, or with bytes after the last
// one, is damaged: no set with fewer rounds is opened (and then saved), and
// --check says it cannot read the set.
TEST(SetSafety, ADamagedArchiveIsAnErrorNotAShorterSet) {
    SetFolder set(false);
    const std::string archive = ReadWhole(set.Archive());
    // The members' offsets, walked from their stream sizes.
    std::vector<size_t> starts;
    for (size_t at = 8; at + 8 <= archive.size();) {
        starts.push_back(at);
        uint32_t s = 0;
        std::memcpy(&s, archive.data() + at, 4);
        at += 8 + s;
    }
    ASSERT_EQ(starts.size(), 17u);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut inside the last member", archive.substr(0, archive.size() - 5)},
        {"cut inside member 17's header", archive.substr(0, starts[16] + 4)},
        {"cut inside member 12", archive.substr(0, starts[11] + 20)},
        {"bytes after the last member", archive + "abc"},
        {"a stream size beyond the file", archive.substr(0, starts[16]) + std::string("\xff\xff\xff\x7f\x10\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWhole(set.Archive(), c.bytes);
        CourseSet s;
        std::string error;
        EXPECT_FALSE(s.Open(set.dir, &error));
        EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
        EXPECT_FALSE(s.IsOpen());
        ToolRun r = RunCommand(BuiltProgram("kavro-edit") + " --check " + set.dir, set.scratch);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    }
    // Whole, it opens with all sixteen rounds.
    WriteWhole(set.Archive(), archive);
    CourseSet s;
    ASSERT_TRUE(s.Open(set.dir));
    EXPECT_EQ(s.CourseCount(), 16);
}

// A save killed before each of its renames, in a process of its own: the
// set on disk then loads in the game and is the old one, the new one, or
// the old maps with the changed round's rankings cleared.
TEST(SetSafety, ASaveKilledAtAnyStepLeavesNoOldRecordOnANewMap) {
    const char* const steps[] = {"records", "template", "archive", "done"};
    for (const char* stop : steps) {
        SCOPED_TRACE(stop);
        SetFolder set;
        CourseMap oldMap, newMap;
        {
            CourseSet s;
            ASSERT_TRUE(s.Open(set.dir));
            oldMap = s.CourseAt(0).Map();
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CourseSet s;
            if (!s.Open(set.dir)) _exit(2);
            // Round 1: one tile and the allowance; round 2: the allowance.
            s.CourseAt(0).Pencil({TilePoint{1, 1}}, OtherCode(s.CourseAt(0)));
            s.CourseAt(0).SetAllowance({70, 30});
            s.CourseAt(1).SetAllowance({71, 31});
            s.onSaveStep = [stop](const char* step) {
                if (std::strcmp(step, stop) == 0) raise(SIGKILL);
            };
            s.Save();
            _exit(3);  // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        ASSERT_EQ(LoadWithGame(set.dir), 0);
        const Course& r1 = CourseTable.courses[0];
        const bool mapIsNew = !(MapOfCourse(r1, oldMap.form) == oldMap);
        const bool r1Cleared = r1.lapRanking[0].IsEmpty() && r1.totalRanking[0].IsEmpty();
        const bool r1Old = r1.lapRanking[0].time == 10000 && r1.totalRanking[0].time == 40000;
        EXPECT_TRUE(r1Cleared || r1Old);
        if (mapIsNew) {
            EXPECT_TRUE(r1Cleared) << "an old record on the new map of round 1";
        }
        // Round 2 keeps its records in every state.
        EXPECT_EQ(CourseTable.courses[1].lapRanking[0].time, 11000u);
        const bool allNew = mapIsNew && CourseTable.courses[1].timeLimit == 71;
        if (std::strcmp(stop, "records") == 0) {
            EXPECT_TRUE(!mapIsNew && r1Old);  // nothing replaced yet
        }
        if (std::strcmp(stop, "done") == 0) {
            EXPECT_TRUE(allNew);
        }
        FreeCourses();
        // No temporary file of the killed save stays in the way of the next.
        CourseSet next;
        ASSERT_TRUE(next.Open(set.dir));
        ASSERT_TRUE(next.CourseAt(2).SetAllowance({72, 32}));
        EXPECT_TRUE(next.Save().ok);
    }
}
