// The results, replay and ending screens against the rules they follow:
// which song plays when, when the medal shows and at which dissolve phase,
// the replay menu's markers and its choice, the playback's hold, camera and
// blinking panel, when the ending runs, its congratulation scene frame by
// frame, and its wait for a real song position. Expected values come from
// the rules (worked out in the comments), not from the screens' own output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/GameWindow.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "course/CourseModel.h"
#include "course/Records.h"
#include "course/Replays.h"
#include "race/ScreenFades.h"
#include "screens/RankingTable.h"
#include "screens/ReplayMenu.h"
#include "screens/Results.h"
#include "screens/Ending.h"
#include "screens/Setting.h"
#include "sound/SoundService.h"
#include "sekvo.h"
#include "sound/XmidiCalls.h"
#include "tests/racedisplay/DisplayFixture.h"
#include "tests/racedisplay/PlayfieldCheck.h"
#include "tests/results/ScreenFixture.h"

namespace {

// What the XMIDI double was asked, in order, with the tick of each call.
struct MusicEvent {
    std::string what;  // "open", "close", "play songN", "stop", "vol N"
    uint32_t t;
};
std::vector<MusicEvent> music;
std::function<void(const std::string&)> onMusic;
std::function<long()> songPosition;

void Note(const std::string& what) {
    music.push_back({what, GetTickCount()});
    if (onMusic) onMusic(what);
}

const XmidiCalls recorder = {
    [] { Note("open"); return 0; },
    [] { Note("close"); return 0; },
    [](const char* p) { Note(std::string("play ") + p); return 0; },
    [] { Note("stop"); return 0; },
    [](int v) { Note("vol " + std::to_string(v)); return 0; },
    [] { return songPosition ? songPosition() : -1L; },
};

constexpr uint32_t MEDAL_RED = 7;  // every medal colour has red 7, which nothing else uses

class Rules : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        music.clear();
        onMusic = nullptr;
        songPosition = nullptr;
        SetXmidiCalls(&recorder);
        SetXmidiFadeTimerEnabled(false);
        savedMode = SettingsWord.load();
        OpenMusic();
    }
    void TearDown() override {
        window->sound.CloseBgm();
        onMusic = nullptr;
        songPosition = nullptr;
        SetXmidiCalls(nullptr);
        SetXmidiFadeTimerEnabled(true);
        SettingsWord = savedMode;
        display.onFrame = nullptr;
        ScreenFixture::TearDown();
    }
    // The XMIDI driver with song n registered as "songN".
    void OpenMusic() {
        window->sound.OpenBgm(BGM_DRIVER_XMIDI);
        for (int n = 0; n < 19; ++n) window->sound.SetBgmFile(("song" + std::to_string(n)).c_str(), n);
        music.clear();
    }
    // The songs played so far, in order.
    static std::vector<int> Songs() {
        std::vector<int> songs;
        for (const MusicEvent& e : music)
            if (e.what.rfind("play song", 0) == 0) songs.push_back(std::stoi(e.what.substr(9)));
        return songs;
    }
    // Bitmaps in slots 0-3 (the colour bar in 4): the race sheet, a font
    // (with ink, or blank so that no text shows), the background and a
    // 128 x 128 medal of many colours, all with red 7.
    void LoadPictures(bool fontInk) {
        racedisplay::WriteRaceBitmaps(dir);
        std::vector<RGB> medalTable(64);
        for (int i = 1; i < 64; ++i) medalTable[i] = RGB{uint8_t(MEDAL_RED), uint8_t(40 + 3 * i), uint8_t(250 - 2 * i)};
        std::vector<uint8_t> medal(128 * 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) medal[size_t(y) * 128 + x] = uint8_t(1 + (x * 5 + y * 3) % 63);
        racedisplay::WriteFile(dir + "/medal_d.bmp", racedisplay::MakeBmp8(128, 128, medal, medalTable));
        if (!fontInk) {
            std::vector<RGB> fontTable(8);
            racedisplay::WriteFile(dir + "/font1.bmp",
                                   racedisplay::MakeBmp8(256, 96, std::vector<uint8_t>(256 * 96, 0), fontTable));
        }
        BitmapSet set;
        const char* names[4] = {"kavro.bmp", "font1.bmp", "road5.bmp", "medal_d.bmp"};
        const int sizes[4][2] = {{racedisplay::SHEET_W, racedisplay::SHEET_H}, {256, 96}, {16, 16}, {128, 128}};
        for (int i = 0; i < 4; ++i) set.entries[i] = BitmapSetEntry{dir + "/" + names[i], sizes[i][0], sizes[i][1]};
        set.count = 4;
        ASSERT_EQ(window->graphics.LoadBitmapSet(&set), 1);
    }
    static long MedalPixels(const uint32_t* frame) {
        long n = 0;
        for (int y = 57; y < 57 + 127; ++y)
            for (int x = 288; x < 288 + 127; ++x)
                n += (frame[size_t(y) * 640 + x] >> 16) == MEDAL_RED;
        return n;
    }
    // The lap times of a race of the fixture's three laps.
    static void Laps(uint32_t a, uint32_t b, uint32_t c) {
        CourseTable.lapTimes[0] = a;
        CourseTable.lapTimes[1] = b;
        CourseTable.lapTimes[2] = c;
    }
    // Finishes every name entry (LEFT to the last place, BUTTON2 there), then
    // leaves the browse once its table has grown.
    void ScriptNamesAndLeave(int entries) {
        for (int i = 0; i < entries; ++i) pad.Add({INPUT_LEFT, INPUT_BUTTON2});
        pad.Idle(160);
        pad.Add({INPUT_BUTTON2});
    }
    uint32_t savedMode = 0;
};

}  // namespace

