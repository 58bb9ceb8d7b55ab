// The look the main menu and SETTING share: logo, title line, heading, the
// quit hint and the menu itself, drawn into the back buffer.
#pragma once

class Graphics;
struct MenuList;

void DrawMenuScreen(Graphics& g, const char* heading, int headingX, MenuList& menu);
