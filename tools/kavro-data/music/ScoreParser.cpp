// Reads the text scores: a line-based notation of parts, step patterns,
// sections with chord symbols and melody lines, and the song's form.
#include "Score.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Cuts at runs of whitespace of any length, so an empty or blank line gives an empty list, which
// ReadFile and ParseChords use to skip it.
std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Accepts an optional sign followed by digits and nothing else. v is written only on success, so a
// default held by the caller survives a bad text.
bool ToInt(const std::string& s, int& v)
{
    // Nine characters at most keep the value within 999999999, which fits an int, so atoi below
    // cannot overflow.
    if (s.empty() || s.size() > 9)
        return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size())
        return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k])))
            return false;
    v = std::atoi(s.c_str());
    return true;
}

// The whole text must be consumed for success. Unlike ToInt, this overwrites v even when it
// returns false, so callers must not go on using v after a failure.
bool ToNumber(const std::string& s, double& v)
{
    if (s.empty() || s.size() > 12)
        return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == 0;
}

struct DrumName {
    const char* name;
    int key;
};
// No key here may be 0: DrumKey returns 0 for "not a drum name", and a pattern row stored with 0
// counts as a bass or chord row.
const DrumName DRUM_NAMES[] = {
    {"kick", 36}, {"kick2", 35}, {"rim", 37}, {"snare", 38}, {"clap", 39}, {"snare2", 40},
    {"tom4", 41}, {"hatc", 42}, {"tom3", 45}, {"hatp", 44}, {"tom2", 48}, {"hato", 46},
    {"tom1", 50}, {"crash", 49}, {"ride", 51}, {"china", 52}, {"bell", 53}, {"tamb", 54},
    {"splash", 55}, {"cow", 56}, {"crash2", 57}, {"bongoh", 60}, {"bongol", 61},
    {"congam", 62}, {"congah", 63}, {"congal", 64}, {"timbh", 65}, {"timbl", 66},
    {"agogo", 67}, {"cabasa", 69}, {"shaker", 70}, {"whistle", 72}, {"clave", 75},
    {"wood", 76}, {"tric", 80}, {"tri", 81},
};

// An exact, case-sensitive lookup. ReadFile relies on the 0 for unknown names to tell a drum row
// from a plain row of cells.
int DrumKey(const std::string& name)
{
    for (const DrumName& d : DRUM_NAMES)
        if (name == d.name)
            return d.key;
    return 0;
}

// Takes either case and returns 0 (c) to 11 (b), or -1 for any other character. Chord symbols need
// a capital letter, so ParseChordSymbol tests the case itself.
int PitchClass(char c)
{
    static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c < 'a' || c > 'g')
        return -1;
    return pcs[c - 'a'];
}

// The text after the root of a chord symbol, and the semitones above the root that it stands for.
// 14 is the ninth, an octave above 2.
struct Quality {
    const char* suffix;
    std::vector<int> intervals;
};

// Built once, on the first call. ParseChordSymbol compares everything after the root with a suffix
// as a whole, so a new quality needs its own full entry. The empty suffix is the plain major
// triad.
const std::vector<Quality>& Qualities()
{
    // Longest suffixes first so that "m7b5" is not read as "m".
    static const std::vector<Quality> q = {
        {"maj9", {0, 4, 7, 11, 14}}, {"maj7", {0, 4, 7, 11}}, {"m7b5", {0, 3, 6, 10}},
        {"7sus4", {0, 5, 7, 10}}, {"dim7", {0, 3, 6, 9}}, {"add9", {0, 4, 7, 14}},
        {"madd9", {0, 3, 7, 14}}, {"sus4", {0, 5, 7}}, {"sus2", {0, 2, 7}},
        {"mM7", {0, 3, 7, 11}}, {"aug", {0, 4, 8}}, {"dim", {0, 3, 6}}, {"m9", {0, 3, 7, 10, 14}},
        {"m7", {0, 3, 7, 10}}, {"m6", {0, 3, 7, 9}}, {"M7", {0, 4, 7, 11}}, {"9", {0, 4, 7, 10, 14}},
        {"7", {0, 4, 7, 10}}, {"6", {0, 4, 7, 9}}, {"5", {0, 7}}, {"m", {0, 3, 7}}, {"", {0, 4, 7}},
    };
    return q;
}

}  // namespace