// Fixture rankings: laps 40000, 41000, ... 44000; totals 120000 ... 124000.
TEST_F(Rules, ResultsMusicFollowsTheTotalPlace) {
    struct Case {
        uint32_t laps[3];
        int mode;
        int entries;  // name entries the race makes
        int song;
        const char* why;
    } cases[] = {
        {{30000, 29000, 31000}, 0, 2, 7, "total 90000: first place"},
        {{40000, 40000, 40500}, 0, 2, 6, "total 120500: place 1 (best lap 40000 enters at 1)"},
        {{40500, 40500, 40500}, 0, 2, 6, "total 121500: place 2"},
        {{41000, 41000, 41500}, 0, 2, 6, "total 123500: place 4 (best lap 41000 enters at 2)"},
        {{39000, 43000, 43000}, 0, 1, 5, "total 125000: no total place, though the best lap is first"},
        {{50000, 50000, 50000}, 0, 0, 5, "nothing enters"},
        {{30000, 29000, 31000}, 1, 0, 5, "rankings only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Laps(c.laps[0], c.laps[1], c.laps[2]);
        FakeReplay(5);
        ScriptNamesAndLeave(c.entries);
        ShowResults(0, c.mode);
        EXPECT_EQ(pad.next, pad.script.size());
        std::vector<int> songs = Songs();
        ASSERT_FALSE(songs.empty());
        EXPECT_EQ(songs[0], c.song);
    }
}

TEST(ResultsLastCourse, OnlyTheOneUnclearedCourseClearsTheLast) {
    struct Case {
        std::vector<int> uncleared;
        int course;
        bool clears;
    } cases[] = {
        {{2}, 2, true},       {{0}, 0, true},        {{2}, 1, false},      {{}, 0, false},
        {{1, 2}, 2, false},   {{1, 2}, 1, false},    {{0, 2}, 0, false},   {{0, 1, 2}, 2, false},
    };
    for (const Case& c : cases) {
        CourseTable = CourseTableType{};
        CourseTable.courseCount = 3;
        for (int i = 0; i < 3; ++i) {
            bool open = std::find(c.uncleared.begin(), c.uncleared.end(), i) != c.uncleared.end();
            if (!open) InsertRecord(CourseTable.courses[i].totalRanking, 0, 100000);
        }
        EXPECT_EQ(ClearsLastCourse(c.course), c.clears) << "course " << c.course << ", " << c.uncleared.size()
                                                        << " uncleared";
    }
    CourseTable = CourseTableType{};
}

TEST_F(Rules, TheEndingRunsOnlyForTheLastFirstTotalAndAddsNoCoursesBelowTen) {
    // Song 8 is the ending's; it is skipped with Escape as soon as it plays.
    int endings = 0;
    onMusic = [&](const std::string& what) {
        if (what == "play song8") {
            ++endings;
            window->flags.EscapeRequested = true;
        }
    };
    std::vector<int> shown;
    SetMessageSink([&](int id, const char*) { shown.push_back(id); });
    auto race = [&](int c) {
        Laps(30000, 29000, 31000);
        FakeReplay(5);
        pad.script.clear();
        pad.next = 0;
        ScriptNamesAndLeave(2);
        ShowResults(c, 0);
        EXPECT_EQ(pad.next, pad.script.size());
    };
    // Both courses uncleared: course 1 is the last of them, but not the only one.
    race(1);
    EXPECT_EQ(endings, 0);
    // Now only course 0 is uncleared: its first total clears the last.
    race(0);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(CourseTable.courseCount, 2) << "two courses: no bonus courses";
    EXPECT_TRUE(shown.empty()) << "no attempt to add courses (it would show 16000 here)";
    // Every course cleared: a new first total runs no ending.
    race(0);
    EXPECT_EQ(endings, 1);
    SetMessageSink(nullptr);
}

TEST_F(Rules, EscapeInTheBrowseReturnsAtOnce) {
    // Escape in the browse: FadeOutBgm(1000), ClearScreen, 300 ms, return.
    // Neither the ending (song 8) nor the leaving fades (800 ms music,
    // 400 ms screen, 500 ms) follow, even when the race cleared the last course.
    struct Case {
        bool clearsLast;
        const char* why;
    } cases[] = {
        {true, "course 1 cleared: the first total on course 0 clears the last"},
        {false, "both courses uncleared: no ending either way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        if (c.clearsLast) InsertRecord(CourseTable.courses[1].totalRanking, 0, 100000);
        onMusic = [&](const std::string& what) {
            if (what == "play song8") window->flags.EscapeRequested = true;  // skips a wrongly started ending
        };
        Laps(30000, 29000, 31000);  // total 90000: first place; best lap 29000: first place
        FakeReplay(5);
        for (int i = 0; i < 2; ++i) pad.Add({INPUT_LEFT, INPUT_BUTTON2});
        int afterNames = 0;
        uint32_t escapeAt = 0;
        display.onFrame = [&](const uint32_t*) {
            // The last entry's final frame, then the browse: Escape in its 10th frame.
            if (pad.next == pad.script.size() && ++afterNames == 11) {
                window->flags.EscapeRequested = true;
                escapeAt = clock.Now();
            }
        };
        ShowResults(0, 0);
        display.onFrame = nullptr;
        ASSERT_NE(escapeAt, 0u);
        const uint32_t took = clock.Now() - escapeAt;
        EXPECT_GE(took, 300u);
        EXPECT_LT(took, 400u);
        EXPECT_EQ(Songs(), std::vector<int>{7});
        EXPECT_FALSE(window->flags.EscapeRequested.load());
        EXPECT_EQ(CourseTable.courses[0].totalRanking[0].time, 90000u);
    }
}

TEST_F(Rules, TheMedalShowsFromP77WithThePhaseOfItsDissolve) {
    // A blank font: the table is then the background, the rules and the
    // banner, none of which meets the medal's square (256 + 32, 57, 127 x 127).
    LoadPictures(false);
    InsertRecord(CourseTable.courses[0].lapRanking, 0, 30000);
    auto frame = [&](int p, int medal) {
        DrawRankingTable(window->graphics, 0, RANK_KIND_LAP, p, medal);
        return std::vector<uint32_t>(window->graphics.Back().pixels);
    };
    for (int p : {-3, 0, 40, 76, 77, 78, 79, 80, 82, 83, 100, 112, 113, 115, 116, 200}) {
        SCOPED_TRACE(p);
        std::vector<uint32_t> want = frame(p, 0);
        if (p > 76) {
            // phase = min(p - 77, 36) div 3: 0 at 77..79, 1 at 80..82, 12 from 113 on.
            int phase = std::min(p - 77, 36) / 3;
            window->graphics.ClearBackBuffer();
            std::memcpy(window->graphics.Back().pixels.data(), want.data(), want.size() * sizeof(uint32_t));
            window->graphics.SelectBitmap(3);
            window->graphics.BlitDissolve(256 + ScreenOffsetX, 57, 0, 0, 127, 127, phase);
            window->graphics.SelectBitmap(0);
            want = window->graphics.Back().pixels;
            if (phase >= 1) {
                EXPECT_GT(MedalPixels(want.data()), 0) << "the dissolve shows part of the medal";
            }
        }
        std::vector<uint32_t> got = frame(p, 1);
        EXPECT_TRUE(got == want);
    }
    // The medal flag 0, or an empty first entry: no medal at any p.
    for (int p : {90, 200}) {
        EXPECT_EQ(MedalPixels(frame(p, 0).data()), 0);
        InsertRecord(CourseTable.courses[1].lapRanking, 1, 30000);  // place 0 stays empty
        DrawRankingTable(window->graphics, 1, RANK_KIND_LAP, p, 1);
        EXPECT_EQ(MedalPixels(window->graphics.Back().pixels.data()), 0);
    }
}

TEST_F(Rules, TheMedalShowsForAFirstPlaceAndInTheBrowseOnly) {
    LoadPictures(false);
    // A lap time of 40500 enters at place 1 (the first entry holds a record),
    // the total 121500 at place 2: no medal while they are entered. The
    // browse then draws with the medal flag: the medal shows.
    Course& k = CourseTable.courses[0];
    std::strcpy(k.lapRanking[0].tag, "**");
    std::strcpy(k.totalRanking[0].tag, "**");
    Laps(40500, 40500, 40500);
    FakeReplay(5);
    ScriptNamesAndLeave(2);
    size_t browseFrom = pad.script.size() - 161;  // the browse starts once both names are in
    long duringEntry = 0, duringBrowse = 0;
    display.onFrame = [&](const uint32_t* f) {
        long n = MedalPixels(f);
        if (pad.next <= browseFrom) {
            duringEntry = std::max(duringEntry, n);
        } else {
            duringBrowse = std::max(duringBrowse, n);
        }
    };
    ShowResults(0, 0);
    EXPECT_EQ(k.lapRanking[1].time, 40500u);
    EXPECT_EQ(k.totalRanking[2].time, 121500u);
    EXPECT_EQ(duringEntry, 0) << "no medal for places 1 and 2";
    EXPECT_GT(duringBrowse, 0);

    // A first place shows the medal while it is entered.
    display.onFrame = nullptr;
    pad.script.clear();
    pad.next = 0;
    Laps(39000, 44000, 44000);  // best lap first, total 127000 enters nowhere
    FakeReplay(5);
    long first = 0;
    display.onFrame = [&](const uint32_t* f) {
        if (pad.next <= 2) first = std::max(first, MedalPixels(f));
    };
    ScriptNamesAndLeave(1);
    ShowResults(0, 0);
    EXPECT_EQ(k.lapRanking[0].time, 39000u);
    EXPECT_GT(first, 0);
}

TEST_F(Rules, ReplayMenuMarksThePlacesPlaysTheChosenOneAndRestartsSong5) {
    LoadPictures(true);
    // Course 1 (song 14 + (1 div 3) mod 2 = 14 for its playback): replays
    // in lap places 0 (30 frames) and 2 (50 frames), whose best laps are
    // those of the ranking's places 0 and 2 (40000 and 42000).
    const int c = 1;
    auto ranked = [&](int place, std::initializer_list<uint32_t> laps) {
        std::copy(laps.begin(), laps.end(), CourseTable.lapTimes);
        std::strcpy(CourseTable.courses[c].lapRanking[place].tag, "**");
    };
    FakeReplay(30);
    ranked(0, {41000, 40000, 45000});
    ASSERT_EQ(SaveReplay(c, 0, REPLAY_LAP), 0);
    FakeReplay(50);
    ranked(2, {42000, 43000, 44000});
    ASSERT_EQ(SaveReplay(c, 2, REPLAY_LAP), 0);
    FreeReplay();

    // DOWN, DOWN: place 2; BUTTON2 plays it. Its end frame is closed with
    // BUTTON1; back in the menu UP three times: 1, 0, 4; DOWN: 0; BUTTON1 leaves.
    pad.Add({INPUT_DOWN, INPUT_DOWN, INPUT_BUTTON2});
    static int played, afterLast;  // afterLast: frames since the last frame was played
    played = afterLast = 0;
    onReplayFrame = [](int, int) {
        ++played;
        afterLast = 0;
    };
    bool closed = false;
    std::map<size_t, std::vector<uint32_t>> frameAt;  // the last menu frame for each script position
    size_t afterPlay = 0;
    display.onFrame = [&](const uint32_t* f) {
        // The first frame after a played one is that frame's own; the second
        // is the still end frame, whichever replay was played.
        if (played > 0 && ++afterLast == 2 && !closed) {
            closed = true;  // the still end frame: a button closes it
            pad.Add({INPUT_BUTTON1});
        }
        frameAt[pad.next].assign(f, f + 640 * 480);
    };
    // Back in the menu (it restarts song 5): the cursor moves on from place 2.
    onMusic = [&](const std::string& what) {
        if (what == "play song5" && afterPlay == 0) {
            afterPlay = pad.script.size();
            pad.Add({INPUT_UP, INPUT_UP, INPUT_UP, INPUT_DOWN, INPUT_BUTTON1});
        }
    };
    ReplayMenu(c, REPLAY_LAP);
    onReplayFrame = nullptr;
    display.onFrame = nullptr;
    EXPECT_EQ(played, 50) << "place 2's replay";
    EXPECT_EQ(pad.next, pad.script.size());
    EXPECT_FALSE(window->flags.EscapeRequested.load());

    // Markers: ">" for a place with a replay, "<" without, at (174 + 32, 196 + 20k).
    auto marker = [&](size_t at, int k, const char* mark) {
        SCOPED_TRACE("place " + std::to_string(k));
        ASSERT_TRUE(frameAt.count(at));
        const std::vector<uint32_t>& f = frameAt[at];
        EXPECT_TRUE(racedisplay::TextShown(*window, f, 206, 196 + 20 * k, mark, 7, 1));
        for (int j = 0; j < REPLAY_SLOTS; ++j) {
            if (j == k) continue;
            EXPECT_TRUE(racedisplay::TextAbsent(*window, f, 206, 196 + 20 * j, ">", 7)) << j;
            EXPECT_TRUE(racedisplay::TextAbsent(*window, f, 206, 196 + 20 * j, "<", 7)) << j;
        }
    };
    ASSERT_GT(afterPlay, 0u);
    marker(2, 2, ">");
    marker(afterPlay, 2, ">");  // the choice stays after the playback
    marker(afterPlay + 1, 1, "<");
    marker(afterPlay + 2, 0, ">");
    marker(afterPlay + 3, 4, "<");
    marker(afterPlay + 4, 0, ">");

    // Music: the playback's song, then song 5 faded in (volume 0 first).
    std::vector<int> songs = Songs();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0], 14);
    EXPECT_EQ(songs[1], 5);
    EXPECT_EQ(music.back().what, "vol 0") << "the fade-in starts from silence";
}

