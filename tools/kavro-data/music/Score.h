// The text score of one song: parts, grooves, sections and the form, as read
// from data-src/music/*.txt. The notation is described in data-src/music/README.md.
#pragma once

#include <map>
#include <string>
#include <vector>

constexpr int SCORE_DIVISION = 480;  // ticks per quarter note in every song file

enum class PartKind { Melody, Bass, Chords, Drums };

// A voice in one standard: program, and the bank (GS: CC 0, XG: CC 32; for
// drums the kit is the program). A part without a voice in a standard is
// left out of that set.
struct Voice {
    int program = 0;
    int bank = 0;
    bool used = true;
};

struct PartDef {
    std::string name;
    PartKind kind = PartKind::Melody;
    int channel = 0;       // 0-based
    Voice gm, gs, xg;
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    int chorus = 0;
    int velocity = 96;
    int low = 0;           // bass: lowest root; chords: lowest voicing note
    int gate = 7;          // note length in eighths of the written length (8 = legato)
    int transpose = 0;     // semitones added to every note of the part
};

// A grid of steps: bass and chord patterns have one row, drum grooves one row
// per instrument.
struct Pattern {
    std::string name;
    int stepsPerBar = 16;
    std::vector<std::pair<int, std::string>> rows;  // drum key (or 0), cells
    int Bars() const;
};

struct Chord {
    int startTick = 0;      // from the section's start
    int lengthTicks = 0;
    bool none = true;       // "N": no chord, bass and chord parts rest
    int root = 0;           // pitch class
    int bass = 0;           // pitch class of the bass note (slash chords)
    std::vector<int> intervals;  // from the root, ascending
};

struct SectionDef {
    std::string name;
    int bars = 0;
    double tempo = 0;       // bpm; 0 = the song's tempo
    std::vector<Chord> chords;
    std::map<std::string, std::string> lines;  // part name -> text (melody) or pattern list
};

struct FormItem {
    std::string section;
    int transpose = 0;
};

struct Score {
    std::string file;
    std::string title;
    double tempo = 120;
    int beatsPerBar = 4;
    std::vector<PartDef> parts;
    std::map<std::string, Pattern> patterns;
    std::map<std::string, SectionDef> sections;
    std::vector<FormItem> form;
    int loopFrom = -1;            // index into form where the loop starts, -1 none
    std::string fitSection;       // section whose start is placed at a song position per set
    int fitMs[3] = {0, 0, 0};     // GM, GS, XG
    int levelDb[3] = {0, 0, 0};   // GM, GS, XG: the song's level in that set (0 or below)
    int BarTicks() const { return beatsPerBar * SCORE_DIVISION; }
};

// Reads a score file (and the files it includes). Returns 0, or -1 with a
// message (file:line: text) in error.
int ParseScore(const std::string& path, Score& score, std::string& error);

// Reads a chord symbol such as "Am7", "F#m7b5", "Bb/D", "N". Returns false if
// it is not one.
bool ParseChordSymbol(const std::string& text, Chord& chord);

// Parses melody notation into notes relative to a section start.
struct MelodyNote {
    int tick = 0;
    int length = 0;     // sounding length (gate applied)
    int key = 0;
    int velocity = 0;
};
int ParseMelody(const std::string& text, int defaultVelocity, int defaultGate, int barTicks,
                std::vector<MelodyNote>& notes, int& endTick, std::string& error);
