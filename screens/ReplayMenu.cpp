/*
 * Lets the player pick a place of a ranking and plays back the drive stored for it. ReplayMenu
 * marks the places whose stored replay matches the entry and loads the chosen one into the shared
 * ReplayBuffer, replayLength and replayLapTimes; PlayReplay then decodes that buffer frame by
 * frame. Loading must come before playing, and a replayLength of 0 means there is nothing to play.
 * Playback sums recorded movements from a start position, so the car's place and the lap count
 * depend on reading the stream in order.
 */
#include "screens/ReplayMenu.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/GameWindow.h"
#include "base/Tick.h"
#include "course/CourseModel.h"
#include "course/ReplayStream.h"
#include "course/Replays.h"
#include "input/Input.h"
#include "race/RaceDisplay.h"
#include "race/RaceHud.h"
#include "race/RaceRun.h"
#include "race/ScreenFades.h"
#include "screens/HelpLine.h"
#include "screens/RankingTable.h"

namespace {

constexpr Rect PLAYFIELD{0, 0, PLAYFIELD_W, PLAYFIELD_H};
// The test is t > HOLD_TENTHS, so the first stream frame is read at t = 16.
constexpr int HOLD_TENTHS = 15;  // the car stands for the first 1.6 seconds

// Camera and car of one playback.
struct Playback {
    double x = 0, y = 0;
    int scrollX = 0, scrollY = 0;
    int carScreenX = 0, carScreenY = 0;
    int sector = 0;
    // Scroll and sprite position of the frame drawn last; RepairView works out from them what has
    // to be moved and redrawn.
    int lastScrollX = 0, lastScrollY = 0;
    int lastSpriteX = 0, lastSpriteY = 0;
};

// The playfield repaired from the last frame, as the race display does it.
void RepairView(Graphics& g, Playback& pb, const Course& c) {
    // The shift is the camera's movement since the last frame. The old picture is moved first,
    // then the strips it uncovers and the tiles under the old car are drawn. The new car must be
    // drawn after all this, or the repair could wipe it out.
    int dx = pb.scrollX - pb.lastScrollX, dy = pb.scrollY - pb.lastScrollY;
    g.ScrollFromFront(PLAYFIELD, dx, dy);
    DrawExposedStrips(c, pb.lastScrollX, pb.lastScrollY, dx, dy);
    RedrawTileBlock(c, pb.lastSpriteX + pb.lastScrollX, pb.lastSpriteY + pb.lastScrollY, pb.scrollX, pb.scrollY);
    RestoreMessageArea(c, pb.lastScrollX, pb.lastScrollY, pb.scrollX, pb.scrollY);
}

void DrawCar(Graphics& g, const Playback& pb) {
    g.DrawTile32Keyed(0, pb.carScreenX - 8, pb.carScreenY - 8, pb.sector, 0);
}

void DrawEmblem(Graphics& g) {
    g.SelectBitmap(0);
    g.BlitRect(514, 18, 0, 336, 126, 26, 1);
}

// Runs after a frame is drawn, so that the next RepairView measures from it. The 8 is the sprite
// offset used in DrawCar, and the two must change together.
void Remember(Playback& pb) {
    pb.lastScrollX = pb.scrollX;
    pb.lastScrollY = pb.scrollY;
    pb.lastSpriteX = pb.carScreenX - 8;
    pb.lastSpriteY = pb.carScreenY - 8;
}

}  // namespace

void (*onReplayFrame)(int x, int y) = nullptr;

void DrawReplayLabel(Graphics& g, int t) {
    if ((t / 5) % 2 == 0) g.DrawText(208, 232, "REPLAY", 7, 1, 16);
}

void DrawReplayLapPanel(Graphics& g, int lap, int t, int count) {
    if (count < 1) return;
    g.DrawText(512, 192, "LAP TIME", 2, 1, 16);
    for (int i = 0; i < count && i < MAX_LAPS; ++i) {
        uint32_t ms = replayLapTimes[i];
        char text[32];
        // Hundredths are cut, not rounded: 83456 ms shows as 1:23:45.
        std::snprintf(text, sizeof text, "%1u:%02u:%02u", ms / 60000, (ms / 1000) % 60, (ms % 1000) / 10);
        // Seven spaces are as long as a time such as 1:23:45. Once lap has reached count, no row
        // matches and none blinks.
        if (i == lap) {
            g.DrawText(520, 212 + 20 * i, (t / 5) % 2 ? "       " : text, 2, 0, 16);
        } else {
            g.DrawText(520, 212 + 20 * i, text, 7, 0, 16);
        }
    }
}

