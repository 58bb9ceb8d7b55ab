/*
 * Plays a recorded run back as a second car beside the player's. LoadGhost picks the run and
 * StartGhost prepares it; StepGhost then advances it by game time, not by frames, so a recording
 * made at another speed factor keeps its pace. RepairGhost draws the car and UpdateGhostSplit
 * compares lap times for DrawGhostPanel. All of them share one GhostCar, and while it is not
 * active the later steps do nothing.
 */
#include "race/Ghost.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/GameWindow.h"
#include "course/Replays.h"
#include "race/RaceDisplay.h"

namespace {

constexpr int HIGHLIGHT = 2;
constexpr int NORMAL = 7;
constexpr Rect PLAYFIELD{0, 0, PLAYFIELD_W, PLAYFIELD_H};
// A record is due when the game time has reached it; the tolerance keeps
// n frames at the recording's own SpeedFactor on exactly n records.
constexpr double DUE_TOLERANCE = 1e-6;

}  // namespace

bool StartGhost(GhostCar& ghost, const uint8_t* stream, size_t length, const uint32_t* lapTimes,
                int lapCount) {
    // Cleared first and made active last, so a failed start leaves an inactive ghost.
    ghost = GhostCar{};
    if (!stream || !ReadReplayHead(stream, length, ghost.cursor)) return false;
    // The ghost keeps its own copy because LoadGhost's buffer ends with that call.
    ghost.stream.assign(stream, stream + length);
    ghost.recordedSpeed = RecordedSpeedFactor(stream, length);
    ghost.x = ghost.cursor.startX;
    ghost.y = ghost.cursor.startY;
    if (lapCount < 0) lapCount = 0;
    if (lapCount > MAX_LAPS) lapCount = MAX_LAPS;
    ghost.lapCount = lapCount;
    for (int k = 0; k < lapCount; ++k) {
        ghost.lapTimes[k] = lapTimes[k];
        // Lap times come from a file: their sum stops at the largest time
        // rather than wrapping round to a small one.
        ghost.total = ghost.total > UINT32_MAX - lapTimes[k] ? UINT32_MAX : ghost.total + lapTimes[k];
    }
    ghost.active = true;
    return true;
}

bool LoadGhost(int course, GhostCar& ghost) {
    ghost = GhostCar{};
    std::vector<uint8_t> stream;
    uint32_t laps[MAX_LAPS];
    int lapCount = 0;
    // Tested before course is used as an index into the course table.
    if (course < 0 || course >= MAX_COURSES) return false;
    if (ReadReplaySlot(course, 0, REPLAY_TOTAL, stream, laps, lapCount) != 0 || stream.empty()) return false;
    // Only the run that holds the first total place is the ghost.
    if (!ReplayMatchesEntry(REPLAY_TOTAL, CourseTable.courses[course].totalRanking[0], laps, lapCount)) return false;
    return StartGhost(ghost, stream.data(), stream.size(), laps, lapCount);
}

