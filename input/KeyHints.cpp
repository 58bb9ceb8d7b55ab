#include "input/KeyHints.h"

#include "input/Controls.h"

namespace {

// The bound-key index of a control icon's letter, or -1.
int ControlOfIcon(char c) {
    switch (c) {
    case 'L': return 0;
    case 'R': return 1;
    case 'U': return 2;
    case 'D': return 3;
    case 'A': return 4;
    case 'B': return 5;
    default: return -1;
    }
}

// Cells a text takes on screen: an "@" code is one icon.
int Cells(std::string_view text) {
    int cells = 0;
    for (size_t i = 0; i < text.size(); ++i, ++cells)
        if (text[i] == '@' && i + 1 < text.size()) ++i;
    return cells;
}

}  // namespace

std::string KeyHintText(std::string_view text, const int boundKeys[BOUND_KEY_COUNT]) {
    std::string out;
    // What the last piece written was: plain text, a control shown as its
    // icon, or a control shown by a key name.
    enum { TEXT, ICON, NAME } last = TEXT;
    for (size_t i = 0; i < text.size(); ++i) {
        const int control = text[i] == '@' && i + 1 < text.size() ? ControlOfIcon(text[i + 1]) : -1;
        if (control < 0) {
            if (last == NAME && text[i] != ' ') out += ':';
            out += text[i];
            last = TEXT;
            continue;
        }
        const char* name = KeyScreenName(boundKeys[control]);
        const bool named = *name != '\0' && name[0] != '@';
        if (last == NAME || (last == ICON && named)) out += '/';
        if (*name != '\0')
            out += name;
        else
            out.append(text.substr(i, 2));  // unbound: its icon
        ++i;
        last = named ? NAME : ICON;
    }
    return out;
}

std::string KeyHintText(std::string_view text, const Input& input) {
    int keys[BOUND_KEY_COUNT];
    for (int i = 0; i < BOUND_KEY_COUNT; ++i) keys[i] = input.BoundKey(i);
    return KeyHintText(text, keys);
}

int FitHintX(int x, std::string_view text) {
    const int width = 16 * Cells(text);
    if (x + width <= 640) return x;
    return 640 - width > 0 ? 640 - width : 0;
}
