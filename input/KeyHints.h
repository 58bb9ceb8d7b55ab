// Help lines in the keys of the current binding. The game's help texts name
// the controls by their icons: "@A" and "@B" the two buttons, "@U", "@D",
// "@L", "@R" the four directions. With the player's "Hints" on, each icon
// becomes the name of the key bound to it, so "@A@BQUIT" reads "Z/X:QUIT"
// under NORMAL and an arrow key stays its arrow icon.
#pragma once

#include <string>
#include <string_view>

#include "input/KeyBindings.h"

class Input;

// text with each control icon replaced by the name (KeyScreenName) of
// boundKeys[LEFT, RIGHT, UP, DOWN, BUTTON1, BUTTON2]. A name that is not an
// icon is followed by "/" when another control follows, else by ":" when
// text follows ("@ARANKING" -> "Z:RANKING"). An unbound control keeps its
// icon. Other text is copied as it stands.
std::string KeyHintText(std::string_view text, const int boundKeys[BOUND_KEY_COUNT]);
// The same with the keys bound in input now.
std::string KeyHintText(std::string_view text, const Input& input);

// The x at which a text of 16-pixel cells starts so that it ends inside a
// 640-pixel line: x itself when it fits, else as far left as it must
// (never below 0).
int FitHintX(int x, std::string_view text);