// The longest row decides, rounded up to whole bars: 17 cells at 16 steps give (17 + 15) / 16 = 2
// bars. A pattern with no rows still counts as one bar.
int Pattern::Bars() const
{
    size_t cells = 0;
    for (const auto& r : rows)
        cells = std::max(cells, r.second.size());
    if (stepsPerBar <= 0)
        return 1;
    return std::max<int>(1, static_cast<int>((cells + stepsPerBar - 1) / stepsPerBar));
}

// Splits the symbol into root, quality and optional bass. "Bb/D" gives root 10, the major
// intervals 0 4 7 and bass 2. The chord is reset first and filled as parsing goes on, so after a
// false return its contents are not to be used.
bool ParseChordSymbol(const std::string& text, Chord& chord)
{
    chord = Chord{};
    if (text == "N") {
        chord.none = true;
        return true;
    }
    std::string s = text;
    std::string slash;
    size_t sl = s.find('/');
    if (sl != std::string::npos) {
        slash = s.substr(sl + 1);
        s = s.substr(0, sl);
        // A slash must be followed by a bass note, so "C/" is refused instead of being read as
        // "C".
        if (slash.empty())
            return false;
    }
    if (s.empty())
        return false;
    int root = PitchClass(s[0]);
    if (root < 0 || !std::isupper(static_cast<unsigned char>(s[0])))
        return false;
    size_t i = 1;
    if (i < s.size() && (s[i] == '#' || s[i] == 'b')) {
        // Adding 11 lowers by a semitone modulo 12 without going negative: Cb is (0 + 11) % 12 =
        // 11.
        root = (root + (s[i] == '#' ? 1 : 11)) % 12;
        ++i;
    }
    const std::string suffix = s.substr(i);
    bool found = false;
    for (const Quality& q : Qualities()) {
        if (suffix == q.suffix) {
            chord.intervals = q.intervals;
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    chord.none = false;
    chord.root = root;
    // Without a slash the bass is the root. The block below replaces it when a bass note is given.
    chord.bass = root;
    if (!slash.empty()) {
        int b = PitchClass(slash[0]);
        if (b < 0 || !std::isupper(static_cast<unsigned char>(slash[0])))
            return false;
        // The bass may be a capital letter with at most one sharp or flat. Longer text such as
        // "D7" after the slash fails.
        if (slash.size() == 2 && (slash[1] == '#' || slash[1] == 'b'))
            b = (b + (slash[1] == '#' ? 1 : 11)) % 12;
        else if (slash.size() != 1)
            return false;
        chord.bass = b;
    }
    return true;
}

// Expands "[ ... ]n" repeats (nested allowed).
static bool ExpandRepeats(const std::string& in, std::string& out, std::string& error, int depth = 0)
{
    // Each nested bracket recurses once, so this limit bounds the recursion. The outermost text is
    // depth 0.
    if (depth > 8) {
        error = "repeats nested too deeply";
        return false;
    }
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        // A matched ']' is skipped together with its '[' further down, so one met here has no
        // partner.
        if (in[i] == ']') {
            error = "']' without '['";
            return false;
        }
        if (in[i] != '[') {
            out += in[i];
            continue;
        }
        // Finds the matching bracket by counting levels. On success j stands just after the
        // closing ']'.
        int level = 1;
        size_t j = i + 1;
        for (; j < in.size() && level > 0; ++j) {
            if (in[j] == '[')
                ++level;
            else if (in[j] == ']')
                --level;
        }
        if (level != 0) {
            error = "'[' without ']'";
            return false;
        }
        std::string inner;
        // The inner text lies between i + 1 and j - 2. For "[c d]3" i is 0 and j is 5, so three
        // characters, "c d", are taken and expanded in turn.
        if (!ExpandRepeats(in.substr(i + 1, j - i - 2), inner, error, depth + 1))
            return false;
        int count = 0;
        while (j < in.size() && std::isdigit(static_cast<unsigned char>(in[j])) && count < 100)
            count = count * 10 + (in[j++] - '0');
        // A repeat without a number, or with 0, is played twice.
        if (count == 0)
            count = 2;
        // The spaces keep the copies apart from each other and from the text around the brackets.
        // Without them a digit at the start of the inner text would become the length of the note
        // before the '['.
        for (int k = 0; k < count; ++k)
            out += " " + inner + " ";
        // The loop's own ++i then moves on to the first character after the count.
        i = j - 1;
    }
    return true;
}

// Expands the repeats, then walks the text once with cursor i. Octave, default length, velocity
// and gate hold until changed, and tick is the written position from 0. Notes are appended to the
// list without clearing it, so pass an empty one: a leading '&' would otherwise act on a note
// already there. On -1 the list may be partly filled and endTick is not set.
int ParseMelody(const std::string& textIn, int defaultVelocity, int defaultGate, int barTicks,
                std::vector<MelodyNote>& notes, int& endTick, std::string& error)
{
    std::string text;
    if (!ExpandRepeats(textIn, text, error))
        return -1;
    // A whole note is 1920 ticks, so the starting default length, an eighth, is 240.
    const int whole = 4 * SCORE_DIVISION;
    int octave = 5;
    int defLen = whole / 8;
    int velocity = defaultVelocity;
    int gate = defaultGate;
    int tick = 0;
    bool tieNext = false;
    size_t i = 0;
    // Reads at most five digits, so the value cannot overflow. Returns false, with v at 0, if
    // there is no digit at the cursor.
    auto readInt = [&](int& v) {
        size_t start = i;
        v = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 5)
            v = v * 10 + (text[i++] - '0');
        return i > start;
    };
    // Reads the optional length after a note or rest. The number divides the whole note: 4 gives
    // 480 ticks and 12, a triplet eighth, gives 160. A number that does not divide 1920 exactly,
    // such as 7, is an error, because rounding would make the part drift from the others.
    auto readLength = [&](int& len) -> bool {
        int n = 0;
        if (readInt(n)) {
            if (n <= 0 || whole % n != 0) {
                error = "bad note length " + std::to_string(n);
                return false;
            }
            len = whole / n;
        } else {
            len = defLen;
        }
        // Each dot adds half of what was added before: "4." is 480 + 240 = 720 and "4.." is 840.
        // With no number the dots extend the default length, even if that is already dotted.
        int add = len;
        while (i < text.size() && text[i] == '.') {
            add /= 2;
            len += add;
            ++i;
        }
        return true;
    };
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A bar line adds no time; it only checks that the notes so far fill whole bars. A pending
        // tie is kept, so notes can be tied across it.
        if (c == '|') {
            ++i;
            if (tick % barTicks != 0) {
                error = "bar line at tick " + std::to_string(tick) + " is not on a bar (" +
                        std::to_string(tick % barTicks) + " ticks off, bar " +
                        std::to_string(tick / barTicks + 1) + ")";
                return -1;
            }
            continue;
        }
        // The octave is not checked here. A shift too far shows up as "note out of range" at the
        // next note.
        if (c == '>') { ++octave; ++i; continue; }
        if (c == '<') { --octave; ++i; continue; }
        if (c == '&') { tieNext = true; ++i; continue; }
        // These four settings apply to the notes that follow. They leave a pending tie alone, so
        // "c& v90 c" still ties.
        if (lc == 'o' || lc == 'l' || lc == 'v' || lc == 'q') {
            ++i;
            int v = 0;
            if (!readInt(v)) {
                error = std::string("number expected after '") + c + "'";
                return -1;
            }
            if (lc == 'o') {
                if (v > 9) { error = "octave out of range"; return -1; }
                octave = v;
            } else if (lc == 'l') {
                if (v <= 0 || whole % v != 0) { error = "bad default length"; return -1; }
                defLen = whole / v;
                int add = defLen;
                while (i < text.size() && text[i] == '.') { add /= 2; defLen += add; ++i; }
            } else if (lc == 'v') {
                if (v < 1 || v > 127) { error = "velocity out of range"; return -1; }
                velocity = v;
            } else {
                if (v < 1 || v > 8) { error = "gate must be 1..8"; return -1; }
                gate = v;
            }
            continue;
        }
        // A rest moves the position on and drops a pending tie, so the next note starts afresh.
        if (lc == 'r') {
            ++i;
            int len = 0;
            if (!readLength(len))
                return -1;
            tick += len;
            tieNext = false;
            continue;
        }
        int pc = PitchClass(c);
        if (pc < 0) {
            error = std::string("unexpected '") + c + "' in melody";
            return -1;
        }
        ++i;
        // Accidentals add up and may take pc outside 0 to 11. The key is computed from octave and
        // pc together, so this crosses the octave correctly: at octave 5 "b+" is 60 + 12 = 72 and
        // "c-" is 59.
        while (i < text.size() && (text[i] == '+' || text[i] == '#' || text[i] == '-')) {
            pc += text[i] == '-' ? -1 : 1;
            ++i;
        }
        int len = 0;
        if (!readLength(len))
            return -1;
        const int key = octave * 12 + pc;  // o5 c = 60
        if (key < 0 || key > 127) {
            error = "note out of range";
            return -1;
        }
        // The same key after '&' lengthens the earlier note instead of striking again, and that
        // note keeps its first velocity. A different key makes a slur and starts a note of its
        // own.
        if (tieNext && !notes.empty() && notes.back().key == key &&
            notes.back().tick + notes.back().length <= tick) {
            notes.back().length = tick + len - notes.back().tick;
        } else {
            if (tieNext && !notes.empty())  // a slur: the previous note lasts until this one
                notes.back().length = tick - notes.back().tick;
            MelodyNote n;
            n.tick = tick;
            n.key = key;
            n.velocity = velocity;
            n.length = len;
            notes.push_back(n);
        }
        // The gate is applied now and undone when the next note ties on.
        MelodyNote& last = notes.back();
        // Measured from the start of the last note, so the gate works on the whole tied length.
        // With gate 7, "c4&c4" is written as 960 ticks and sounds for 840.
        const int written = tick + len - last.tick;
        // Short gates do not cut a note below 60 ticks, or below its written length if that is
        // shorter. With gate 1 an eighth of 240 would give 30 and is raised to 60; a note of 30
        // keeps 30.
        int sounding = gate >= 8 ? written : std::max(written * gate / 8, std::min(written, 60));
        // Looks past spaces for a '&'. A note followed by one keeps its full written length, even
        // if a rest comes next and no tie is made.
        if (i < text.size()) {
            size_t k = i;
            while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
                ++k;
            if (k < text.size() && text[k] == '&')
                sounding = written;
        }
        last.length = sounding;
        tick += len;
        tieNext = false;
    }
    // The written end, including trailing rests and the silence left by the gate, so it can lie
    // after the last sounding note.
    endTick = tick;
    return 0;
}