TEST_F(Rules, PlaybackSongAlternatesEveryThreeCourses) {
    // 14 + (c div 3) mod 2: courses 0-2 song 14, 3-5 song 15, 6 song 14.
    CourseTable.courseCount = 7;
    for (int c = 2; c < 7; ++c) CourseTable.courses[c] = CourseTable.courses[0];
    const int want[7] = {14, 14, 14, 15, 15, 15, 14};
    for (int c = 0; c < 7; ++c) {
        music.clear();
        FakeReplay(1);
        replayLength = 13;  // the head only: the end frame at once
        display.onFrame = [&](const uint32_t*) { window->flags.EscapeRequested = true; };
        PlayReplay(c);
        window->flags.EscapeRequested = false;
        std::vector<int> songs = Songs();
        ASSERT_EQ(songs.size(), 1u) << c;
        EXPECT_EQ(songs[0], want[c]) << c;
    }
    for (int c = 2; c < 7; ++c) CourseTable.courses[c].tiles = nullptr;
}

TEST_F(Rules, LapPanelRowsAndTheBlinkingLabel) {
    LoadPictures(true);
    // 83456 ms: 1 min 23 s 45 hundredths; 5009: 0:05:00; 754321: 12:34:32.
    replayLapTimes[0] = 83456;
    replayLapTimes[1] = 5009;
    replayLapTimes[2] = 754321;
    const char* rows[3] = {"1:23:45", "0:05:00", "12:34:32"};
    for (int t : {0, 4, 5, 9, 10, 14, 15}) {
        SCOPED_TRACE(t);
        bool on = (t / 5) % 2 == 0;
        window->graphics.ClearBackBuffer();
        DrawReplayLapPanel(window->graphics, 1, t, 3);
        DrawReplayLabel(window->graphics, t);
        std::vector<uint32_t> f = window->graphics.Back().pixels;
        EXPECT_TRUE(racedisplay::TextShown(*window, f, 512, 192, "LAP TIME", 2, 1));
        EXPECT_TRUE(racedisplay::TextShown(*window, f, 520, 212, rows[0], 7, 0));
        EXPECT_TRUE(racedisplay::TextShown(*window, f, 520, 252, rows[2], 7, 0));
        // The current lap's row: colour 2, seven spaces while T div 5 is odd.
        EXPECT_TRUE(racedisplay::TextShown(*window, f, 520, 232, on ? rows[1] : "       ", 2, 0));
        if (on) {
            EXPECT_TRUE(racedisplay::TextShown(*window, f, 208, 232, "REPLAY", 7, 1));
        } else {
            EXPECT_TRUE(racedisplay::TextAbsent(*window, f, 208, 232, "REPLAY", 7));
        }
    }
    // No lap times: nothing at all.
    window->graphics.ClearBackBuffer();
    std::vector<uint32_t> empty = window->graphics.Back().pixels;
    DrawReplayLapPanel(window->graphics, 0, 0, 0);
    EXPECT_TRUE(window->graphics.Back().pixels == empty);
}

