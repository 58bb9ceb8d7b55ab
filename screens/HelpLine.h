// The help lines of the screens that wait for a key: with "Hints" on they
// name the keys bound now (KeyHintText), moved left when they would run off
// the screen; with it off they are drawn exactly as given.
#pragma once

class GameWindow;

// text at (x, y), colour 2, keyed, height 16.
void DrawHelpLine(GameWindow& w, int x, int y, const char* text);