namespace {

// Reads one score and the files it includes into the caller's Score. Included files share this
// object, so their parts, patterns and sections can be used by the lines after the include. depth
// counts the files open at the moment.
struct Reader {
    Score& score;
    std::string& error;
    int depth = 0;

    bool Fail(const std::string& file, int line, const std::string& msg)
    {
        error = file + ":" + std::to_string(line) + ": " + msg;
        return false;
    }

    // Sets defaults by kind, then applies the options from left to right. The part joins the score
    // only after every check has passed.
    bool ParsePart(const std::vector<std::string>& w, const std::string& file, int line)
    {
        if (w.size() < 3)
            return Fail(file, line, "part NAME KIND options...");
        PartDef p;
        p.name = w[1];
        if (w[2] == "melody") p.kind = PartKind::Melody;
        else if (w[2] == "bass") { p.kind = PartKind::Bass; p.low = 28; p.gate = 6; }
        else if (w[2] == "chords") { p.kind = PartKind::Chords; p.low = 55; p.gate = 7; }
        else if (w[2] == "drums") { p.kind = PartKind::Drums; p.channel = 9; }
        else return Fail(file, line, "unknown part kind " + w[2]);
        // Channels are 0-based and 9 is the MIDI drum channel. Other parts take their position in
        // the part list, and one that would land on 9 gets 10. A ch= option overrides either
        // choice.
        p.channel = p.kind == PartKind::Drums ? 9 : static_cast<int>(score.parts.size());
        if (p.channel == 9 && p.kind != PartKind::Drums)
            p.channel = 10;
        for (size_t k = 3; k < w.size(); ++k) {
            size_t eq = w[k].find('=');
            if (eq == std::string::npos)
                return Fail(file, line, "option " + w[k] + " needs '='");
            std::string key = w[k].substr(0, eq), val = w[k].substr(eq + 1);
            if (key == "gm" || key == "gs" || key == "xg") {
                Voice v;
                size_t sl = val.find('/');
                if (val == "-")
                    v.used = false;
                else if (!ToInt(val.substr(0, sl), v.program) || v.program < 0 || v.program > 127)
                    return Fail(file, line, "bad program in " + w[k]);
                if (sl != std::string::npos &&
                    (!ToInt(val.substr(sl + 1), v.bank) || v.bank < 0 || v.bank > 127))
                    return Fail(file, line, "bad bank in " + w[k]);
                // A gm voice also sets the GS and XG voices, to the same program with bank 0. So
                // gs= and xg= must come after gm= on the line, or they are overwritten.
                if (key == "gm") {
                    p.gm = v;
                    p.gs = Voice{v.program, 0, v.used};
                    p.xg = Voice{v.program, 0, v.used};
                } else if (key == "gs") {
                    p.gs = v;
                } else {
                    p.xg = v;
                }
                continue;
            }
            int n = 0;
            if (!ToInt(val, n))
                return Fail(file, line, "bad number in " + w[k]);
            // Each option picks its field and narrows the default range of 0 to 127 where needed.
            // The value is stored only after the range check. Channels are written 1 to 16 and
            // stored as 0 to 15.
            int* field = nullptr;
            int lo = 0, hi = 127;
            if (key == "ch") { field = &p.channel; lo = 1; hi = 16; }
            else if (key == "vol") field = &p.volume;
            else if (key == "pan") field = &p.pan;
            else if (key == "rev") field = &p.reverb;
            else if (key == "cho") field = &p.chorus;
            else if (key == "vel") { field = &p.velocity; lo = 1; }
            else if (key == "low") field = &p.low;
            else if (key == "gate") { field = &p.gate; lo = 1; hi = 8; }
            else if (key == "tr") { field = &p.transpose; lo = -48; hi = 48; }
            else return Fail(file, line, "unknown option " + key);
            if (n < lo || n > hi)
                return Fail(file, line, "value out of range in " + w[k]);
            *field = key == "ch" ? n - 1 : n;
        }
        for (const PartDef& q : score.parts)
            if (q.name == p.name)
                return Fail(file, line, "part " + p.name + " defined twice");
        score.parts.push_back(p);
        return true;
    }

