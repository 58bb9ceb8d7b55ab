/*
 * Plays the ending as one blocking sequence: a timed congratulation scene, a wait for the song,
 * then a scrolling roll. ShowEnding takes its times from EndingTimingFor, and WaitForSong holds
 * the roll back until the music has reached its place. LayOutRoll keeps nothing between frames: it
 * walks the script again from the first record for a start height that falls with time, and
 * ShowEnding draws what it returns. The palette is saved before the first fade, so both the normal
 * end and Skip restore it before returning.
 */
#include "screens/Ending.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "race/ScreenFades.h"

namespace {

constexpr int RECORD_SIZE = 30;
constexpr int LINE_HEIGHT = 28;
constexpr int ROLL_BOTTOM = 464;

// The roll script, one record a string: the first character is the code.
// "=" and "%" an empty line, "#" a heading, " " a plain line, "$" the medal,
// "!" an empty line that marks the fade-out, "*" the end.
const char* const rollScript[] = {
    "$", "%", "=", "=", "=", "=", "=",
    "#ALL ROUNDS WAS CLEARED", " KAVRIDE MASTER IS HERE",
    "=", "=", "=", "=", "=", "=", "=", "=", "=", "=",
    "#KAVRO STAFF",
    "=", "=", "=", "=", "=",
    "#PROGRAM", "=", " RACE AND DRIFT CREW", " SEKVO LIBRARY CREW", "=", "=",
    "#MUSIC COMPOSE", "=", " SCORE WRITING CREW", " GM ARRANGEMENT", " GS ARRANGEMENT", " XG ARRANGEMENT", "=", "=",
    "#SOUND EFFECT", "=", " ENGINE SYNTH", " BEEP SYNTH", " CRASH SYNTH", " CROWD SYNTH", "=", "=",
    "#GRAPHICS DESIGN", "=", " PIXEL WORKSHOP", "=", "=",
    "#COURSE DESIGN", "=", " TRACK WORKSHOP", "=", "=",
    "#SPECIAL THANKS", "=", " QT PROJECT", " SDL PROJECT", " FLUIDSYNTH TEAM", " ALSA PROJECT", " DEBIAN",
    " EVERY TESTER", "=",
    " AND ALL KAVRO PLAYERS...", "=", "=", "  ",
    "=", "=", "=", "=", "=", "=", "=", "=", "=", "=",
    "=", "=", "=", "=", "=", "=", "=", "=", "=", "=",
    "!", "=", "=", "=", "=", "=", "=", "*",
};
constexpr int ROLL_RECORDS = sizeof rollScript / sizeof rollScript[0];

int CentredX(const std::string& text) { return (640 - 16 * int(text.size())) / 2; }

// Escape: the music fades, the screen clears, the palette comes back.
void Skip(bool inRoll) {
    GameWindow& w = TheGameWindow();
    Graphics& g = w.graphics;
    w.sound.FadeOutBgm(800);
    g.ClearScreen();
    w.WaitMs(300);
    w.flags.EscapeRequested = false;
    if (inRoll) FadePalette(100);
    RestorePalette();
    // The roll in a window moves the wipe phase and sets the work surface key; both go back to 0
    // before another screen draws.
    if (inRoll) {
        SetWipePhase(0);
        if (w.flags.Windowed) g.SetWorkSurfaceKey(0);
    }
}

// Waits until the song has passed position p, or t2 ms when there is no
// song position; a song that stops advancing ends the wait too. False on Escape.
bool WaitForSong(int p, int t2) {
    GameWindow& w = TheGameWindow();
    uint32_t start = GetTickCount();
    int last = w.sound.GetBgmTime();
    uint32_t lastChange = start;
    for (;;) {
        w.flags.CheckEnd();
        if (w.flags.EscapeRequested.load()) return false;
        int now = w.sound.GetBgmTime();
        uint32_t tick = GetTickCount();
        if (now < 0) {
            // t2 counts from this call, not from the start of the song; the unsigned difference
            // stays right when the tick counter wraps.
            if (tick - start >= uint32_t(t2)) return true;
        } else {
            if (now > p) return true;
            if (now != last) {
                last = now;
                lastChange = tick;
            } else if (tick - lastChange > 1000) {
                return true;  // the song has stopped (the window lost the focus)
            }
        }
        TickSource& src = CurrentTickSource();
        src.WaitUntil(tick + 1);
    }
}

}  // namespace

