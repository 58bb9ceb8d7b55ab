#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/GameWindow.h"
#include "base/Messages.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/Records.h"
#include "course/Replays.h"
#include "input/Input.h"
#include "race/Race.h"
#include "race/RaceProbe.h"
#include "race/ScreenFades.h"
#include "screens/NameEntry.h"
#include "screens/ReplayMenu.h"
#include "screens/Results.h"
#include "tests/results/ScreenFixture.h"

TEST_F(ScreenFixture, ARaceEnteringBothRankingsTakesTwoNamesAndSavesOnce) {
    const uint32_t laps[3] = {30000, 29000, 31000};
    std::memcpy(CourseTable.lapTimes, laps, sizeof laps);
    FakeReplay(50);
    // Lap entry: "ZY", finished at the last place. Total entry: starts from
    // "ZY", finished at once. Browse: a button while the table grows is
    // ignored; one later leaves.
    pad.Add({INPUT_UP, INPUT_RIGHT, INPUT_UP, INPUT_UP, INPUT_LEFT, INPUT_LEFT, INPUT_BUTTON2});
    pad.Add({INPUT_LEFT, INPUT_BUTTON2});
    pad.Idle(3);
    pad.Add({INPUT_BUTTON2});
    pad.Idle(160);
    pad.Add({INPUT_BUTTON2});
    ShowResults(0, 0);
    EXPECT_EQ(pad.next, pad.script.size()) << "left only with the last button";

    const Course& k = CourseTable.courses[0];
    EXPECT_STREQ(k.lapRanking[0].name, "ZY   ");
    EXPECT_EQ(k.lapRanking[0].time, 29000u);
    EXPECT_STREQ(k.lapRanking[0].tag, "**");
    EXPECT_EQ(k.lapRanking[1].time, 40000u) << "the old entries move down";
    EXPECT_STREQ(k.totalRanking[0].name, "ZY   ");
    EXPECT_EQ(k.totalRanking[0].time, 90000u);
    EXPECT_EQ(nameFresh, 0);

    std::string records = ReadFile(recordPath);
    EXPECT_NE(records.find("ZY   ,29000,**"), std::string::npos) << records;
    EXPECT_NE(records.find("ZY   ,90000,**"), std::string::npos);
    int flags[REPLAY_SLOTS];
    ASSERT_EQ(QueryReplays(0, REPLAY_LAP, flags), 0);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    ASSERT_EQ(QueryReplays(0, REPLAY_TOTAL, flags), 0);
    EXPECT_EQ(flags[0], 1);
    ASSERT_EQ(LoadReplay(0, 0, REPLAY_TOTAL), 0);
    EXPECT_EQ(replayLength, 13u + 150u);
    EXPECT_EQ(replayLapTimes[1], 29000u);
}

TEST_F(ScreenFixture, RankingsOnlyChangeNothingAndEscapeLeaves) {
    window->flags.EscapeRequested = false;
    display.onFrame = [this](const uint32_t*) {
        if (display.FrameCount() == 40) window->flags.EscapeRequested = true;
    };
    ShowResults(1, 1);
    EXPECT_FALSE(window->flags.EscapeRequested.load());
    EXPECT_FALSE(std::filesystem::exists(recordPath)) << "nothing to save";
    EXPECT_TRUE(CourseTable.courses[1].lapRanking[0].IsEmpty());
}

TEST_F(ScreenFixture, PlaybackFollowsTheRaceThatRecordedIt) {
    // A race on an open map: throttle with steering, abandoned after 400 frames.
    class Driver : public RaceProbe {
    public:
        InputBits ReadInput() override {
            int f = frames;
            return InputBits(INPUT_UP | (f % 200 < 90 ? INPUT_LEFT : f % 200 < 120 ? 0 : INPUT_RIGHT));
        }
        void RacingFrameDone(const RaceRun& run) override {
            ++frames;
            positions.emplace_back(TruncToInt(run.car.x), TruncToInt(run.car.y));
            if (frames == 400) theGameWindow->flags.EscapeRequested = true;
        }
        int frames = 0;
        std::vector<std::pair<int, int>> positions;
    } driver;
    SetRaceProbe(&driver);
    EXPECT_EQ(RunRace(0, TimeAttack), -1);
    SetRaceProbe(nullptr);
    window->flags.EscapeRequested = false;
    ASSERT_GT(replayLength, 13u);

    static std::vector<std::pair<int, int>> played;
    played.clear();
    onReplayFrame = [](int x, int y) { played.emplace_back(x, y); };
    size_t expected = (replayLength - 13) / 3;
    display.onFrame = [&](const uint32_t*) {
        if (played.size() >= expected) window->flags.EscapeRequested = true;  // closes the end frame
    };
    EXPECT_EQ(PlayReplay(0), 0);
    onReplayFrame = nullptr;
    ASSERT_EQ(played.size(), expected);
    ASSERT_LE(played.size(), driver.positions.size());
    for (size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i], driver.positions[i]) << "frame " << i;
    }
}

