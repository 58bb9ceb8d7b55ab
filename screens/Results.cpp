/*
 * Turns a finished race into ranking entries, then lets the player browse the tables of the
 * courses. ShowResults keeps a fixed order: places are found, entries are inserted and saved under
 * the starting name, names are entered and saved again, the browse loop runs, and the screen fades
 * out or gives way to the ending. CourseTable supplies the lap times and holds the rankings, and
 * nameBuffer supplies the starting name. A place of -1 means no entry, which is how the
 * rankings-only call skips inserting and naming.
 */
#include "screens/Results.h"

#include <cstring>
#include <exception>

#include "app/GameWindow.h"
#include "base/Messages.h"
#include "base/Tick.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/RaceSave.h"
#include "course/Records.h"
#include "course/Replays.h"
#include "input/Input.h"
#include "race/ScreenFades.h"
#include "screens/Ending.h"
#include "screens/NameEntry.h"
#include "screens/HelpLine.h"
#include "screens/RankingTable.h"
#include "screens/ReplayMenu.h"

namespace {

// These three are progress values of 12 ms a step, so leaving is possible after about 1.4 seconds.
// BROWSE_FULL_P must not be below BROWSE_LEAVE_P: the loop stops raising p there, and the buttons
// might then never be accepted.
constexpr int BROWSE_LEAVE_P = 116;
// By 80 the fifth row has its full height: 80 - 16 * 4 = 16.
constexpr int BROWSE_HELP_P = 80;
constexpr int BROWSE_FULL_P = 123;
constexpr const char* REPLAY_SAVE_FAILED_MESSAGE = KAVRO_TEXT("Messages", "リプレイファイルが保存できませんでした。");

// The 113 steps of a growing table take 113 * 12 = 1356 ms. The unsigned difference stays right
// when the tick count wraps to 0.
int Progress(uint32_t start) { return int((GetTickCount() - start) / 12); }

void DrawBackground(Graphics& g) {
    g.SelectBitmap(2);
    g.BlitRect(0, 0, 0, 0, 640, 480, 1);
}

// The background picture fades in over 13 steps of 30 ms.
void FadeInBackground() {
    GameWindow& w = TheGameWindow();
    Graphics& g = w.graphics;
    // In full screen the picture is presented once with the palette at level 0, and the palette
    // alone then brings it up. In a window each step draws, fades and presents the picture again.
    if (!w.flags.Windowed) {
        g.ClearScreen();
        SavePalette();
        FadePalette(0);
        DrawBackground(g);
        g.Present();
        for (int level = 0; level <= 96; level += 8) {
            uint32_t start = GetTickCount();
            FadePalette(level);
            w.flags.WaitUntilTick(start + 30);
        }
        RestorePalette();
        g.SelectBitmap(0);
        w.WaitMs(150);
    } else {
        g.ClearScreen();
        for (int level = 0; level <= 96; level += 8) {
            uint32_t start = GetTickCount();
            DrawBackground(g);
            FadePalette(level);
            w.flags.WaitUntilTick(start + 30);
            g.Present();
        }
        g.SelectBitmap(0);
    }
}

// Grows the table from nothing to its full height.
void AnimateTable(Graphics& g, int c, int kind, int medal) {
    uint32_t start = GetTickCount();
    for (;;) {
        int p = Progress(start);
        // Capping p makes the last frame the whole table even when a slow frame jumps from 110
        // past 113.
        if (p > TABLE_GROWN) p = TABLE_GROWN;
        DrawRankingTable(g, c, kind, p, medal);
        g.Present();
        if (p >= TABLE_GROWN) break;
    }
}

// A new entry: the animation, the name entry, the final frame and a pause.
void EnterNewRecord(int c, int kind, int place, uint32_t time) {
    GameWindow& w = TheGameWindow();
    // Only a first place shows the medal while its name is entered.
    int medal = place == 0 ? 1 : 0;
    AnimateTable(w.graphics, c, kind, medal);
    EnterName(c, kind, place, time, medal);
    DrawRankingTable(w.graphics, c, kind, TABLE_GROWN, medal);
    w.graphics.Present();
    w.WaitMs(1000);
}

// name must have NAME_LENGTH readable bytes, as nameBuffer has, because memcpy does not stop at a
// terminator.
void SetEntryName(RankEntry& entry, const char* name) {
    std::memcpy(entry.name, name, NAME_LENGTH);
    entry.name[NAME_LENGTH] = '\0';
}

// A save that failed is told, not passed over.
void ReportSaveFailure(const RaceSaveResult& saved) {
    if (!saved.recordsSaved)
        ShowStringMessage(IDS_RECORD_CREATE_FAILED);  // the replays then stay as they were, too
    else if (!saved.replaysSaved)
        ShowMessage(REPLAY_SAVE_FAILED_MESSAGE);
}

// While the names are entered: when the game thread is ended there (a
// display switch or a quit ends it inside Present), the names entered so far
// are written to the records file on the way out. An entry whose own name
// entry has not begun takes the name as it stands, its starting text.
class NamesOnEnd {
public:
    // The number of exceptions in flight at the start is the reference: a higher number in the
    // destructor means that the block is being left by an exception. totalEntry is null when the
    // race has no total place, and otherwise must outlive this object.
    explicit NamesOnEnd(RankEntry* totalEntry) : totalEntry_(totalEntry), unwinding_(std::uncaught_exceptions()) {}
    ~NamesOnEnd() {
        if (done_ || std::uncaught_exceptions() <= unwinding_) return;
        if (totalEntry_ != nullptr && !totalStarted_) SetEntryName(*totalEntry_, nameBuffer);
        // An exception that left this destructor during unwinding would terminate the program.
        try {
            SaveRecords();
        } catch (...) {
            // Out of memory on the way out: the entries saved before stay.
        }
    }
    // A copy would have its own destructor and write the records a second time.
    NamesOnEnd(const NamesOnEnd&) = delete;
    NamesOnEnd& operator=(const NamesOnEnd&) = delete;
    // To be called before the total's name entry begins; from then on the destructor leaves that
    // entry's name alone.
    void TotalEntryStarts() { totalStarted_ = true; }
    void Done() { done_ = true; }

private:
    RankEntry* totalEntry_;
    int unwinding_;
    bool totalStarted_ = false;
    bool done_ = false;
};

}  // namespace

