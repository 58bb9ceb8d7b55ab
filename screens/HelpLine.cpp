/*
 * Draws one help line, filling in key names before fitting x, because the finished line decides
 * how far it must move.
 */
#include "screens/HelpLine.h"

#include <string>

#include "base/Settings.h"
#include "gfx/Graphics.h"
#include "input/KeyHints.h"

void DrawHelpLine(Graphics& g, const Input& input, int x, int y, const char* text) {
    if (!HintsOn.load()) {
        g.DrawText(x, y, text, 2, 1, 16);
        return;
    }
    const std::string line = KeyHintText(text, input);
    g.DrawText(FitHintX(x, line), y, line.c_str(), 2, 1, 16);
}