TEST_F(ScreenFixture, ACutStreamPlaysItsWholeFramesOnly) {
    FakeReplay(20);
    replayLength -= 2;  // the last frame is cut
    static int frames;
    frames = 0;
    onReplayFrame = [](int, int) { ++frames; };
    display.onFrame = [&](const uint32_t*) {
        if (frames >= 19) window->flags.EscapeRequested = true;
    };
    EXPECT_EQ(PlayReplay(0), 0);
    onReplayFrame = nullptr;
    EXPECT_EQ(frames, 19);
}

TEST_F(ScreenFixture, ATotalOnlyRecordStartsTheBrowseOnTheTotalTable) {
    Course& k = CourseTable.courses[0];
    for (int i = 0; i < RANK_PLACES; ++i) InsertRecord(k.lapRanking, i, 20000 + 1000 * i);
    const uint32_t laps[3] = {30000, 29000, 31000};  // best lap 29000 enters nowhere, total 90000 is first
    std::memcpy(CourseTable.lapTimes, laps, sizeof laps);
    FakeReplay(10);
    // One name entry (the total's), then RIGHT and a button. On the total
    // table RIGHT does nothing and the button leaves; on the lap table RIGHT
    // would restart the animation and the button would be ignored.
    pad.Add({INPUT_LEFT, INPUT_BUTTON2});
    pad.Idle(160);
    pad.Add({INPUT_RIGHT, INPUT_BUTTON2});
    bool escaped = false;
    size_t framesAfterScript = 0;
    display.onFrame = [&](const uint32_t*) {
        if (pad.next == pad.script.size() && ++framesAfterScript == 400) {
            escaped = true;
            window->flags.EscapeRequested = true;
        }
    };
    ShowResults(0, 0);
    EXPECT_FALSE(escaped) << "the browse did not start on the total-time table";
    EXPECT_EQ(k.lapRanking[0].time, 20000u);
    EXPECT_EQ(k.totalRanking[0].time, 90000u);
    int flags[REPLAY_SLOTS];
    EXPECT_EQ(QueryReplays(0, REPLAY_LAP, flags), -1) << "no lap-time replay saved";
    ASSERT_EQ(QueryReplays(0, REPLAY_TOTAL, flags), 0);
    EXPECT_EQ(flags[0], 1);
}

TEST_F(ScreenFixture, TheOlderTwoByteStreamPlaysBack) {
    // Head: any first four bytes but 01 FF FF FF, the start in bytes 4-7.
    const uint8_t head[9] = {0x00, 0xFF, 0xFF, 0xFF, 0xE2, 0x08, 0x02, 0x88, 0};
    // Frames: (-3, +2); (+5, -1) with sector bits; (+2, -15) with the lap bit.
    const uint8_t frames[3][2] = {{0x13, 0x02}, {0xA5, 0x71}, {0x02, 0x9F}};
    const int moves[3][2] = {{-3, 2}, {5, -1}, {2, -15}};
    FreeReplay();
    ReplayBuffer = new uint8_t[REPLAY_CAPACITY];
    std::memcpy(ReplayBuffer, head, sizeof head);
    replayLength = sizeof head;
    std::vector<std::pair<int, int>> expected;
    int x = 0x208, y = 0x288;  // the high bytes keep their low five bits
    for (int i = 0; i < 60; ++i) {
        ReplayBuffer[replayLength++] = frames[i % 3][0];
        ReplayBuffer[replayLength++] = frames[i % 3][1];
        x += moves[i % 3][0];
        y += moves[i % 3][1];
        expected.emplace_back(x, y);
    }
    ReplayBuffer[replayLength++] = 0x13;  // a cut frame: not played

    static std::vector<std::pair<int, int>> played;
    played.clear();
    onReplayFrame = [](int px, int py) { played.emplace_back(px, py); };
    display.onFrame = [&](const uint32_t*) {
        if (played.size() >= expected.size()) window->flags.EscapeRequested = true;  // closes the end frame
    };
    EXPECT_EQ(PlayReplay(0), 0);
    EXPECT_EQ(played, expected);

    // Streams shorter than their head play nothing.
    for (uint32_t length : {4u, 8u}) {
        played.clear();
        replayLength = length;
        size_t shown = display.FrameCount();
        EXPECT_EQ(PlayReplay(0), 0);
        EXPECT_TRUE(played.empty());
        EXPECT_EQ(display.FrameCount(), shown);
    }
    onReplayFrame = nullptr;
}