namespace {

// A playback on the race display's own pictures and a course whose every
// tile shows where it lies, so that the presented playfield tells the scroll.
class PlaybackView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fx.ok);
        CourseTable = CourseTableType{};
        CourseTable.courseCount = 1;
        course.Build(CourseTable.courses[0], 64, 40);  // 1024 x 640 pixels: scroll up to 512, 192
    }
    void TearDown() override {
        FreeReplay();
        onReplayFrame = nullptr;
    }
    racedisplay::WindowFixture fx{true};
    racedisplay::FixtureCourse course;
};

int Magnitude(int d) { return d < 0 ? 0x80 | -d : d; }

}  // namespace

TEST_F(PlaybackView, TheCarStandsForTheHoldThenTheCameraFollowsTheRule) {
    // Start (600, 400); then right 4 px x 90, down 3 px x 40, left 5 px x 150,
    // up 4 px x 60, right 3 px x 5, up 4 px x 40, right 6 px x 10: every
    // scroll direction, both clamps. Each scroll leaves the car's screen
    // position behind the car (348 against 344 after the right scroll, 164
    // against 168 after 18 frames of the up scroll); the next leg that does
    // not move that way puts it back where the car is.
    struct Leg {
        int dx, dy, frames;
    } legs[] = {{4, 0, 90}, {0, 3, 40}, {-5, 0, 150}, {0, -4, 60}, {3, 0, 5}, {0, -4, 40}, {6, 0, 10}};
    FreeReplay();
    ReplayBuffer = new uint8_t[REPLAY_CAPACITY];
    const uint8_t head[13] = {1, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x02, 0x58, 0x01, 0x90, 0};
    std::memcpy(ReplayBuffer, head, 13);
    replayLength = 13;
    std::vector<std::pair<int, int>> moves;
    for (const Leg& l : legs)
        for (int i = 0; i < l.frames; ++i) {
            ReplayBuffer[replayLength++] = uint8_t(Magnitude(l.dx));
            ReplayBuffer[replayLength++] = uint8_t(Magnitude(l.dy));
            ReplayBuffer[replayLength++] = 6;
            moves.emplace_back(l.dx, l.dy);
        }

    // The camera by the rule: index 0 is the view before the first frame.
    struct View {
        int sx, sy, cx, cy;
    };
    const int maxX = 64 * 16 - 512, maxY = 40 * 16 - 448;
    int x = 600, y = 400;
    View v{std::clamp(x - 328, 0, maxX), std::clamp(y - 296, 0, maxY), 0, 0};
    v.cx = x - v.sx;
    v.cy = y - v.sy;
    std::vector<View> views{v};
    for (auto [dx, dy] : moves) {
        x += dx;
        y += dy;
        if (v.cx < 168 && v.sx > 0 && dx < 0)
            v.sx = std::max(x - 168, 0);
        else if (v.cx > 344 && v.sx < maxX && dx > 0)
            v.sx = std::min(x - 344, maxX);
        else
            v.cx = x - v.sx;
        if (v.cy < 168 && v.sy > 0 && dy < 0)
            v.sy = std::max(y - 168, 0);
        else if (v.cy > 280 && v.sy < maxY && dy > 0)
            v.sy = std::min(y - 280, maxY);
        else
            v.cy = y - v.sy;
        views.push_back(v);
    }
    // The walk reaches both ends horizontally and the top vertically.
    ASSERT_EQ(std::max_element(views.begin(), views.end(), [](auto& a, auto& b) { return a.sx < b.sx; })->sx, maxX);
    ASSERT_EQ(views.back().sy, 0);
    // The last up frame before the right 3 px leg (move 340) has scrolled the
    // view to 112 with the car left at 164 on the screen (280 - 112 = 168);
    // the right leg's first frame puts it at 168.
    ASSERT_EQ(views[340].sy, 112);
    ASSERT_EQ(views[340].cy, 164);
    ASSERT_EQ(views[341].cy, 168);

    static size_t decoded;
    static uint32_t firstDecodedAt;
    decoded = 0;
    firstDecodedAt = 0;
    onReplayFrame = [](int, int) {
        if (decoded++ == 0) firstDecodedAt = GetTickCount();
    };
    racedisplay::MapImage map(fx.w(), CourseTable.courses[0]);
    int bad = 0, checked = 0, shows = 0;
    fx.display.keep = false;
    fx.display.onShow = [&]() {
        if (decoded >= moves.size()) {
            fx.w().flags.EscapeRequested = true;  // closes the end frame
            return;
        }
        // The cleared screen, then the tile-aligned full view; the third
        // picture has scrolled by the rest and is the first at the camera's
        // position.
        if (++shows < 3 || bad) return;
        ++checked;
        const View& want = views[decoded];
        RaceRun run;
        run.scrollX = want.sx;
        run.scrollY = want.sy;
        run.carScreenX = want.cx;
        run.carScreenY = want.cy;
        std::vector<racedisplay::Box> skip{racedisplay::SpriteBox(run), racedisplay::TextBox(208, 232, 6)};
        bad += racedisplay::PlayfieldMismatches(fx.w(), map, run, skip, "frame " + std::to_string(decoded));
    };
    const uint32_t start = fx.clock.Now();
    EXPECT_EQ(PlayReplay(0), 0);
    fx.display.onShow = nullptr;
    fx.w().flags.EscapeRequested = false;
    EXPECT_EQ(decoded, moves.size());
    EXPECT_EQ(bad, 0);
    EXPECT_GT(checked, int(moves.size())) << "every frame of the playback was compared";
    // The hold: 16 tenth-steps (T = 0..15) of more than 100 ms each pass
    // before the first frame is decoded; a step lasts at most one frame more.
    EXPECT_GE(firstDecodedAt - start, 16u * 101u);
    EXPECT_LE(firstDecodedAt - start, 16u * (101u + 20u));
}

