#include "screens/HelpLine.h"

#include <string>

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "input/KeyHints.h"

void DrawHelpLine(GameWindow& w, int x, int y, const char* text) {
    if (!HintsOn.load()) {
        w.DrawText(x, y, text, 2, 1, 16);
        return;
    }
    const std::string line = KeyHintText(text, w);
    w.DrawText(FitHintX(x, line), y, line.c_str(), 2, 1, 16);
}