TEST_F(ScreenFixture, ClearingTheLastCourseRunsTheEndingAddingBonusCoursesOnlyToTen) {
    const std::filesystem::path data = std::filesystem::path(KAVRO_BINARY_DIR) / "data";
    if (!std::filesystem::exists(data / "BSCRS.KVR") || !std::filesystem::exists(data / "RECORD.DA_"))
        GTEST_SKIP() << "the data set is not built";
    std::filesystem::create_directories(dir + "/data");
    for (const char* name : {"BSCRS.KVR", "RECORD.DA_"})
        std::filesystem::copy_file(data / name, std::filesystem::path(dir) / "data" / name);
    for (Course& k : CourseTable.courses) k.tiles = nullptr;
    CourseTable = CourseTableType{};
    ASSERT_EQ(LoadCourses(RECORD_FILE), 0);
    ASSERT_EQ(CourseTable.courseCount, 10);

    // The ending is the only screen that saves the palette in window mode;
    // Escape skips it as soon as it shows.
    int endings = 0, coursesAtEnding = 0;
    bool wasSaved = false;
    display.onFrame = [&](const uint32_t*) {
        if (paletteSaved == 1 && !wasSaved) {
            ++endings;
            coursesAtEnding = CourseTable.courseCount;
            window->flags.EscapeRequested = true;
        }
        wasSaved = paletteSaved == 1;
    };
    // Clears every course but the open ones, then races course c to a first
    // place in both rankings.
    auto race = [&](int c, std::initializer_list<int> open) {
        for (int i = 0; i < CourseTable.courseCount; ++i) {
            bool keep = i == c;
            for (int o : open) keep = keep || i == o;
            if (!keep && CourseTable.courses[i].totalRanking[0].IsEmpty())
                InsertRecord(CourseTable.courses[i].totalRanking, 0, 200000);
        }
        const uint32_t laps[3] = {30000, 29000, 31000};
        std::memcpy(CourseTable.lapTimes, laps, sizeof laps);
        FakeReplay(10);
        pad.script.clear();
        pad.next = 0;
        pad.Add({INPUT_LEFT, INPUT_BUTTON2, INPUT_LEFT, INPUT_BUTTON2});
        pad.Idle(160);
        pad.Add({INPUT_BUTTON2});
        ShowResults(c, 0);
        EXPECT_EQ(pad.next, pad.script.size());
        EXPECT_FALSE(window->flags.EscapeRequested.load());
    };

    race(8, {9});
    EXPECT_EQ(endings, 0) << "one course is still uncleared";
    EXPECT_EQ(CourseTable.courseCount, 10);

    race(9, {});
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(coursesAtEnding, 16) << "the bonus courses come before the ending";
    EXPECT_EQ(CourseTable.courseCount, 16);
    EXPECT_EQ(CourseTable.courses[9].totalRanking[0].time, 90000u) << "the record survives the reload";
    EXPECT_GT(CourseTable.courses[15].width, 0);

    race(15, {});
    EXPECT_EQ(endings, 2);
    EXPECT_EQ(coursesAtEnding, 16);
    EXPECT_EQ(CourseTable.courseCount, 16) << "sixteen courses: only the ending";
    display.onFrame = nullptr;

    // The records file holds the sixteen courses once.
    ASSERT_EQ(LoadCourses(RECORD_FILE), 0);
    EXPECT_EQ(CourseTable.courseCount, 16);
    EXPECT_EQ(CourseTable.courses[15].totalRanking[0].time, 90000u);
}

