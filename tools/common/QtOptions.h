// The arguments a Qt program has left for itself, read before the
// application object exists: Qt's own options (and their values) set aside
// as QApplication would take them. So a bad argument is answered with the
// usage even where no display can be opened.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace tool {

// Qt's options that take the next argument as their value (also written
// "-name=value"); a leading "--" reads as "-".
inline bool QtOptionWithValue(const char* name) {
    static const char* const names[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowicon", "qwindowtitle", "session", "display", "geometry", "title", "name",
        "style", "stylesheet", "visual", "ncols", "cmap", "fn", "font", "bg", "background",
        "fg", "foreground", "btn", "button", "im", "inputstyle", "qmljsdebugger", "qdevicepixelratio",
    };
    for (const char* n : names)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

// Qt's options that stand alone.
inline bool QtOptionAlone(const char* name) {
    static const char* const names[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};
    for (const char* n : names)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

// The arguments after argv[0] that are not Qt's own, in their order.
inline std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-' || a[1] == '\0') {
            rest.push_back(a);
            continue;
        }
        std::string name = a + (a[1] == '-' ? 2 : 1);
        const size_t eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue) name.resize(eq);
        if (QtOptionWithValue(name.c_str())) {
            if (!inlineValue && i + 1 < argc) ++i;  // its value
            continue;
        }
        if (!inlineValue && QtOptionAlone(name.c_str())) continue;
        rest.push_back(a);
    }
    return rest;
}

}  // namespace tool