TEST_F(Rules, TheRollWaitsForTheRealSongPosition) {
    // GS: song 8, a 1500 ms delay, the scene from tB + 1400 to tB + 11000,
    // then the roll once the song is past 13700 ms. The song's position is
    // the time since it was asked to play.
    SetModeField(MODE_MUSIC_SHIFT, 3, MUSIC_GS);
    uint32_t played = 0;
    bool playing = false;
    onMusic = [&](const std::string& what) {
        if (what == "play song8") {
            played = clock.Now();
            playing = true;
        }
    };
    songPosition = [&]() -> long { return playing ? long(clock.Now() - played) : -1L; };
    uint32_t firstScene = 0, lastScene = 0, rollAt = 0;
    display.onFrame = [&](const uint32_t*) {
        if (!playing) return;  // the cleared screen before the song
        if (window->graphics.Work().colourKey == window->graphics.MagentaValue()) {  // the roll's work surface key
            if (rollAt == 0) rollAt = clock.Now();
            window->flags.EscapeRequested = true;
        } else if (rollAt == 0) {
            if (firstScene == 0) firstScene = clock.Now();
            lastScene = clock.Now();
        }
    };
    ShowEnding();
    ASSERT_TRUE(playing);
    EXPECT_EQ(firstScene - played, 1500u + 1400u);
    EXPECT_LT(lastScene - played, 1500u + 11000u);
    EXPECT_GE(lastScene - played, 1500u + 11000u - 20u);
    ASSERT_NE(rollAt, 0u);
    EXPECT_GE(rollAt - played, 13701u) << "past P = 13700 ms of the song";
    EXPECT_LE(rollAt - played, 13703u);
}