TEST_F(ScreenFixture, EscapeEndsTheNameEntryThePlaybackAndTheReplayMenu) {
    // Name entry: the name typed so far stays, the flag is cleared.
    InsertRecord(CourseTable.courses[0].lapRanking, 0, 29000);
    pad.Add({INPUT_UP});
    pad.Idle(20);
    bool pressed = false;
    display.onFrame = [&](const uint32_t*) {
        if (pad.next >= 3 && !pressed) window->flags.EscapeRequested = pressed = true;
    };
    EnterName(0, 0, 0, 29000, 1);
    EXPECT_STREQ(CourseTable.courses[0].lapRanking[0].name, "Z    ");
    EXPECT_FALSE(window->flags.EscapeRequested.load());
    EXPECT_EQ(nameFresh, 0);

    // Playback: both buttons at once go on, one button stops.
    FakeReplay(400);
    pad.script.clear();
    pad.next = 0;
    pad.Idle(200);  // past the 1.6 s hold
    pad.Add({INPUT_BUTTON1 | INPUT_BUTTON2});
    pad.Idle(10);
    pad.Add({INPUT_BUTTON2});
    static int frames;
    frames = 0;
    onReplayFrame = [](int, int) { ++frames; };
    display.onFrame = nullptr;
    EXPECT_EQ(PlayReplay(0), -1);
    EXPECT_EQ(pad.next, pad.script.size()) << "stopped by the single button only";
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 400);

    // Escape in playback: -1 and the flag cleared.
    frames = 0;
    pressed = false;
    display.onFrame = [&](const uint32_t*) {
        if (frames == 30 && !pressed) window->flags.EscapeRequested = pressed = true;
    };
    EXPECT_EQ(PlayReplay(0), -1);
    EXPECT_EQ(frames, 31) << "the frame decoded after the press is not drawn";
    EXPECT_FALSE(window->flags.EscapeRequested.load());
    onReplayFrame = nullptr;
    display.onFrame = nullptr;

    // The replay menu ends at once and leaves the flag for its caller.
    window->flags.EscapeRequested = true;
    size_t shown = display.FrameCount();
    ReplayMenu(0, REPLAY_LAP);
    EXPECT_TRUE(window->flags.EscapeRequested.load());
    EXPECT_EQ(display.FrameCount(), shown + 1) << "one last round";
    window->flags.EscapeRequested = false;
}