    // Cuts the line into bars at '|' and the bars into equal shares. Fewer bars than the section
    // has are repeated from the first: four bars of chords fill an eight-bar section twice.
    bool ParseChords(const std::string& text, SectionDef& sec, const std::string& file, int line)
    {
        std::vector<std::vector<std::string>> bars;
        std::string cur;
        // The added bar line closes the last bar, so the loop needs no extra step after it.
        std::string t = text + "|";
        for (char c : t) {
            if (c == '|') {
                std::vector<std::string> w = Split(cur);
                // Empty bars are dropped, so bar lines at the start or end of the line are
                // harmless. An empty bar in the middle does not count as a bar of rest; that is
                // written "N".
                if (!w.empty())
                    bars.push_back(w);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (bars.empty())
            return Fail(file, line, "no chords");
        if (static_cast<int>(bars.size()) > sec.bars)
            return Fail(file, line, "more bars of chords than the section has");
        // Checks the symbols before the first chord is added to the section.
        for (const std::vector<std::string>& w : bars)
            for (const std::string& sym : w) {
                Chord c;
                if (sym != "." && !ParseChordSymbol(sym, c))
                    return Fail(file, line, "unknown chord " + sym);
            }
        const int barTicks = score.BarTicks();
        Chord prev;
        prev.none = true;
        for (int b = 0; b < sec.bars; ++b) {
            const std::vector<std::string>& w = bars[b % bars.size()];
            // Each symbol gets an equal share of the bar. In a bar of 1920 ticks three chords get
            // 640 each, while seven would get 274 and leave 2 ticks over, which is refused.
            const int share = barTicks / static_cast<int>(w.size());
            if (share * static_cast<int>(w.size()) != barTicks || share % 4 != 0)
                return Fail(file, line, "a bar cannot be split into " + std::to_string(w.size()) + " chords");
            for (size_t k = 0; k < w.size(); ++k) {
                Chord c;
                // A dot holds the previous chord for one more share, also across a bar line. In
                // 4/4 "C . F ." gives C from 0 to 960 and F from 960 to 1920.
                if (w[k] == ".") {
                    if (sec.chords.empty())
                        return Fail(file, line, "'.' before the first chord");
                    sec.chords.back().lengthTicks += share;
                    continue;
                }
                if (!ParseChordSymbol(w[k], c))
                    return Fail(file, line, "unknown chord " + w[k]);
                c.startTick = b * barTicks + static_cast<int>(k) * share;
                c.lengthTicks = share;
                sec.chords.push_back(c);
            }
        }
        return true;
    }

    // Reads line by line. While pattern or section is set, lines belong to that block until "end";
    // otherwise the first word is a keyword. At most one of the two is set, since a keyword inside
    // a block is read as block content.
    bool ReadFile(const std::string& path)
    {
        // The first file counts as one, so includes can go three levels further. This also stops a
        // file that includes itself.
        if (++depth > 4)
            return Fail(path, 0, "includes nested too deeply");
        std::ifstream in(path);
        if (!in)
            return Fail(path, 0, "cannot open");
        // Keeps the trailing slash, or stays empty for a bare file name, so an included name can
        // simply be appended.
        std::string dir;
        size_t sl = path.rfind('/');
        if (sl != std::string::npos)
            dir = path.substr(0, sl + 1);
        std::string raw;
        int line = 0;
        Pattern* pattern = nullptr;
        SectionDef* section = nullptr;
        while (std::getline(in, raw)) {
            ++line;
            // "#" starts a comment at the start of a word; inside a word it
            // is a sharp (F#m, c#).
            for (size_t k = 0; k < raw.size(); ++k)
                if (raw[k] == '#' && (k == 0 || std::isspace(static_cast<unsigned char>(raw[k - 1])))) {
                    raw.resize(k);
                    break;
                }
            std::vector<std::string> w = Split(raw);
            if (w.empty())
                continue;
            if (w[0] == "end") {
                if (!pattern && !section)
                    return Fail(path, line, "'end' without a pattern or section");
                if (section) {
                    // A section without a chords line gets one "no chord" entry over its whole
                    // length, so every finished section has at least one chord.
                    if (section->chords.empty()) {
                        Chord none;
                        none.lengthTicks = section->bars * score.BarTicks();
                        section->chords.push_back(none);
                    }
                }
                pattern = nullptr;
                section = nullptr;
                continue;
            }
            if (pattern) {
                // A row that starts with a drum name gets that drum's key; any other line is cells
                // with key 0. The words are joined, so spaces only group: "kick x--- x---" is
                // eight cells.
                std::string cells;
                int key = 0;
                if (w.size() >= 2 && (key = DrumKey(w[0])) != 0) {
                    for (size_t k = 1; k < w.size(); ++k)
                        cells += w[k];
                } else if (DrumKey(w[0]) != 0) {
                    return Fail(path, line, "drum row without cells");
                } else {
                    for (const std::string& x : w)
                        cells += x;
                }
                if (cells.size() > 1024)
                    return Fail(path, line, "pattern row too long");
                // strchr also finds the terminating zero of its string, so a zero character has to
                // be refused separately.
                for (char c : cells)
                    if (!std::strchr("XxOoRrPp53579-.123456789", c) || c == 0)
                        return Fail(path, line, std::string("unknown cell '") + c + "'");
                pattern->rows.emplace_back(key, cells);
                continue;
            }
            if (section) {
                std::string rest;
                // Takes the text from the raw line, which has already been cut at a comment, not
                // from the split words.
                size_t pos = raw.find(w[0]);
                rest = raw.substr(pos + w[0].size());
                if (w[0] == "chords") {
                    if (!ParseChords(rest, *section, path, line))
                        return false;
                    continue;
                }
                // Only parts declared so far are known, so part lines, or the include that brings
                // them, must come before the sections that use them.
                bool known = false;
                for (const PartDef& p : score.parts)
                    known = known || p.name == w[0];
                if (!known)
                    return Fail(path, line, "unknown part " + w[0]);
                // Several lines for one part are joined in order, with a space between them, so a
                // long melody can run over many lines.
                std::string& dst = section->lines[w[0]];
                dst += " " + rest;
                continue;
            }
            if (w[0] == "include" && w.size() == 2) {
                if (w[1].find('/') != std::string::npos || w[1].find("..") != std::string::npos)
                    return Fail(path, line, "include names a file beside this one");
                // The block pointers are local to each call, so a pattern or section must end in
                // the file that opened it. A failure in the included file has already set error
                // with that file's name.
                if (!ReadFile(dir + w[1]))
                    return false;
                continue;
            }
            if (w[0] == "title") {
                // Taken from the raw line so that spacing inside the title is kept; only the ends
                // are trimmed.
                score.title = raw.substr(raw.find("title") + 5);
                while (!score.title.empty() && std::isspace(static_cast<unsigned char>(score.title.front())))
                    score.title.erase(score.title.begin());
                while (!score.title.empty() && std::isspace(static_cast<unsigned char>(score.title.back())))
                    score.title.pop_back();
                continue;
            }
            if (w[0] == "tempo" && w.size() == 2) {
                if (!ToNumber(w[1], score.tempo) || score.tempo < 30 || score.tempo > 240)
                    return Fail(path, line, "tempo must be 30..240");
                continue;
            }
            // Patterns and sections use the bar length as they are read, so the meter must be set
            // before the first of them.
            if (w[0] == "meter" && w.size() == 2) {
                if (!ToInt(w[1], score.beatsPerBar) || score.beatsPerBar < 1 || score.beatsPerBar > 12)
                    return Fail(path, line, "meter must be 1..12 beats");
                continue;
            }
            if (w[0] == "part") {
                if (!ParsePart(w, path, line))
                    return false;
                continue;
            }
            if (w[0] == "pattern" && w.size() == 3) {
                Pattern p;
                p.name = w[1];
                // Each step has to be a whole number of ticks: 16 steps in a bar of 1920 are 120
                // ticks each.
                if (!ToInt(w[2], p.stepsPerBar) || p.stepsPerBar < 1 || p.stepsPerBar > 96 ||
                    score.BarTicks() % p.stepsPerBar != 0)
                    return Fail(path, line, "steps per bar must divide the bar");
                if (score.patterns.count(p.name))
                    return Fail(path, line, "pattern " + p.name + " defined twice");
                score.patterns[p.name] = p;
                // Points at the copy stored in the map, because the following rows are added
                // there. Map elements do not move when others are inserted.
                pattern = &score.patterns[p.name];
                continue;
            }
            if (w[0] == "section" && w.size() >= 3) {
                SectionDef s;
                s.name = w[1];
                if (!ToInt(w[2], s.bars) || s.bars < 1 || s.bars > 256)
                    return Fail(path, line, "bars must be 1..256");
                // An option that is not tempo=, or whose tempo is not a number in range, falls
                // through to the error. Without the option the tempo stays 0, which means the
                // song's own.
                for (size_t k = 3; k < w.size(); ++k) {
                    if (w[k].rfind("tempo=", 0) == 0 && ToNumber(w[k].substr(6), s.tempo) &&
                        s.tempo >= 30 && s.tempo <= 240)
                        continue;
                    return Fail(path, line, "unknown section option " + w[k]);
                }
                if (score.sections.count(s.name))
                    return Fail(path, line, "section " + s.name + " defined twice");
                score.sections[s.name] = s;
                section = &score.sections[s.name];
                continue;
            }
            if (w[0] == "form") {
                // "verse^2" plays the section two semitones higher. Several form lines add up to
                // one form. Section names are checked in ParseScore, so the form may come before
                // the sections.
                for (size_t k = 1; k < w.size(); ++k) {
                    FormItem f;
                    size_t caret = w[k].find('^');
                    f.section = w[k].substr(0, caret);
                    if (caret != std::string::npos &&
                        (!ToInt(w[k].substr(caret + 1), f.transpose) || f.transpose < -12 || f.transpose > 12))
                        return Fail(path, line, "bad transposition in " + w[k]);
                    score.form.push_back(f);
                }
                continue;
            }
            if (w[0] == "loop" && w.size() == 2) {
                // A number is a 0-based index into the form; any other word selects the first item
                // with that section name. The form must come first, because both are checked
                // against the items read so far.
                int n = 0;
                if (ToInt(w[1], n)) {
                    score.loopFrom = n;
                } else {
                    for (size_t k = 0; k < score.form.size(); ++k)
                        if (score.form[k].section == w[1]) {
                            score.loopFrom = static_cast<int>(k);
                            break;
                        }
                }
                if (score.loopFrom < 0 || score.loopFrom >= static_cast<int>(score.form.size()))
                    return Fail(path, line, "loop start not in the form");
                continue;
            }
            if (w[0] == "level" && w.size() >= 2 && w.size() <= 4) {
                // The sets may come in any order, and one that is not named keeps its level.
                for (size_t k = 1; k < w.size(); ++k) {
                    const std::string key = w[k].substr(0, 3);
                    const int set = key == "gm=" ? 0 : key == "gs=" ? 1 : key == "xg=" ? 2 : -1;
                    if (set < 0 || !ToInt(w[k].substr(3), score.levelDb[set]) || score.levelDb[set] > 0 ||
                        score.levelDb[set] < -40)
                        return Fail(path, line, "level gm=DB gs=DB xg=DB (-40 to 0)");
                }
                continue;
            }
            if (w[0] == "fit" && w.size() == 5) {
                score.fitSection = w[1];
                // All three times are required, in this order.
                const char* keys[3] = {"gm=", "gs=", "xg="};
                for (int k = 0; k < 3; ++k) {
                    if (w[2 + k].rfind(keys[k], 0) != 0 || !ToInt(w[2 + k].substr(3), score.fitMs[k]) ||
                        score.fitMs[k] < 1000)
                        return Fail(path, line, "fit SECTION gm=MS gs=MS xg=MS");
                }
                continue;
            }
            return Fail(path, line, "unknown line '" + w[0] + "'");
        }
        // The file ended inside a block. The line number reported is that of the last line.
        if (pattern || section)
            return Fail(path, line, "missing 'end'");
        // Only a successful read steps back out. A failure ends the whole parse, so the count no
        // longer matters then.
        --depth;
        return true;
    }
};

}  // namespace

// Clears the score, reads the files, then checks the names that may be used before they are
// defined. Melody text is only stored here, not checked; ParseMelody does that. After -1 the score
// may be partly filled.
int ParseScore(const std::string& path, Score& score, std::string& error)
{
    score = Score{};
    score.file = path;
    Reader r{score, error};
    if (!r.ReadFile(path))
        return -1;
    if (score.form.empty()) {
        error = path + ": no form";
        return -1;
    }
    for (const FormItem& f : score.form)
        if (!score.sections.count(f.section)) {
            error = path + ": form names unknown section " + f.section;
            return -1;
        }
    // An empty name means there was no fit line.
    if (!score.fitSection.empty() && !score.sections.count(score.fitSection)) {
        error = path + ": fit names unknown section " + score.fitSection;
        return -1;
    }
    // Looks up each pattern named by a bass, chord or drum part. "-" is accepted as a word that
    // names no pattern. These errors give the section instead of a line, since line numbers are
    // not kept.
    for (const auto& [name, sec] : score.sections)
        for (const auto& [part, text] : sec.lines)
            for (const PartDef& p : score.parts)
                if (p.name == part && p.kind != PartKind::Melody)
                    for (const std::string& w : Split(text))
                        if (w != "-") {
                            auto pat = score.patterns.find(w);
                            if (pat == score.patterns.end()) {
                                error = path + ": section " + name + ": unknown pattern " + w;
                                return -1;
                            }
                            // Drum parts take grooves (rows named by instrument),
                            // bass and chord parts single-row grids.
                            for (const auto& row : pat->second.rows)
                                if ((row.first != 0) != (p.kind == PartKind::Drums)) {
                                    error = path + ": section " + name + ": pattern " + w +
                                            (p.kind == PartKind::Drums ? " is not a drum groove" : " is a drum groove") +
                                            " (part " + part + ")";
                                    return -1;
                                }
                        }
    return 0;
}
