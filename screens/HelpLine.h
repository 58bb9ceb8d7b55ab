// The help lines of the screens that wait for a key: with "Hints" on they
// name the keys bound now (KeyHintText), moved left when they would run off
// the screen; with it off they are drawn exactly as given.
#pragma once

class Graphics;
class Input;

// text at (x, y), colour 2, keyed, height 16, in the keys bound in input.
void DrawHelpLine(Graphics& g, const Input& input, int x, int y, const char* text);