uint32_t GhostRecordsDue(double gameTicks, double recordedSpeed) {
    double due = std::floor(gameTicks * recordedSpeed + DUE_TOLERANCE);
    // Written this way round so that an undefined value also gives 0; the upper limit keeps the
    // conversion in range.
    if (!(due > 0)) return 0;
    if (due >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(due);
}

void StepGhost(GhostCar& ghost, double speedFactor) {
    if (!ghost.active) return;
    // At factor 0.5 a frame adds 2 ticks, which makes two records due for a run recorded at 1.0;
    // at factor 2 one falls due every second frame.
    ghost.gameTicks += 1 / speedFactor;
    const uint32_t due = GhostRecordsDue(ghost.gameTicks, ghost.recordedSpeed);
    ReplayFrame f;
    // Counting against the total due keeps rounding from adding up. When the records run out, the
    // ghost stays at its last place and heading.
    while (ghost.recordsUsed < due &&
           ReadReplayFrame(ghost.stream.data(), ghost.stream.size(), ghost.cursor, f)) {
        ghost.x += f.dx;
        ghost.y += f.dy;
        ghost.sector = f.sector;
        ++ghost.recordsUsed;
    }
}

void UpdateGhostSplit(GhostCar& ghost, int lapsDone, const uint32_t* playerLapTimes) {
    // Each lap is compared once, and past the ghost's last lap the earlier split stays.
    if (!ghost.active || lapsDone <= ghost.splitLap || lapsDone > ghost.lapCount) return;
    int64_t diff = 0;
    // Player laps of 30000 and 31000 against 30500 and 31200 give -700, so the player is ahead.
    for (int k = 0; k < lapsDone; ++k) diff += int64_t(playerLapTimes[k]) - int64_t(ghost.lapTimes[k]);
    if (diff > INT32_MAX) diff = INT32_MAX;
    if (diff < -INT32_MAX) diff = -INT32_MAX;
    ghost.splitLap = lapsDone;
    ghost.splitMs = static_cast<int32_t>(diff);
}

void RepairGhost(GhostCar& ghost, const Course& course, int scrollX, int scrollY) {
    if (!ghost.active) return;
    GameWindow& w = *theGameWindow;
    // The old sprite's square where it lies in this view, however little of
    // it is visible.
    if (ghost.drawn) {
        // The old place is kept in map pixels, so it is found again after the view has scrolled.
        // It must be redrawn before the new sprite, which may overlap it.
        int x = ghost.drawnX - 8 - scrollX, y = ghost.drawnY - 8 - scrollY;
        RedrawMapArea(course, scrollX, scrollY, x, y, x + 32, y + 32);
    }
    w.graphics.DrawTile32Sheer(ghost.x - 8 - scrollX, ghost.y - 8 - scrollY, ghost.sector, PLAYFIELD);
    ghost.drawn = true;
    ghost.drawnX = ghost.x;
    ghost.drawnY = ghost.y;
}

// A tie counts as ahead. The trailing space gives both words six characters.
const char* SplitWord(int32_t splitMs) { return splitMs <= 0 ? "AHEAD " : "BEHIND"; }
int SplitColour(int32_t splitMs) { return splitMs <= 0 ? NORMAL : HIGHLIGHT; }

void FormatRaceTime(uint32_t ms, char* out, size_t size) {
    // 83456 ms becomes 1:23:456.
    std::snprintf(out, size, "%01u:%02u:%03u", ms / 60000, (ms / 1000) % 60, ms % 1000);
}

int GhostPanelTop(int totalLaps) {
    // Room for three lap rows is kept even in shorter races: 3 laps give 292, 5 give 332.
    int laps = totalLaps < 3 ? 3 : totalLaps;
    return 212 + 20 * laps + 20;
}

void DrawGhostPanel(const GhostCar& ghost, int totalLaps) {
    if (!ghost.active) return;
    GameWindow& w = *theGameWindow;
    const int top = GhostPanelTop(totalLaps);
    char text[32];
    // Lines below the screen's last text row are left out (long races).
    if (top + 20 <= 464) {
        w.graphics.DrawText(512, top, "GHOST", HIGHLIGHT, 1, 16);
        FormatRaceTime(ghost.total, text, sizeof text);
        w.graphics.DrawText(512, top + 20, text, NORMAL, 0, 16);
    }
    // The split needs more room than the total: with 9 or 10 laps the total still fits but the
    // split is left out.
    if (ghost.splitLap > 0 && top + 68 <= 464) {
        const int colour = SplitColour(ghost.splitMs);
        w.graphics.DrawText(512, top + 48, SplitWord(ghost.splitMs), colour, 0, 16);
        uint32_t amount = ghost.splitMs < 0 ? uint32_t(-int64_t(ghost.splitMs)) : uint32_t(ghost.splitMs);
        FormatRaceTime(amount, text, sizeof text);
        w.graphics.DrawText(512, top + 68, text, colour, 0, 16);
    }
}
