// The ending: the congratulation scene timed to the ending song, then the
// staff roll over the scrolling background. Escape skips it at any moment.
#pragma once

#include <string>
#include <vector>

struct EndingTiming {
    int delayMs;  // before the scene
    int t1Ms;     // end of the congratulation scene
    int pMs;      // song position that starts the roll
    int t2Ms;     // fixed wait when no song position can be had
};
// The timing of a music type (0 GM, 1 GS, 2 XG, 3 NONE).
EndingTiming EndingTimingFor(int musicType);

// One line of the staff roll as a frame lays it out.
struct RollItem {
    enum Kind { Heading, Plain, Medal } kind;
    int y;
    std::string text;
};
struct RollLayout {
    std::vector<RollItem> items;  // only what is drawn (y > 0, or the medal's visible part)
    bool fadeMark = false;        // "!" was read this frame
    bool end = false;             // "*" was read this frame
};
// The roll with its first line at rollY: lines 28 pixels apart, read until
// a line would start at y >= 464 or "*" is read.
RollLayout LayOutRoll(int rollY);

void ShowEnding();
