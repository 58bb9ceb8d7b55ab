/*
 * Holds the bindings in force, converts them to and from one line of settings text, and tests pad
 * states against them. Four parallel tables indexed by action or key supply bits, names and words,
 * and the key table also decides which keys may be bound. Text passes through small piece-by-piece
 * parsers that reject out-of-range values, so a parsed Controls holds only usable bindings. The
 * shared value is only copied in or out under a mutex; the input layer takes its copy when it
 * installs a layout, and the other functions work on what they are passed.
 */
#include "input/Controls.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/Messages.h"
#include "input/Joystick.h"
#include "input/KeyBindings.h"

namespace {

// Indexed by GameAction, so the order must follow the enum. A 0 adds nothing when PadBits ORs it
// in, and the input layer's layout installation skips a key whose bit is 0.
const InputBits actionBits[ACTION_COUNT] = {INPUT_LEFT,    INPUT_RIGHT,   INPUT_UP, INPUT_DOWN,
                                            INPUT_BUTTON1, INPUT_BUTTON2, 0,        0};
// The actions' names in the controls dialog, which translates them.
const char* const actionLabels[ACTION_COUNT] = {
    KAVRO_TEXT("ControlsDialog", "Steer left"), KAVRO_TEXT("ControlsDialog", "Steer right"),
    KAVRO_TEXT("ControlsDialog", "Throttle"),   KAVRO_TEXT("ControlsDialog", "Brake"),
    KAVRO_TEXT("ControlsDialog", "Button 1"),   KAVRO_TEXT("ControlsDialog", "Button 2"),
    KAVRO_TEXT("ControlsDialog", "Retry"),      KAVRO_TEXT("ControlsDialog", "Pause")};
// Field names of the stored text.
const char* const actionWords[ACTION_COUNT] = {"left",    "right",   "throttle", "brake",
                                               "button1", "button2", "retry",    "pause"};

struct KeyNames {
    int key;
    const char* screen;
    const char* label;
};
// Also the list of bindable keys besides letters and digits: adding a row makes that key
// acceptable to BindableKey, and so to the stored text.
const KeyNames namedKeys[] = {
    {KEY_LEFT, "@L", "Left arrow"},     {KEY_RIGHT, "@R", "Right arrow"},
    {KEY_UP, "@U", "Up arrow"},         {KEY_DOWN, "@D", "Down arrow"},
    {KEY_KP_0, "NUM0", "Num 0"},        {KEY_KP_DECIMAL, "NUM.", "Num ."},
    {KEY_TAB, "TAB", "Tab"},            {KEY_SHIFT, "SHIFT", "Shift"},
    {KEY_CONTROL, "CTRL", "Ctrl"},      {KEY_ALT, "ALT", "Alt"},
    {KEY_HOME, "HOME", "Home"},         {KEY_END, "END", "End"},
    {KEY_PAGE_UP, "PGUP", "Page Up"},   {KEY_PAGE_DOWN, "PGDN", "Page Down"},
    {KEY_KP_1, "NUM1", "Num 1"},        {KEY_KP_1 + 1, "NUM2", "Num 2"},
    {KEY_KP_1 + 2, "NUM3", "Num 3"},    {KEY_KP_1 + 3, "NUM4", "Num 4"},
    {KEY_KP_1 + 4, "NUM5", "Num 5"},    {KEY_KP_1 + 5, "NUM6", "Num 6"},
    {KEY_KP_1 + 6, "NUM7", "Num 7"},    {KEY_KP_1 + 7, "NUM8", "Num 8"},
    {KEY_KP_1 + 8, "NUM9", "Num 9"},    {KEY_KP_PLUS, "NUMPLUS", "Num +"},
    {KEY_KP_MINUS, "NUM-", "Num -"},    {KEY_KP_MULTIPLY, "NUMSTAR", "Num *"},
    {KEY_KP_DIVIDE, "NUM/", "Num /"},   {' ', "SPACE", "Space"},
    {'.', ".", "Period"},               {',', "COMMA", "Comma"},
    {'/', "/", "Slash"},                {';', "SEMICOLON", "Semicolon"},
    {'-', "-", "Minus"},                {'=', "EQUALS", "Equals"},
};

const KeyNames* FindNamed(int key) {
    for (const KeyNames& k : namedKeys)
        if (k.key == key) return &k;
    return nullptr;
}

// The one-character names of letters and digits.
struct CharNames {
    // Two chars per code: the character and a terminating zero left by the initialiser, so
    // names['Z'] reads as "Z".
    char names[128][2] = {};
};
const char* CharName(int key) {
    // Built once and never freed, so the pointers handed out stay valid for callers to keep.
    static const CharNames table = [] {
        CharNames t;
        for (int i = 1; i < 128; ++i) t.names[i][0] = static_cast<char>(i);
        return t;
    }();
    return key > 0 && key < 128 ? table.names[key] : "";
}

bool LetterOrDigit(int key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

// Guards current, which the window and game threads may both reach.
std::mutex currentLock;
Controls current = PresetControls(0);

// Parsing: whole numbers only, inside their range.
bool ParseInt(std::string_view text, int lo, int hi, int& out) {
    if (text.empty()) return false;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses trailing characters: "12x" stops at the x and fails. On failure out
    // keeps its old value, which callers rely on for their defaults.
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParsePad(std::string_view text, PadControl& out) {
    // A lone "-" is a valid, empty binding and must be tested before the length check, which would
    // refuse it.
    if (text == "-") {
        out = PadControl{};
        return true;
    }
    if (text.size() < 2) return false;
    if (text[0] == 'b') {
        int n;
        if (!ParseInt(text.substr(1), 0, PAD_INPUT_BUTTONS - 1, n)) return false;
        out = PadControl{PAD_BUTTON, n};
        return true;
    }
    if (text[0] == 'a' && text.size() >= 3) {
        char sign = text.back();
        if (sign != '-' && sign != '+') return false;
        int n;
        // The digits lie between the letter and the sign: "a1-" has length 3, so one character,
        // "1", is parsed. With 8 axes, "a7+" is accepted and "a8+" is not.
        if (!ParseInt(text.substr(1, text.size() - 2), 0, PAD_INPUT_AXES - 1, n)) return false;
        out = PadControl{sign == '-' ? PAD_AXIS_MINUS : PAD_AXIS_PLUS, n};
        return true;
    }
    return false;
}

std::string FormatPad(const PadControl& c) {
    // Large enough for any int: a letter, up to 11 characters, a sign and the terminator make 14.
    char buffer[16];
    switch (c.kind) {
    case PAD_BUTTON: std::snprintf(buffer, sizeof buffer, "b%d", c.index); break;
    case PAD_AXIS_MINUS: std::snprintf(buffer, sizeof buffer, "a%d-", c.index); break;
    case PAD_AXIS_PLUS: std::snprintf(buffer, sizeof buffer, "a%d+", c.index); break;
    default: return "-";
    }
    return buffer;
}

// The next piece of text up to sep (or its end); text moves past it.
std::string_view Take(std::string_view& text, char sep) {
    size_t at = text.find(sep);
    std::string_view piece = text.substr(0, at);
    // Without a separator the whole text is taken and text becomes empty. Later calls then give
    // empty pieces, which the parsers refuse, so a short field just leaves its remaining slots
    // unset.
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    return piece;
}

bool Active(const PadControl& c, const PadInput& pad) {
    switch (c.kind) {
    // The index is checked against both the device's count and the array size, since a binding may
    // come from a pad with more buttons than this one.
    case PAD_BUTTON: return c.index >= 0 && c.index < pad.buttonCount && c.index < PAD_INPUT_BUTTONS && pad.buttons[c.index];
    case PAD_AXIS_MINUS:
    case PAD_AXIS_PLUS: {
        if (c.index < 0 || c.index >= pad.axisCount || c.index >= PAD_INPUT_AXES) return false;
        // The scaled value is 0 inside the dead zone, so neither direction is active there.
        int v = ScaleJoystickAxis(pad.axes[c.index]);
        return c.kind == PAD_AXIS_MINUS ? v < 0 : v > 0;
    }
    default: return false;
    }
}

}  // namespace

InputBits ActionBit(int action) { return action >= 0 && action < ACTION_COUNT ? actionBits[action] : 0; }

const char* ActionLabel(int action) { return action >= 0 && action < ACTION_COUNT ? actionLabels[action] : ""; }

Controls PresetControls(int n) {
    const int* keys = KeyLayout(n);
    if (!keys) keys = KeyLayout(0);
    Controls c;
    // Copies by position, so a layout's keys must be in the order of the first GameAction values.
    // The second key slot stays empty.
    for (int a = 0; a < BOUND_KEY_COUNT; ++a) c.keys[a][0] = keys[a];
    c.keys[ACTION_RETRY][0] = ' ';
    c.keys[ACTION_PAUSE][0] = 'P';
    // The joystick's mapping: the stick, the d-pad of a known pad, buttons 1 and 2.
    c.pad[ACTION_LEFT][0] = {PAD_AXIS_MINUS, PAD_AXIS_LEFTX};
    c.pad[ACTION_LEFT][1] = {PAD_BUTTON, PAD_BUTTON_DPAD_LEFT};
    c.pad[ACTION_RIGHT][0] = {PAD_AXIS_PLUS, PAD_AXIS_LEFTX};
    c.pad[ACTION_RIGHT][1] = {PAD_BUTTON, PAD_BUTTON_DPAD_RIGHT};
    c.pad[ACTION_THROTTLE][0] = {PAD_AXIS_MINUS, PAD_AXIS_LEFTY};
    c.pad[ACTION_THROTTLE][1] = {PAD_BUTTON, PAD_BUTTON_DPAD_UP};
    c.pad[ACTION_BRAKE][0] = {PAD_AXIS_PLUS, PAD_AXIS_LEFTY};
    c.pad[ACTION_BRAKE][1] = {PAD_BUTTON, PAD_BUTTON_DPAD_DOWN};
    c.pad[ACTION_BUTTON1][0] = {PAD_BUTTON, PAD_BUTTON_A};
    c.pad[ACTION_BUTTON2][0] = {PAD_BUTTON, PAD_BUTTON_B};
    return c;
}

std::string FormatControls(const Controls& controls) {
    std::string text = controls.on ? "on=1" : "on=0";
    for (int a = 0; a < ACTION_COUNT; ++a) {
        text += ' ';
        text += actionWords[a];
        text += '=';
        for (int s = 0; s < CONTROL_SLOTS; ++s) {
            // An unbindable key is written as 0 rather than left out, because slots are read back
            // by position. A full field looks like "left=90,0,b3,-".
            int key = BindableKey(controls.keys[a][s]) ? controls.keys[a][s] : KEY_NONE;
            text += std::to_string(key);
            text += ',';
        }
        for (int s = 0; s < CONTROL_SLOTS; ++s) {
            text += FormatPad(controls.pad[a][s]);
            if (s + 1 < CONTROL_SLOTS) text += ',';
        }
    }
    return text;
}

bool ParseControls(std::string_view text, Controls& out) {
    // Set first, so the early return already leaves usable controls in out.
    out = PresetControls(0);
    if (text.substr(0, 3) != "on=") return false;
    // Starts empty, not from the preset: an action missing from the text ends up unbound.
    Controls c;
    while (!text.empty()) {
        std::string_view field = Take(text, ' ');
        std::string_view name = Take(field, '=');
        if (name == "on") {
            c.on = field == "1";
            continue;
        }
        int action = -1;
        for (int a = 0; a < ACTION_COUNT; ++a)
            if (name == actionWords[a]) action = a;
        if (action < 0) continue;
        for (int s = 0; s < CONTROL_SLOTS; ++s) {
            int key = KEY_NONE;
            // Take consumes the piece even when it is refused, so "x,90" still puts 90 in the
            // second slot. The 0xFFFF limit matches the input layer, which packs a key into the
            // low 16 bits of a binding.
            if (ParseInt(Take(field, ','), 0, 0xFFFF, key) && BindableKey(key)) c.keys[action][s] = key;
        }
        for (int s = 0; s < CONTROL_SLOTS; ++s) {
            PadControl pad;
            if (ParsePad(Take(field, ','), pad)) c.pad[action][s] = pad;
        }
    }
    out = c;
    return true;
}

bool BindableKey(int key) { return LetterOrDigit(key) || FindNamed(key) != nullptr; }

const char* KeyScreenName(int key) {
    if (LetterOrDigit(key)) return CharName(key);
    const KeyNames* k = FindNamed(key);
    return k ? k->screen : "";
}

const char* KeyLabel(int key) {
    if (LetterOrDigit(key)) return CharName(key);
    const KeyNames* k = FindNamed(key);
    return k ? k->label : "";
}

InputBits PadBits(const Controls& controls, const PadInput& pad) {
    InputBits bits = 0;
    for (int a = 0; a < ACTION_COUNT; ++a)
        for (int s = 0; s < CONTROL_SLOTS; ++s)
            if (Active(controls.pad[a][s], pad)) bits |= actionBits[a];
    return bits;
}

bool PadActionActive(const Controls& controls, int action, const PadInput& pad) {
    if (action < 0 || action >= ACTION_COUNT) return false;
    // Tests the bindings themselves instead of PadBits, because retry and pause have no bit to
    // look for.
    for (const PadControl& c : controls.pad[action])
        if (Active(c, pad)) return true;
    return false;
}

bool FirstActivePadControl(const PadInput& pad, const PadInput& rest, PadControl& out) {
    for (int b = 0; b < pad.buttonCount && b < PAD_INPUT_BUTTONS; ++b) {
        // A button already down in rest is ignored; one beyond rest's count is taken as having
        // been up. Buttons are tried before axes, lowest number first.
        if (pad.buttons[b] && !(b < rest.buttonCount && rest.buttons[b])) {
            out = PadControl{PAD_BUTTON, b};
            return true;
        }
    }
    for (int i = 0; i < pad.axisCount && i < PAD_INPUT_AXES; ++i) {
        int v = ScaleJoystickAxis(pad.axes[i]);
        // An axis that rest does not have is taken as centred. For a trigger resting at the
        // negative end, r < 0: staying there gives nothing, the middle gives v = 0 and nothing,
        // and only v > 0 reports the plus direction.
        int r = i < rest.axisCount ? ScaleJoystickAxis(rest.axes[i]) : 0;
        // A trigger rests at one end: only a move away from its rest counts.
        if (v < 0 && r >= 0) {
            out = PadControl{PAD_AXIS_MINUS, i};
            return true;
        }
        if (v > 0 && r <= 0) {
            out = PadControl{PAD_AXIS_PLUS, i};
            return true;
        }
    }
    return false;
}

Controls CurrentControls() {
    std::lock_guard<std::mutex> guard(currentLock);
    return current;
}

void SetCurrentControls(const Controls& controls) {
    std::lock_guard<std::mutex> guard(currentLock);
    // Installed key bindings do not change with this; they follow when the input layer installs a
    // layout again, as RefreshControls does.
    current = controls;
}

int RaceKeyLayout(int keyConfig) { return CurrentControls().on ? KEY_LAYOUT_OWN : keyConfig; }