// With no laps the result is 0xFFFFFFFF, the largest value. Laps of 30000, 28500 and 29000 give
// 28500.
uint32_t BestLapTime(const uint32_t* lapTimes, int laps) {
    uint32_t best = 0xFFFFFFFFu;
    for (int i = 0; i < laps; ++i) {
        if (lapTimes[i] < best) best = lapTimes[i];
    }
    return best;
}

uint32_t TotalTime(const uint32_t* lapTimes, int laps) {
    uint32_t total = 0;
    for (int i = 0; i < laps; ++i) total += lapTimes[i];
    return total;
}

// Must be asked before InsertRecord fills the course's first total entry; afterwards the course no
// longer counts as empty and the answer is false.
bool ClearsLastCourse(int c) {
    int empty = 0, which = -1;
    for (int i = 0; i < CourseTable.courseCount; ++i) {
        if (CourseTable.courses[i].totalRanking[0].IsEmpty()) {
            ++empty;
            which = i;
        }
    }
    return empty == 1 && which == c;
}

// Changes only the state: ShowResults does the waiting and resets the clock when the flags ask for
// it. Both flags are cleared first, so they speak for one frame.
void ApplyBrowseInput(BrowseState& s, uint8_t input, int courseCount) {
    s.restart = false;
    s.waitRelease = false;
    switch (input) {
    case INPUT_BUTTON1:
    case INPUT_BUTTON2:
    case INPUT_ENTER:
        // Presses that come before the table has stood for a moment are ignored.
        if (s.p >= BROWSE_LEAVE_P) s.leave = true;
        break;
    case INPUT_DOWN:
        s.waitRelease = true;
        // With 10 courses, 9 is followed by 0, and going up from 0 gives 9.
        s.course = s.course + 1 >= courseCount ? 0 : s.course + 1;
        s.restart = true;
        break;
    case INPUT_UP:
        s.waitRelease = true;
        s.course = s.course == 0 ? courseCount - 1 : s.course - 1;
        s.restart = true;
        break;
    case INPUT_LEFT:
        s.waitRelease = true;
        if (s.view == RANK_KIND_TOTAL) {
            s.view = RANK_KIND_LAP;
            s.restart = true;
        }
        break;
    case INPUT_RIGHT:
        if (s.view == RANK_KIND_LAP) {
            s.view = RANK_KIND_TOTAL;
            s.restart = true;
        }
        break;
    default:
        break;
    }
    // A negative p draws as 0, so the new table starts with nothing grown until ShowResults takes
    // p from the clock again.
    if (s.restart) s.p = -2;
}