EndingTiming EndingTimingFor(int musicType) {
    // Values follow the field order. For GM the scene ends 12600 ms after its start tick, then the
    // roll waits until the song has passed 14330, or 1400 ms more without a position. XG and NONE
    // share the default.
    switch (musicType) {
    case MUSIC_GM: return {0, 12600, 14330, 1400};
    case MUSIC_GS: return {1500, 11000, 13700, 150};
    default: return {0, 16000, 17200, 1000};
    }
}

RollLayout LayOutRoll(int rollY) {
    RollLayout layout;
    int y = rollY;
    for (int r = 0; r < ROLL_RECORDS && y < ROLL_BOTTOM; ++r) {
        char record[RECORD_SIZE] = {};
        // At most 29 characters are copied into the zeroed buffer, so the last byte stays 0 and
        // the text after the code is a terminated string.
        std::strncpy(record, rollScript[r], RECORD_SIZE - 1);
        for (int i = 0; i < RECORD_SIZE && y < ROLL_BOTTOM; ++i) {
            char code = record[i];
            if (code == 0) break;  // end of the record: no line
            if (code == '=' || code == '%') {
                y += LINE_HEIGHT;
            } else if (code == '#' || code == ' ') {
                if (y > 0) {
                    layout.items.push_back({code == '#' ? RollItem::Heading : RollItem::Plain, y, record + i + 1});
                }
                y += LINE_HEIGHT;
                break;
            } else if (code == '$') {
                // The medal is 128 high but advances one line only; the six empty lines after it
                // put the first heading 7 * 28 = 196 below its top.
                if (y + 128 > 0) layout.items.push_back({RollItem::Medal, y, ""});
                y += LINE_HEIGHT;
            } else if (code == '!') {
                layout.fadeMark = true;
                y += LINE_HEIGHT;
            } else if (code == '*') {
                layout.end = true;
                return layout;
            }
        }
    }
    return layout;
}