TEST_F(Rules, TheCongratulationSceneFrameByFrame) {
    // GM: no delay, T1 = 12600. tA = tB = the start; the first frame at
    // 1400 ms. Spread s = max(0, 128 - (now - tA) div 15); the letters of
    // CONGRATULATIONS from x0 = (400 - 14 s) / 2, 16 + s apart, drawn only
    // when 0 < x < 624; the subtitle once 128 - (now - tA) div 15 < -14;
    // the animation cell ((now - tB) div 56) mod 24 at (304, 200 + 20).
    LoadPictures(true);
    SetModeField(MODE_MUSIC_SHIFT, 3, MUSIC_GM);
    const char* word = "CONGRATULATIONS";
    uint32_t t0 = 0, first = 0;  // t0: song 8 asked for; tA = tB = t0 with GM
    onMusic = [&](const std::string& what) {
        if (what == "play song8") t0 = clock.Now();
    };
    int checked = 0, edgeChecked = 0, subtitleSeen = 0, frames = 0;
    display.onFrame = [&](const uint32_t* f) {
        const uint32_t now = clock.Now();
        if (t0 == 0) return;  // the cleared screen before the song
        if (first == 0) first = now;
        const int since = int(now - t0);
        if (since >= 12600 - 2000 || HasFailure()) {  // the fade's wipe from here on
            if (since >= 12600) window->flags.EscapeRequested = true;
            return;
        }
        if (since > 2300 && ++frames % 4 != 0) return;
        std::vector<uint32_t> frame(f, f + 640 * 480);
        const int raw = 128 - since / 15;
        const int s = std::max(raw, 0);
        int x = (400 - 14 * s) / 2;
        int end = 0;  // right of the last letter drawn
        for (int i = 0; word[i]; ++i, x += 16 + s) {
            if (x > 0 && x < 624) {
                const char letter[2] = {word[i], 0};
                EXPECT_TRUE(racedisplay::TextShown(*window, frame, x, 192, letter, 2, 1)) << since << " ms, letter " << i;
                end = x + 16;
            }
        }
        // Nothing right of the last letter drawn in the word's rows: at
        // s = 29 and 30 the last letter would stand at x = 627 and 634.
        bool clear = true;
        for (int y = 192; y < 208; ++y)
            for (int px = end; px < 640; ++px) clear = clear && frame[size_t(y) * 640 + px] == 0;
        EXPECT_TRUE(clear) << since << " ms";
        if (s == 29 || s == 30) ++edgeChecked;
        if (raw < -14) {
            ++subtitleSeen;
            EXPECT_TRUE(racedisplay::TextShown(*window, frame, 136, 260, "ALL ROUNDS WAS CLEARED ", 7, 1)) << since;
        } else {
            EXPECT_TRUE(racedisplay::TextAbsent(*window, frame, 136, 260, "ALL ROUNDS WAS CLEARED", 7)) << since;
        }
        // The animation cell against the same cell drawn alone.
        window->graphics.ClearBackBuffer();
        window->graphics.SelectBitmap(0);
        window->graphics.DrawTile32Keyed(0, 304, 200, (since / 56) % 24, 0);
        const Surface& ref = window->graphics.Back();
        int same = 0, ink = 0;
        for (int y = 220; y < 252; ++y)
            for (int px = 304; px < 336; ++px) {
                uint32_t v = ref.pixels[size_t(y) * 640 + px];
                if (v == 0) continue;
                ++ink;
                same += v == frame[size_t(y) * 640 + px];
            }
        EXPECT_GT(ink, 0);
        EXPECT_EQ(same, ink) << since << " ms: cell " << (since / 56) % 24;
        ++checked;
    };
    ShowEnding();
    display.onFrame = nullptr;
    EXPECT_EQ(first - t0, 1400u);
    EXPECT_GT(checked, 100);
    EXPECT_GE(edgeChecked, 2);
    EXPECT_GT(subtitleSeen, 0);
}

