/*
 * Turns race values into short strings and draws them at fixed places: the panel from x = 512 on,
 * the messages centred on x = 256. The right-aligned and centred positions rely on 16 pixels per
 * character. Callers pass the clocks and tick counts that decide what is shown and when it blinks,
 * while READY blinks by a global counter that its own drawing advances.
 */
#include "race/RaceHud.h"

#include <cstdio>

#include "app/GameWindow.h"
#include "course/CourseModel.h"
#include "input/Controls.h"
#include "input/KeyHints.h"
#include "race/RaceRun.h"

namespace {

constexpr int HIGHLIGHT = 2;
constexpr int NORMAL = 7;

void Text(int x, int y, const char* text, int colour, int keyed) {
    theGameWindow->graphics.DrawText(x, y, text, colour, keyed, 16);
}

// "%1d:%02d:%02d": minutes, seconds, hundredths.
void LapLine(int k, int minutes, int seconds, int hundredths) {
    char line[32];
    std::snprintf(line, sizeof line, "%1d:%02d:%02d", minutes, seconds, hundredths);
    Text(520, 212 + 20 * k, line, NORMAL, 0);
}

// Digits below a hundredth are cut, not rounded: 83456 ms shows as 1:23:45.
void LapTimeLine(int k, uint32_t t) {
    LapLine(k, static_cast<int>(t / 60000), static_cast<int>((t / 1000) % 60),
            static_cast<int>((t % 1000) / 10));
}

}  // namespace

void DrawLapTimePanel(int lapsDone, int minutes, int seconds, int milliseconds, int /*finished*/,
                      int totalLaps) {
    Text(512, 192, "LAP TIME", HIGHLIGHT, 1);
    // lapTimes holds MAX_LAPS entries: never more lines than that.
    int last = lapsDone >= totalLaps ? totalLaps - 1 : lapsDone;
    if (last > MAX_LAPS - 1) last = MAX_LAPS - 1;
    for (int k = 0; k <= last; ++k) {
        if (k < last || lapsDone >= totalLaps)
            LapTimeLine(k, CourseTable.lapTimes[k]);
        else
            LapLine(k, minutes, seconds, milliseconds / 10);
    }
}

void DrawRound(int course) {
    Text(536, 56, "ROUND", HIGHLIGHT, 1);
    char number[16];
    std::snprintf(number, sizeof number, "%02d", course + 1);
    Text(560, 76, number, NORMAL, 0);
}

void DrawRemain(int32_t remainingMs) {
    if (remainingMs >= 100000) return;
    Text(528, 124, "REMAIN", HIGHLIGHT, 1);
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%3d", static_cast<int>(remainingMs / 1000));
    Text(544, 144, seconds, NORMAL, 0);
}

void DrawReadyMessage(int count) {
    int colour = NORMAL;
    if (count == 3) colour = readyBlink % 2 == 0 ? HIGHLIGHT : NORMAL;
    Text(216, 224, "READY", colour, 1);
    // Advances on each call, so at count 3 the colour swaps with every call; the reset below makes
    // the next countdown start highlighted.
    readyBlink += 1;
    if (count < 3) {
        readyBlink = 0;
        char digit[16];
        std::snprintf(digit, sizeof digit, "%d", count + 1);
        Text(248, 244, digit, HIGHLIGHT, 1);
    }
}

void DrawStartMessage(int ticks) {
    // ticks / 10 is even at 40-49, so the first gap is 50-59; 220-229 is the last visible stretch.
    if (ticks < 40 || (ticks < 240 && (ticks / 10) % 2 == 0)) Text(216, 232, "START", NORMAL, 1);
}

void DrawFinishMessage(int ticks, int totalLaps) {
    if (ticks <= 60 || (ticks / 10) % 2 == 0) Text(208, 224, "FINISH", NORMAL, 1);
    uint32_t total = 0;
    // Summed in whole milliseconds, so the total can exceed the sum of the lap lines, which drop
    // the last digit.
    for (int k = 0; k < totalLaps && k < MAX_LAPS; ++k) total += CourseTable.lapTimes[k];
    char line[32];
    std::snprintf(line, sizeof line, "%01d:%02d:%03d", static_cast<int>(total / 60000),
                  static_cast<int>((total / 1000) % 60), static_cast<int>(total % 1000));
    Text(192, 244, line, HIGHLIGHT, 1);
}

void DrawTimeUpMessage(int ticks) {
    if (ticks <= 120 || (ticks / 10) % 2 == 0) Text(200, 224, "TIME UP", NORMAL, 1);
}

void DrawLogoPlate() { theGameWindow->graphics.BlitRect(514, 18, 0, 336, 126, 26, 1); }

std::string LapCounterText(int lapsDone, int totalLaps) {
    int lap = lapsDone + 1;
    if (lap > totalLaps) lap = totalLaps;
    if (lap < 1) lap = 1;
    char text[32];
    std::snprintf(text, sizeof text, totalLaps < 10 ? "LAP %d/%d" : "LAP%2d/%d", lap, totalLaps);
    return text;
}

void DrawLapCounter(int lapsDone, int totalLaps) {
    const std::string text = LapCounterText(lapsDone, totalLaps);
    // Right-aligned to the screen edge: 7 characters start at x 528, 8 at x 512, the panel's left
    // edge.
    Text(640 - 16 * static_cast<int>(text.size()), 100, text.c_str(), NORMAL, 0);
}

void DrawEndKeyHint(const Input& input) {
    // Centred under FINISH and TIME UP, on the playfield's message area.
    const std::string text = KeyHintText("PRESS @B", input);
    // An '@' and the character after it count as one cell, so using the text length would put the
    // line too far left; 7 cells start at x 200.
    int cells = 0;
    for (size_t i = 0; i < text.size(); ++i, ++cells)
        if (text[i] == '@' && i + 1 < text.size()) ++i;
    Text(256 - 8 * cells, 268, text.c_str(), HIGHLIGHT, 1);
    // And the retry key, when one is bound.
    for (int key : CurrentControls().keys[ACTION_RETRY]) {
        if (!BindableKey(key)) continue;
        const std::string retry = KeyHintText(std::string(KeyScreenName(key)) + ":RETRY", input);
        int retryCells = 0;
        for (size_t i = 0; i < retry.size(); ++i, ++retryCells)
            if (retry[i] == '@' && i + 1 < retry.size()) ++i;
        Text(256 - 8 * retryCells, 288, retry.c_str(), HIGHLIGHT, 1);
        break;
    }
}
