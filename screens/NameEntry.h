// The name entry for a new ranking entry: five characters chosen from a
// 38-character alphabet with the stick, or typed.
#pragma once

#include <cstdint>

constexpr int NAME_LENGTH = 5;
extern const char NAME_ALPHABET[];  // " -0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"

// The name kept for the whole run of the program, and whether no real name
// has been entered yet.
extern char nameBuffer[NAME_LENGTH + 1];
extern int nameFresh;

// The cursor and alphabet position of one entry, and what one frame's input
// does to them and to nameBuffer. Returns true when the entry is finished.
struct NameEntryState {
    int k = 0;  // cursor position 0..4
    int a = 0;  // alphabet index
};
int AlphabetIndex(char c);
NameEntryState StartNameEntry();
bool ApplyNameInput(NameEntryState& s, uint8_t typed, uint8_t input);
// The input one frame of the entry acts on. Without a joystick GetInput
// never reports Backspace, so the entry takes it from the window's key state
// (KeyboardBits) as well: once per press, and only when no other input is
// held. backspaceHeld carries the key's state from frame to frame.
uint8_t NameEntryInput(uint8_t polled, uint8_t keyboardBits, bool& backspaceHeld);
// After an entry: a name with a non-space character clears nameFresh.
void FinishNameEntry();

// Runs the entry for ranking kind's place on course c, drawing the table.
void EnterName(int course, int kind, int place, uint32_t time, int medal);
