/*
 * Edits a five-character name in place in a ranking row. EnterName reads a typed character and the
 * input bits each frame, NameEntryInput adds a fresh Backspace press, and ApplyNameInput changes
 * the shared nameBuffer and the entry state. The buffer outlives the entry, so the next one starts
 * from the last name.
 */
#include "screens/NameEntry.h"

#include <cstring>
#include <string>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "course/CourseModel.h"
#include "input/Input.h"
#include "screens/HelpLine.h"
#include "screens/RankingTable.h"

// The order is the one Up and Down step through; ALPHABET_SIZE must equal its length, 2 + 10 + 26
// = 38.
const char NAME_ALPHABET[] = " -0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int ALPHABET_SIZE = 38;
// The help line under the table ("Hints" only).
constexpr const char* NAME_ENTRY_HELP = "@U@DLETTER @L@RMOVE @BNEXT";

char nameBuffer[NAME_LENGTH + 1] = "     ";
int nameFresh = 1;

int AlphabetIndex(char c) {
    const char* p = std::strchr(NAME_ALPHABET, c);
    // strchr also finds the terminator, so a zero character is ruled out here; unknown characters
    // count as the blank, and 'A' gives 12.
    return (p && c) ? int(p - NAME_ALPHABET) : 0;
}

NameEntryState StartNameEntry() {
    NameEntryState s;
    s.a = AlphabetIndex(nameBuffer[0]);
    return s;
}

bool ApplyNameInput(NameEntryState& s, uint8_t typed, uint8_t input) {
    char* b = nameBuffer;
    // A typed character takes precedence over the input bits of the same frame; at the last
    // position the cursor stays put and the next character replaces this one.
    if (typed) {
        b[s.k] = char(typed);
        if (s.k < 4) ++s.k;
        s.a = AlphabetIndex(b[s.k]);
        return false;
    }
    switch (input) {
    case INPUT_DOWN:
        s.a = s.a == ALPHABET_SIZE - 1 ? 0 : s.a + 1;
        b[s.k] = NAME_ALPHABET[s.a];
        break;
    case INPUT_UP:
        s.a = s.a == 0 ? ALPHABET_SIZE - 1 : s.a - 1;
        b[s.k] = NAME_ALPHABET[s.a];
        break;
    case INPUT_BUTTON1:
    case INPUT_LEFT:
        s.k = s.k == 0 ? 4 : s.k - 1;
        s.a = AlphabetIndex(b[s.k]);
        break;
    case INPUT_RIGHT:
        s.k = s.k == 4 ? 0 : s.k + 1;
        s.a = AlphabetIndex(b[s.k]);
        break;
    case INPUT_BUTTON2:
        if (s.k == 4) return true;
        s.a = AlphabetIndex(b[s.k]);
        ++s.k;
        // A fresh name carries the chosen letter on into the blank positions.
        if (nameFresh == 1 && b[s.k] == ' ') b[s.k] = NAME_ALPHABET[s.a];
        break;
    case INPUT_ENTER:
        return true;
    case INPUT_BACKSPACE:
        // Removes the character before the cursor: "ABCDE" at position 2 becomes "ACDE " at
        // position 1.
        if (s.k > 0) {
            --s.k;
            for (int i = s.k; i < 4; ++i) b[i] = b[i + 1];
            b[4] = ' ';
            s.a = AlphabetIndex(b[s.k]);
        }
        break;
    default:
        break;
    }
    return false;
}

uint8_t NameEntryInput(uint8_t polled, uint8_t keyboardBits, bool& backspaceHeld) {
    const bool held = (keyboardBits & INPUT_BACKSPACE) != 0;
    // Only the change from up to down counts, so holding Backspace removes one character.
    const bool pressed = held && !backspaceHeld;
    backspaceHeld = held;
    if (polled == 0 && pressed) return INPUT_BACKSPACE;
    return polled;
}

void FinishNameEntry() {
    for (int i = 0; i < NAME_LENGTH; ++i) {
        // An all-blank name leaves nameFresh as it was.
        if (nameBuffer[i] != ' ') {
            nameFresh = 0;
            return;
        }
    }
}

void EnterName(int c, int kind, int place, uint32_t time, int medal) {
    GameWindow& w = *theGameWindow;
    Graphics& g = w.graphics;
    Course& course = CourseTable.courses[c];
    RankEntry& entry = (kind == RANK_KIND_LAP ? course.lapRanking : course.totalRanking)[place];
    NameEntryState s = StartNameEntry();
    bool finished = false;
    // A Backspace held when the entry starts was pressed for something else.
    bool backspaceHeld = (KeyboardBits.load() & INPUT_BACKSPACE) != 0;
    while (!finished) {
        uint8_t typed = w.input.GetTypedChar();
        InputBits input = NameEntryInput(w.input.GetInput(), KeyboardBits.load(), backspaceHeld);
        // Escape ends the entry but keeps what is in the buffer, which is still written to the
        // ranking row below.
        if (w.flags.EscapeRequested.load()) {
            w.flags.EscapeRequested = false;
            finished = true;
        } else {
            finished = ApplyNameInput(s, typed, input);
        }
        std::memcpy(entry.name, nameBuffer, NAME_LENGTH);
        entry.name[NAME_LENGTH] = '\0';

        DrawRankingTable(g, c, kind, TABLE_GROWN, medal);
        std::string row = FormatRankRow(nameBuffer, time);
        // Written over the table's row in colour 2; places are 20 pixels apart, so place 2 lies at
        // y 236.
        g.DrawText(192 + ScreenOffsetX, 196 + 20 * place, row.c_str(), 2, 1, 16);
        for (int j = 0; j < NAME_LENGTH; ++j) {
            Rect r{192 + 16 * j + ScreenOffsetX, 214 + 20 * place, 207 + 16 * j + ScreenOffsetX,
                   215 + 20 * place};
            g.FillRect(r, j == s.k ? 235 : 229);
        }
        if (HintsOn.load()) DrawHelpLine(g, w.input, 104 + ScreenOffsetX, 380, NAME_ENTRY_HELP);
        g.Present();
        if (input) w.input.WaitInputRelease();
        if (typed) w.input.WaitCharRelease();
    }
    FinishNameEntry();
}