int PlayReplay(int c) {
    GameWindow& w = TheGameWindow();
    Graphics& g = w.graphics;
    const Course& course = CourseTable.courses[c];
    ReplayCursor cur;
    if (!ReadReplayHead(ReplayBuffer, replayLength, cur)) return 0;  // nothing to play
    Playback pb;
    pb.x = cur.startX;
    pb.y = cur.startY;
    int lapsSeen = 0, t = 0;

    g.ClearScreen();
    PlaceCamera(course, TruncToInt(pb.x), TruncToInt(pb.y), pb.scrollX, pb.scrollY, pb.carScreenX, pb.carScreenY);

    DrawFirstView(course, pb.scrollX, pb.scrollY, pb.carScreenX - 8, pb.carScreenY - 8);
    Remember(pb);

    // Courses 0 to 2 get track 14, 3 to 5 track 15, 6 to 8 track 14 again.
    w.sound.PlayBgm(14 + (c / 3) % 2);
    uint32_t frameStamp = GetTickCount(), tenthStamp = frameStamp;

    while (cur.offset < replayLength) {
        ReplayFrame f;
        // No stream frame is consumed while the car stands, so the hold cuts nothing off the
        // recording.
        if (t > HOLD_TENTHS) {
            if (!ReadReplayFrame(ReplayBuffer, replayLength, cur, f)) break;  // the last whole frame was shown
            pb.sector = f.sector;
            if (f.lap) ++lapsSeen;
        }
        // The position is summed as double and truncated only where it is used, so fractions are
        // not lost from frame to frame.
        pb.x += f.dx;
        pb.y += f.dy;
        FollowCar(course, PLAYBACK_ZONE, TruncToInt(pb.x), TruncToInt(pb.y), f.dx, f.dy, pb.scrollX, pb.scrollY,
                  pb.carScreenX, pb.carScreenY);
        if (onReplayFrame && t > HOLD_TENTHS) onReplayFrame(TruncToInt(pb.x), TruncToInt(pb.y));

        InputBits input = w.input.GetInput();
        // A button counts only when it is the sole input, since the bits are compared as a whole.
        // Escape is cleared here, so it stops the playback without also closing the menu that
        // started it.
        if (w.flags.EscapeRequested.load() || input == INPUT_BUTTON1 || input == INPUT_BUTTON2) {
            w.flags.EscapeRequested = false;
            w.sound.FadeOutBgm(1000);
            g.ClearScreen();
            w.WaitMs(300);
            return -1;
        }

        RepairView(g, pb, course);
        DrawCar(g, pb);
        DrawRound(c);
        DrawEmblem(g);
        DrawReplayLabel(g, t);
        DrawReplayLapPanel(g, lapsSeen, t, replayLapCount);
        g.DrawText(528, 124, "REMAIN", 2, 1, 16);
        Remember(pb);
        if (!g.Present()) {
            w.sound.StopBgm();
            return -1;
        }

        // The stamp is taken anew after the wait, so a late frame delays the rest instead of being
        // caught up by shorter ones.
        w.flags.WaitUntilTick(frameStamp + MIN_FRAME_MS);
        uint32_t now = GetTickCount();
        frameStamp = now;
        // t moves at most one step a frame and each step takes more than 100 ms, so it runs
        // slightly slower than true tenths of a second.
        if (now - tenthStamp > 100) {
            ++t;
            tenthStamp = now;
        }
    }

    // The still end frame until a control is pressed.
    w.sound.FadeOutBgm(1500);
    // A control still held from the playback must be let go first, or the end frame would close at
    // once.
    w.input.WaitInputRelease();
    int u = 0;
    uint32_t uStamp = GetTickCount();
    for (;;) {
        // Nothing moves any more and the last played frame was remembered, so the shift is 0 and
        // the car is redrawn in place.
        RepairView(g, pb, course);
        DrawReplayLabel(g, u);
        DrawCar(g, pb);
        DrawRound(c);
        DrawEmblem(g);
        DrawReplayLapPanel(g, lapsSeen, u, replayLapCount);
        g.DrawText(528, 124, "REMAIN", 2, 1, 16);
        if (!g.Present()) {
            w.sound.StopBgm();
            return -1;
        }
        // Escape is not cleared here, unlike during playback, so ReplayMenu can still see it and
        // end as well.
        if (w.input.GetInput() != 0 || w.flags.EscapeRequested.load()) {
            w.input.WaitInputRelease();
            FadeOutScreen(250, 3);
            return 0;
        }
        uint32_t now = GetTickCount();
        if (now - uStamp > 100) {
            ++u;
            uStamp = now;
        }
    }
}