void ShowEnding() {
    GameWindow& w = TheGameWindow();
    Graphics& g = w.graphics;
    const EndingTiming timing = EndingTimingFor(MusicType());

    // Opening.
    g.ClearScreen();
    w.sound.PlayBgm(8);
    SavePalette();
    w.WaitMs(timing.delayMs);
    FadePalette(100);
    const uint32_t tA = GetTickCount();
    const uint32_t tB = GetTickCount();
    w.flags.WaitUntilTick(tB + 1400);

    // Congratulation scene.
    static const char congratulations[] = "CONGRATULATIONS";
    for (;;) {
        uint32_t now = GetTickCount();
        int sinceB = int(now - tB);
        if (sinceB >= timing.t1Ms) break;
        g.ClearBackBuffer();
        g.SelectBitmap(3);
        g.BlitRect(256, 176, 0, 0, 128, 128, 0);
        g.SelectBitmap(0);
        // The gap between letters shrinks by one pixel every 15 ms. The wait above puts the first
        // frame at 1400 ms or later, where the gap is at most 128 - 93 = 35, and it reaches 0 at
        // 1920 ms.
        int spread = 128 - int(now - tA) / 15;
        // Below 0 the value only serves as a delay: from 2145 ms on it is under -14 and the second
        // line appears, while the gap used for the letters is held at 0.
        if (spread < 0) {
            // Kept: the line's words and its trailing space are the screen's own.
            if (spread < -14) g.DrawText(136, 260, "ALL ROUNDS WAS CLEARED ", 7, 1, 16);
            spread = 0;
        }
        // Keeps the middle letter at x 312 for any gap: 200 - 7 * spread + 7 * (16 + spread).
        int x = (400 - 14 * spread) / 2;
        for (int i = 0; congratulations[i]; ++i, x += 16 + spread) {
            if (x > 0 && x < 624) {
                char letter[2] = {congratulations[i], 0};
                g.DrawText(x, 192, letter, 2, 1, 16);
            }
        }
        g.DrawTile32Keyed(0, 304, 200, (sinceB / 56) % 24, 0);
        if (sinceB > timing.t1Ms - 2000) FadePalette(std::max(0, 100 - (sinceB - timing.t1Ms + 2000) / 20));
        g.Present();
        if (w.flags.EscapeRequested.load()) {
            Skip(false);
            return;
        }
    }

    if (!WaitForSong(timing.pMs, timing.t2Ms)) {
        Skip(false);
        return;
    }

    // Staff roll.
    const uint32_t tC = GetTickCount();
    FadePalette(0);
    if (w.flags.Windowed) g.SetWorkSurfaceKey(1);
    int pos = 0;
    bool fading = false, fadingIn = true;
    uint32_t tF = 0;
    for (;;) {
        int b = pos % 480;
        if (w.flags.Windowed) SetWipePhase(b);
        g.SelectBitmap(2);
        // The 480-row background wraps in two pieces: at pos 500, b is 20, so rows 20-479 land at
        // the top and rows 0-19 fill the last 20 lines.
        g.BlitRect(0, 0, 0, b, 640, 480 - b, 1);
        if (b > 0) g.BlitRect(0, 480 - b, 0, 0, 640, b, 1);
        g.SelectBitmap(0);

        RollLayout layout = LayOutRoll(340 - pos);
        for (const RollItem& item : layout.items) {
            if (item.kind == RollItem::Medal) {
                // c is the number of rows above the screen: at y -28 the blit starts at source row
                // 28 and draws 100 rows at y 0.
                int c = item.y > 0 ? 0 : -item.y;
                g.SelectBitmap(3);
                g.BlitRect(256 + ScreenOffsetX, std::max(item.y, 0), 0, c, 127, 128 - c, 1);
                g.SelectBitmap(0);
            } else {
                g.DrawText(CentredX(item.text) + ScreenOffsetX, item.y, item.text.c_str(),
                           item.kind == RollItem::Heading ? 2 : 7, 1, 16);
            }
        }
        if (layout.fadeMark) {
            // The mark is found again in every later frame, so tF is taken once; otherwise the
            // fade would restart each time.
            if (!fading) {
                fading = true;
                tF = GetTickCount();
            }
            w.sound.FadeOutBgm(5000);
        }
        if (w.flags.EscapeRequested.load()) {
            Skip(true);
            return;
        }
        g.FillRect(Rect{0, 0, 639, 16}, 229);
        g.FillRect(Rect{0, 463, 639, 479}, 229);

        uint32_t now = GetTickCount();
        int level = 100;
        if (fading) {
            // Reaches 0 after 3200 ms. The end mark lies seven lines, 196 pixels or 4704 ms,
            // behind the fade mark, so the picture is dark before the roll ends.
            level = std::max(0, 100 - int(now - tF) / 32);
        } else if (fadingIn) {
            level = std::min(100, int(now - tC) / 32);
            if (level >= 100) fadingIn = false;
        }
        if (w.flags.Windowed) FadePalette(level);
        g.Present();
        if (!w.flags.Windowed) FadePalette(level);

        // The position comes from elapsed time, one pixel per 24 ms, so slow frames skip pixels
        // but do not slow the roll.
        pos = int(GetTickCount() - tC) / 24;
        w.flags.CheckEnd();
        if (layout.end) {
            g.ClearScreen();
            w.flags.WaitUntilTick(GetTickCount() + 1000);
            RestorePalette();
            SetWipePhase(0);
            g.SetWorkSurfaceKey(0);
            return;
        }
    }
}