TEST_F(Rules, TheSceneFadesOverItsLastTwoSeconds) {
    // Full screen: the fade shows in the palette. A probe entry of grey 200
    // reads twice the level: 100 until T1 - 2000, then
    // max(0, 100 - (sinceB - T1 + 2000) div 20).
    MakeWindow(false);
    OpenMusic();
    const RGB grey{200, 200, 200};
    window->graphics.SetPaletteEntries(250, 1, &grey);
    SetModeField(MODE_MUSIC_SHIFT, 3, MUSIC_GM);
    uint32_t t0 = 0;
    onMusic = [&](const std::string& what) {
        if (what == "play song8") t0 = clock.Now();
    };
    auto level = [](int since) { return since > 12600 - 2000 ? std::max(0, 100 - (since - 12600 + 2000) / 20) : 100; };
    int frames = 0;
    display.onFrame = [&](const uint32_t*) {
        if (t0 == 0) return;
        const int since = int(clock.Now() - t0);
        if (since >= 12600) {
            window->flags.EscapeRequested = true;
            return;
        }
        // A frame shows the level of its drawing, which the wait for the
        // display's refresh may have put up to 20 ms before now.
        int got = window->graphics.Palette()[250].r / 2;
        EXPECT_LE(got, level(since - 20)) << since << " ms";
        EXPECT_GE(got, level(since) - 1) << since << " ms";  // 200 x 0.58 may truncate to 115
        ++frames;
    };
    ShowEnding();
    display.onFrame = nullptr;
    EXPECT_GT(frames, 500);
}