TEST_F(ScreenFixture, ADisplaySwitchDuringTheNameEntryKeepsWhatTheRaceEarned) {
    // Best lap 39000 enters the lap-time ranking at place 0, the total
    // 121500 the total-time ranking at place 2 (after 120000 and 121000).
    const uint32_t laps[3] = {39000, 41000, 41500};
    std::memcpy(CourseTable.lapTimes, laps, sizeof laps);
    FakeReplay(20);
    // The lap entry gets "ZZ" (UP, then BUTTON2 carries the letter on); then
    // the display switch ends the game thread, as Teardown does.
    pad.Add({INPUT_UP, INPUT_BUTTON2});
    pad.onPoll = [&](int) {
        if (pad.Done() && !pad.pressed) window->flags.EndRequested = true;
    };
    EXPECT_THROW(ShowResults(0, 0), GameThreadExit);
    pad.onPoll = nullptr;
    window->flags.EndRequested = false;

    // On disk: both entries, the lap one with the name typed so far, the
    // total one with the name its entry would have started from.
    std::string records = ReadFile(recordPath);
    EXPECT_NE(records.find("ZZ   ,39000,**"), std::string::npos) << records;
    EXPECT_NE(records.find("ZZ   ,121500,**"), std::string::npos) << records;
    EXPECT_NE(records.find(",121000,"), std::string::npos) << "the places above stay";
    // And each with its replay.
    int flags[REPLAY_SLOTS];
    RankedReplayFlags(0, REPLAY_LAP, flags);
    EXPECT_EQ(std::vector<int>(flags, flags + REPLAY_SLOTS), (std::vector<int>{1, 0, 0, 0, 0}));
    RankedReplayFlags(0, REPLAY_TOTAL, flags);
    EXPECT_EQ(std::vector<int>(flags, flags + REPLAY_SLOTS), (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST_F(ScreenFixture, AFailedSaveIsToldToThePlayer) {
    // The records file cannot replace a folder of its name; the replays cannot
    // be written under a file named like the record folder.
    struct Case {
        const char* what;
        const char* blocked;  // made a folder (RECORD.DAT) or a file (record)
        int id;               // message shown: 16004, or 0 for the replay text
    };
    for (Case c : {Case{"records", "RECORD.DAT", IDS_RECORD_CREATE_FAILED}, Case{"replays", "record", 0}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir + "/RECORD.DAT");
        std::filesystem::remove_all(dir + "/record");
        if (c.id != 0)
            std::filesystem::create_directory(dir + "/" + c.blocked);
        else
            std::ofstream(dir + "/" + c.blocked) << "x";
        Course& k = CourseTable.courses[0];
        for (int i = 0; i < RANK_PLACES; ++i) {
            k.lapRanking[i] = RankEntry{};
            k.lapRanking[i].time = 40000 + 1000 * i;
        }
        const uint32_t laps[3] = {39000, 50000, 50000};  // a lap record only
        std::memcpy(CourseTable.lapTimes, laps, sizeof laps);
        FakeReplay(20);
        std::vector<std::pair<int, std::string>> shown;
        SetMessageSink([&](int id, const char* text) { shown.emplace_back(id, text); });
        pad.script.clear();
        pad.next = 0;
        pad.Add({INPUT_BUTTON2, INPUT_BUTTON2, INPUT_BUTTON2, INPUT_BUTTON2, INPUT_BUTTON2});  // name entry
        pad.Idle(160);
        pad.Add({INPUT_BUTTON2});  // leaves the browse
        const size_t lastFrame = display.FrameCount() + 2000;
        display.onFrame = [&](const uint32_t*) {
            if (display.FrameCount() > lastFrame) window->flags.EndRequested = true;  // fail, not hang
        };
        EXPECT_NO_THROW(ShowResults(0, 0));
        display.onFrame = nullptr;
        window->flags.EndRequested = false;
        SetMessageSink(nullptr);
        ASSERT_EQ(shown.size(), 1u) << "one message for the save";
        EXPECT_EQ(shown[0].first, c.id);
        if (c.id == 0) {
            EXPECT_EQ(shown[0].second, "リプレイファイルが保存できませんでした。");
        }
        EXPECT_EQ(k.lapRanking[0].time, 39000u) << "the ranking in memory keeps the race for the next save";
    }
}

TEST_F(ScreenFixture, BackspaceOnTheKeyboardDeletesTheLastCharacter) {
    ASSERT_TRUE(window->input.SelectInputDevice(0));  // the keyboard alone: Backspace is not in GetInput
    InsertRecord(CourseTable.courses[0].lapRanking, 0, 29000);
    // One key a frame, let go on the next: T E S T, Backspace, A, Return.
    struct Key {
        int key;
        char typed;
    };
    const std::vector<Key> keys = {{'T', 'T'}, {'E', 'E'}, {'S', 'S'}, {'T', 'T'},
                                   {KEY_BACKSPACE, 0}, {'A', 'A'}, {KEY_RETURN, 0}};
    size_t next = 0;
    bool down = false;
    display.onFrame = [&](const uint32_t*) {
        if (down) {
            window->input.OnKeyUp(keys[next - 1].key);
            down = false;
        } else if (next < keys.size()) {
            window->input.OnKeyDown(keys[next].key);
            if (keys[next].typed) window->input.OnChar(uint32_t(keys[next].typed));
            ++next;
            down = true;
        } else if (display.FrameCount() > 100) {
            window->flags.EndRequested = true;  // the entry did not finish: fail, not hang
        }
    };
    // The wait for a typed key's release draws nothing, so the frame hook
    // cannot end it: a bound on the wall clock ends the entry instead.
    std::atomic<bool> finished{false};
    std::thread bound([&] {
        for (int i = 0; i < 600 && !finished.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!finished.load()) window->flags.EndRequested = true;
    });
    EXPECT_NO_THROW(EnterName(0, 0, 0, 29000, 1));
    finished = true;
    bound.join();
    display.onFrame = nullptr;
    window->flags.EndRequested = false;
    EXPECT_STREQ(nameBuffer, "TESA ");
    EXPECT_STREQ(CourseTable.courses[0].lapRanking[0].name, "TESA ");
}
