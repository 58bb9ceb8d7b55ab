/*
 * Draws the shared menu picture into the back buffer in one pass and leaves it unpresented, so the
 * caller must present it.
 */
#include "screens/MenuFrame.h"

#include "gfx/Graphics.h"

void DrawMenuScreen(Graphics& g, const char* heading, int headingX, MenuList& menu) {
    g.ClearBackBuffer();
    g.SelectBitmap(0);
    g.BlitRect(192, 80, 0, 288, 256, 48, 1);
    g.DrawText(176, 144, "KAVRIDE RACING GAME", 7, 1, 16);
    g.DrawText(headingX, 228, heading, 2, 1, 16);
    g.DrawText(232, 440, "F12 TO QUIT", 7, 1, 16);
    g.DrawMenuList(menu);
}