namespace {

// Does no range check, so callers must have checked both indexes. ReplayMenu hands the same kind
// to DrawRankingTable, so REPLAY_TOTAL has to agree with RANK_KIND_TOTAL.
const RankEntry& PlaceEntry(int c, int kind, int position) {
    const Course& course = CourseTable.courses[c];
    return (kind == REPLAY_TOTAL ? course.totalRanking : course.lapRanking)[position];
}

}  // namespace

void RankedReplayFlags(int c, int kind, int flags[REPLAY_SLOTS]) {
    for (int i = 0; i < REPLAY_SLOTS; ++i) flags[i] = 0;
    if (c < 0 || c >= MAX_COURSES || QueryReplays(c, kind, flags) != 0) return;
    std::vector<uint8_t> stream;
    uint32_t laps[MAX_LAPS];
    int lapCount = 0;
    for (int i = 0; i < REPLAY_SLOTS; ++i) {
        if (flags[i] == 0) continue;
        // The slot is read into local buffers and its lap times are compared with the entry. A
        // failed read, an empty stream or a mismatch clears the mark.
        if (ReadReplaySlot(c, i, kind, stream, laps, lapCount) != 0 || stream.empty() ||
            !ReplayMatchesEntry(kind, PlaceEntry(c, kind, i), laps, lapCount))
            flags[i] = 0;
    }
}

void LoadRankedReplay(int c, int position, int kind) {
    if (c < 0 || c >= MAX_COURSES || position < 0 || position >= REPLAY_SLOTS) {
        FreeReplay();
        return;
    }
    // The match is tested after loading because it needs replayLapTimes and replayLapCount. On
    // failure the replay is released, so that the caller's test of replayLength keeps a wrong one
    // from being played.
    if (LoadReplay(c, position, kind) != 0 ||
        !ReplayMatchesEntry(kind, PlaceEntry(c, kind, position), replayLapTimes, replayLapCount))
        FreeReplay();
}

void ReplayMenu(int c, int kind) {
    GameWindow& w = TheGameWindow();
    Graphics& g = w.graphics;
    int flags[REPLAY_SLOTS] = {};
    // Read once on opening; the marks are not renewed while the menu runs.
    RankedReplayFlags(c, kind, flags);
    int k = 0;
    bool running = true;
    while (running) {
        // The rest of this pass still runs, so one more frame is drawn before the loop ends.
        if (w.flags.EscapeRequested.load()) running = false;  // the caller clears the flag
        InputBits input = w.input.GetInput();
        // R acts as button 2. Waiting for its release makes one press start one playback.
        if (w.input.GetTypedChar() == 'R') {
            w.input.WaitCharRelease();
            input = INPUT_BUTTON2;
        }
        switch (input) {
        case INPUT_BUTTON1:
            running = false;
            break;
        case INPUT_BUTTON2:
        case INPUT_ENTER:
            g.ClearScreen();
            w.WaitMs(300);
            w.input.WaitInputRelease();
            // A place without a matching replay leaves replayLength at 0: the screen clears,
            // nothing plays and the menu comes back.
            LoadRankedReplay(c, k, kind);
            if (replayLength > 0) PlayReplay(c);
            w.input.WaitInputRelease();
            w.sound.PlayBgm(5);
            w.sound.FadeInBgm(2200);
            break;
        case INPUT_DOWN:
            k = k == REPLAY_SLOTS - 1 ? 0 : k + 1;
            w.input.WaitInputRelease();
            break;
        case INPUT_UP:
            k = k == 0 ? REPLAY_SLOTS - 1 : k - 1;
            w.input.WaitInputRelease();
            break;
        default:
            break;
        }
        DrawRankingTable(g, c, kind, TABLE_GROWN, 1);
        DrawHelpLine(g, w.input, 120 + ScreenOffsetX, 380, "@U@DCURSOR @ARANKING @BREPLAY");
        g.DrawText(120 + ScreenOffsetX, 396, "R:REPLAY", 2, 1, 16);
        // The cursor also tells whether the place has a replay of its own: > with one, < without.
        g.DrawText(174 + ScreenOffsetX, 196 + 20 * k, flags[k] ? ">" : "<", 7, 1, 16);
        g.Present();
    }
    w.input.WaitInputRelease();
}