void ShowResults(int c, int mode) {
    if (mode == -1) return;
    GameWindow& w = TheGameWindow();
    Graphics& g = w.graphics;
    Course& course = CourseTable.courses[c];
    const int laps = RaceLapCount();  // the laps the race ran

    uint32_t bestLap = 0, total = 0;
    int lapPlace = -1, totalPlace = -1;
    if (mode == 0) {
        bestLap = BestLapTime(CourseTable.lapTimes, laps);
        total = TotalTime(CourseTable.lapTimes, laps);
        // A negative place means that the time did not make the ranking.
        lapPlace = RankPosition(course.lapRanking, bestLap);
        totalPlace = RankPosition(course.totalRanking, total);
    }

    // What the race earned is stored before anything can end the screen
    // (a display switch, a quit, a crash): both entries, under the name the
    // entry starts from, with their replays. The names follow once entered.
    const bool clearsLast = totalPlace == 0 && ClearsLastCourse(c);
    const bool ranked = lapPlace >= 0 || totalPlace >= 0;
    RaceSaveResult saved;
    if (ranked) {
        if (lapPlace >= 0) {
            InsertRecord(course.lapRanking, lapPlace, bestLap);
            SetEntryName(course.lapRanking[lapPlace], nameBuffer);
        }
        if (totalPlace >= 0) {
            InsertRecord(course.totalRanking, totalPlace, total);
            SetEntryName(course.totalRanking[totalPlace], nameBuffer);
        }
        saved = SaveRaceResults(c, lapPlace, totalPlace);
    }

    // Only the total decides the track: a lap record alone still gets 5.
    w.sound.PlayBgm(totalPlace == 0 ? 7 : totalPlace > 0 ? 6 : 5);
    w.WaitMs(300);
    FadeInBackground();
    ReportSaveFailure(saved);

    bool totalShown = false;
    if (ranked) {
        NamesOnEnd names(totalPlace >= 0 ? &course.totalRanking[totalPlace] : nullptr);
        if (lapPlace >= 0) EnterNewRecord(c, RANK_KIND_LAP, lapPlace, bestLap);
        if (totalPlace >= 0) {
            names.TotalEntryStarts();
            EnterNewRecord(c, RANK_KIND_TOTAL, totalPlace, total);
            totalShown = true;
        }
        // From here on the guard does nothing, so a SaveRecords that throws below is not tried a
        // second time.
        names.Done();
        // Told only when the first save of the records worked; otherwise a failure has been
        // reported already.
        if (SaveRecords() != 0 && saved.recordsSaved) {
            saved = RaceSaveResult{true, false};
            ReportSaveFailure(saved);
        }
    }

    BrowseState s;
    s.course = c;
    s.view = totalShown ? RANK_KIND_TOTAL : RANK_KIND_LAP;
    s.p = -4;
    uint32_t start = GetTickCount();
    while (!s.leave) {
        if (w.flags.EscapeRequested.load()) {
            w.sound.FadeOutBgm(1000);
            g.ClearScreen();
            w.WaitMs(300);
            w.flags.EscapeRequested = false;
            return;
        }
        InputBits input = w.input.GetInput();
        // R opens the replay menu for the table in view. Escape may still be set when it returns
        // and is cleared, so that it closes only that menu and not this screen.
        if (w.input.GetTypedChar() == 'R') {
            w.input.WaitCharRelease();
            ReplayMenu(s.course, s.view);
            w.flags.EscapeRequested = false;
            continue;
        }
        ApplyBrowseInput(s, input, CourseTable.courseCount);
        if (s.waitRelease) w.input.WaitInputRelease();
        // The clock restarts together with p, or the next Progress value would show the new table
        // already grown.
        if (s.restart) start = GetTickCount();
        if (s.leave) break;

        DrawRankingTable(g, s.course, s.view, s.p, 1);
        if (s.p > BROWSE_HELP_P) {
            const char* line = s.view == RANK_KIND_LAP ? "@RTOTAL-TIME @UPREVIOUS @DNEXT"
                                                       : "@LLAP-TIME @UPREVIOUS @DNEXT";
            DrawHelpLine(g, w.input, 104 + ScreenOffsetX, 380, line);
            DrawHelpLine(g, w.input, 104 + ScreenOffsetX, 398, "@A@BQUIT R:REPLAY");
        }
        g.Present();
        // From BROWSE_FULL_P on p stands still, while input is still read and frames are still
        // drawn.
        if (s.p < BROWSE_FULL_P) s.p = Progress(start);
    }

    if (clearsLast) {
        // Courses are added only to a table of 10; another size is left as it is.
        if (CourseTable.courseCount == 10) AddCourses();
        w.sound.FadeOutBgm(1500);
        FadeOutScreen(400, 8);
        g.ClearScreen();
        w.WaitMs(800);
        ShowEnding();
    } else {
        w.sound.FadeOutBgm(800);
        FadeOutScreen(400, 8);
        w.WaitMs(500);
        w.input.WaitInputRelease();
    }
}