TEST_F(Rules, LeavingSettingUnchangedRestartsTheMusic) {
    // GS: the XMIDI driver. SETTING plays song 18; MAIN MENU at once, no
    // change. Leaving: the music fades out over 800 ms (a fade, not a stop),
    // 350 ms pass, then the driver is closed and opened again.
    SetModeField(MODE_MUSIC_SHIFT, 3, MUSIC_GS);
    const uint32_t before = SettingsWord.load();
    pad.Add({INPUT_DOWN, INPUT_DOWN, INPUT_DOWN, INPUT_DOWN, INPUT_BUTTON2});
    SettingMenu(0);
    svEndWave();
    EXPECT_EQ(pad.next, pad.script.size());
    EXPECT_EQ(SettingsWord.load(), before);
    std::vector<std::string> calls;
    for (const MusicEvent& e : music) calls.push_back(e.what);
    // Play: volume 128 and the song; the fade-out: volume 128 again.
    const std::vector<std::string> want = {"vol 128", "play song18", "vol 128", "close", "open"};
    ASSERT_EQ(calls, want);
    EXPECT_GE(music[3].t - music[2].t, 350u) << "the pause after the fade-out";
    EXPECT_LE(music[3].t - music[2].t, 400u);
    EXPECT_TRUE(window->sound.xmidiPlayer.opened);
}
