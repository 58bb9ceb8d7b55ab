// The score notation, the step patterns and the file writers.
#include "Arranger.h"
#include "Effects.h"
#include "Score.h"
#include "Smf.h"
#include "SmfReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The stream is a temporary, so it is flushed and closed at the end of its statement and the file
// is complete before its path is returned. A second call with the same name overwrites the first
// file, which is why callers that loop put a counter in the name.
std::string WriteTemp(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(ChordSymbols, ReadRootQualityAndBass)
{
    struct Case {
        const char* text;
        bool ok;
        int root, bass;
        std::vector<int> intervals;
    };
    // Roots and basses are semitones above C, intervals are semitones above the root. The bass
    // does not depend on the root: Bb/D gives root 10 and bass 2, and without a slash the two are
    // equal. Case matters, so "am" is refused where "Am7" is read.
    const Case cases[] = {
        {"C", true, 0, 0, {0, 4, 7}},
        {"Am7", true, 9, 9, {0, 3, 7, 10}},
        {"F#m7b5", true, 6, 6, {0, 3, 6, 10}},
        {"Bb/D", true, 10, 2, {0, 4, 7}},
        {"A/C#", true, 9, 1, {0, 4, 7}},
        {"Ebmaj7", true, 3, 3, {0, 4, 7, 11}},
        {"G7sus4", true, 7, 7, {0, 5, 7, 10}},
        {"H", false, 0, 0, {}},
        {"am", false, 0, 0, {}},
        {"Cxyz", false, 0, 0, {}},
        {"C/", false, 0, 0, {}},
        {"C/Dbb", false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Chord chord;
        ASSERT_EQ(ParseChordSymbol(c.text, chord), c.ok);
        if (!c.ok)
            continue;
        EXPECT_FALSE(chord.none);
        EXPECT_EQ(chord.root, c.root);
        EXPECT_EQ(chord.bass, c.bass);
        EXPECT_EQ(chord.intervals, c.intervals);
    }
    Chord none;
    // "N" is a valid symbol meaning no chord, so parsing succeeds and only the flag tells it from
    // a real one.
    ASSERT_TRUE(ParseChordSymbol("N", none));
    EXPECT_TRUE(none.none);
}

TEST(Melody, LengthsTiesRepeatsAndOctaves)
{
    std::vector<MelodyNote> notes;
    int end = 0;
    std::string err;
    // Full gate, so the sounding lengths are the written ones.
    ASSERT_EQ(ParseMelody("o5 l8 c d4. e12 e12 e12 r4 | c2&c4 > c16 < b-16 r8 | [g]3 r8 a1&a+4", 100, 8, 1920, notes,
                          end, err), 0) << err;
    // A rest makes no note and a tie joins two into one, while [g]3 counts as three: 5 notes in
    // the first bar, 3 in the second, then 3 g's, a and a+.
    ASSERT_EQ(notes.size(), 13u);
    EXPECT_EQ(notes[0].key, 60);
    EXPECT_EQ(notes[0].length, 240);
    EXPECT_EQ(notes[1].tick, 240);
    EXPECT_EQ(notes[1].length, 720);
    // A twelfth of the 1920-tick bar: 1920 / 12 = 160, so three of them fill one quarter.
    EXPECT_EQ(notes[2].length, 160);
    // The first bar adds up exactly, 240 + 720 + 3 * 160 + a rest of 480 = 1920, which the bar
    // line in the text requires.
    EXPECT_EQ(notes[5].tick, 1920);
    // c2&c4 is one note of 960 + 480 ticks.
    EXPECT_EQ(notes[5].length, 1440);   // tied
    EXPECT_EQ(notes[6].key, 72);
    EXPECT_EQ(notes[7].key, 70);
    EXPECT_EQ(notes[8].tick, 1920 * 2);
    EXPECT_EQ(notes[8].key, 67);
    // Three g's and a rest, each an eighth of 240 ticks, come before the a.
    EXPECT_EQ(notes[11].tick, 1920 * 2 + 240 * 4);
    EXPECT_EQ(notes[11].key, 69);       // a slur into a+ keeps a's whole length
    EXPECT_EQ(notes[11].length, 1920);
    EXPECT_EQ(notes[12].key, 70);
    EXPECT_EQ(notes[12].length, 480);
    // The end counts rests and written lengths, 7200 ticks here. The last stretch is longer than a
    // bar, which passes because no bar line follows it.
    EXPECT_EQ(end, 1920 * 2 + 240 * 4 + 1920 + 480);
}

TEST(Melody, GateShortensAndErrorsAreReported)
{
    std::vector<MelodyNote> notes;
    int end = 0;
    std::string err;
    ASSERT_EQ(ParseMelody("c4 c8", 90, 6, 1920, notes, end, err), 0);
    // The gate is in eighths of the written length: 480 * 6 / 8 = 360 here, and 240 * 6 / 8 = 180
    // for the eighth note.
    EXPECT_EQ(notes[0].length, 360);
    EXPECT_EQ(notes[1].length, 180);
    EXPECT_EQ(notes[0].velocity, 90);
    // "c4 | d" puts the bar line after 480 of 1920 ticks, and c7 would need 1920 / 7 ticks, which
    // is not whole. The others are an unknown letter, octave, velocity and length values out of
    // range, and brackets without their partner.
    for (const char* bad : {"c4 | d", "c7", "x", "o12 c", "v0 c", "[c d", "c ]", "l0 c"}) {
        notes.clear();
        // Cleared for each text, or a message left by the one before could satisfy the check
        // below.
        err.clear();
        EXPECT_NE(ParseMelody(bad, 90, 7, 1920, notes, end, err), 0) << bad;
        EXPECT_NE(err, "") << bad;
    }
}

TEST(Score, ErrorsNameTheFileAndLine)
{
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"tempo 120\npart a melody gm=300\n", 2},
        {"part a melody\nsection s 2\n  b c d\nend\nform s\n", 3},
        {"part a chords\nsection s 1\n  chords C | Xm\nend\nform s\n", 3},
        {"pattern p 16\n  kick X..q\nend\n", 2},
        {"pattern p 7\nend\n", 1},
        {"section s 2\n", 1},
        {"loop 0\n", 1},
        {"include ../x.txt\n", 1},
        {"pattern p 4\n  X...\nend\npattern p 4\n  x...\nend\n", 4},
        {"part d drums\npattern p 4\n  X...\nend\nsection s 1\n  d p\nend\nform s\n", 0},
        {"part b bass\npattern p 4\n  kick X...\nend\nsection s 1\n  b p\nend\nform s\n", 0},
        {"tempo 120\nlevel gs=3\n", 2},
        {"tempo 120\nlevel xg=-41\n", 2},
        {"tempo 120\nlevel gx=-3\n", 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = WriteTemp("score-bad-" + std::to_string(n++) + ".txt", c.text);
        Score score;
        std::string err;
        EXPECT_NE(ParseScore(path, score, err), 0) << c.text;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        if (c.line > 1) {
            // The colons on both sides keep 2 from matching inside 12 or a digit of the path.
            EXPECT_NE(err.find(":" + std::to_string(c.line) + ":"), std::string::npos) << err;
        }
    }
}

// A tiny song through the whole path: patterns follow the chords, a hold is
// struck again at a chord change, a comment mark inside a chord is a sharp.
TEST(Score, PatternsFollowTheChordsAndLoopMarksFrameTheLoop)
{
    const std::string path = WriteTemp("score-small.txt",
        "title Small # a comment\n"
        "tempo 120\nmeter 4\n"
        "part b bass gm=33 low=28\n"
        "part p chords gm=0 low=60 gate=8\n"
        "part d drums\n"
        "pattern bb 4\n  R5O.\nend\n"
        "pattern hold 4\n  X---\nend\n"
        "pattern kick 4\n  kick X.x.\nend\n"
        "section a 1\n  chords N\n  d kick\nend\n"
        "section s 2\n  chords F#m | C D\n  b bb\n  p hold\n  d kick\nend\n"
        "form a s\nloop s\n");
    Score score;
    std::string err;
    ASSERT_EQ(ParseScore(path, score, err), 0) << err;
    EXPECT_EQ(score.title, "Small");
    std::vector<uint8_t> file;
    SongLayout layout;
    ASSERT_EQ(ArrangeSong(score, SET_GM, file, layout, err), 0) << err;
    ReadSong song;
    ASSERT_EQ(ReadSmf(file, song), "");
    // Track 0 belongs to no part; the parts follow in the order of the score, so b is 1, p is 2
    // and d is 3.
    ASSERT_EQ(song.tracks.size(), 4u);
    // The music starts 480 ticks in. Section a takes one bar of 1920, then the loop begins with
    // section s, whose two bars end at 480 + 3 * 1920.
    EXPECT_EQ(layout.loopTick, 480u + 1920u);
    EXPECT_EQ(layout.endTick, 480u + 3 * 1920u);
    // Collects the tick and key of each note struck in a track. A note-on with velocity 0 is a
    // note-off in MIDI, so it is skipped.
    auto notesOf = [&](size_t t) {
        std::vector<std::pair<uint32_t, int>> v;
        for (const ReadEvent& e : song.tracks[t].events)
            if ((e.status & 0xF0) == 0x90 && e.data[1] > 0)
                v.emplace_back(e.tick, e.data[0]);
        return v;
    };
    const uint32_t s0 = 480 + 1920;
    // Bass over F#m: root 30 (F#1 above low 28), fifth 37, octave 42; then C and D.
    const std::vector<std::pair<uint32_t, int>> bass = {
        {s0, 30}, {s0 + 480, 37}, {s0 + 960, 42},
        {s0 + 1920, 36}, {s0 + 1920 + 480, 43}, {s0 + 1920 + 960, 50}};
    EXPECT_EQ(notesOf(1), bass);
    // The held chord is struck again when C changes to D half way.
    std::set<uint32_t> chordTicks;
    for (auto [tick, key] : notesOf(2))
        chordTicks.insert(tick);
    EXPECT_EQ(chordTicks, (std::set<uint32_t>{s0, s0 + 1920, s0 + 1920 + 960}));
    // Drums play in the intro and in the loop, on channel 10.
    EXPECT_EQ(notesOf(3).size(), 6u);
    for (const ReadEvent& e : song.tracks[3].events)
        if ((e.status & 0xF0) == 0x90) {
            // The low four bits count channels from 0, so channel 10 is stored as 9.
            EXPECT_EQ(e.status & 15, 9);
        }
    // Every track, track 0 included, must carry two loop marks. A second data byte of 0 stands for
    // the loop's start, any other value for its end.
    for (const ReadTrack& t : song.tracks) {
        int marks = 0;
        for (const ReadEvent& e : t.events)
            if (e.status == 0xFF && e.metaType == 0x7F) {
                ++marks;
                EXPECT_EQ(e.tick, e.data[1] == 0 ? layout.loopTick : layout.endTick);
            }
        EXPECT_EQ(marks, 2);
    }
}

// "-" leaves a part out of a set: gm=- out of all three until gs= or xg=
// gives it a voice, gs=- out of GS alone.
TEST(Score, APartWithoutAVoiceInASetIsLeftOutOfIt)
{
    const std::string path = WriteTemp("score-sets.txt",
        "tempo 120\nmeter 4\n"
        "part all melody ch=1 gm=0\n"
        "part xgonly melody ch=2 gm=- xg=81/0\n"
        "part notgs melody ch=3 gm=5 gs=-\n"
        "section s 1\n  all c1\n  xgonly c1\n  notgs c1\nend\nform s\n");
    Score score;
    std::string err;
    ASSERT_EQ(ParseScore(path, score, err), 0) << err;
    struct Case {
        MusicSet set;
        std::vector<std::pair<std::string, int>> parts;  // track name, program
    };
    const Case cases[] = {
        {SET_GM, {{"all", 0}, {"notgs", 5}}},
        {SET_GS, {{"all", 0}}},
        {SET_XG, {{"all", 0}, {"xgonly", 81}, {"notgs", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        std::vector<uint8_t> file;
        SongLayout layout;
        ASSERT_EQ(ArrangeSong(score, c.set, file, layout, err), 0) << err;
        ReadSong song;
        ASSERT_EQ(ReadSmf(file, song), "");
        std::vector<std::pair<std::string, int>> parts;
        // Starts at 1 because track 0 is not a part's.
        for (size_t t = 1; t < song.tracks.size(); ++t) {
            std::string name;
            // Stays -1 when a track has no program change, so a missing one cannot pass for
            // program 0.
            int program = -1;
            for (const ReadEvent& e : song.tracks[t].events) {
                if (e.status == 0xFF && e.metaType == 0x03) name.assign(e.data.begin(), e.data.end());
                if ((e.status & 0xF0) == 0xC0) program = e.data[0];
            }
            parts.emplace_back(name, program);
        }
        EXPECT_EQ(parts, c.parts);
    }
}

// A song's level in a set is the expression of every part: -10 dB is
// 127 * 10^(-10/40) = 71.4, -40 dB 12.7; the set without a level keeps 127.
TEST(Score, LevelOfASetSetsTheExpressionOfEveryPart)
{
    const std::string path = WriteTemp("score-level.txt",
        "tempo 120\nlevel gs=-10 xg=-40\n"
        "part a melody ch=1 gm=0 vol=90\npart b melody ch=2 gm=1\n"
        "section s 1\n  a c1\n  b c1\nend\nform s\n");
    Score score;
    std::string err;
    ASSERT_EQ(ParseScore(path, score, err), 0) << err;
    // Indexed by set in the order GM, GS, XG, with 71.4 and 12.7 rounded to the nearest whole
    // value.
    const int expression[3] = {127, 71, 13};
    for (int set = 0; set < 3; ++set) {
        std::vector<uint8_t> file;
        SongLayout layout;
        ASSERT_EQ(ArrangeSong(score, static_cast<MusicSet>(set), file, layout, err), 0) << err;
        ReadSong song;
        ASSERT_EQ(ReadSmf(file, song), "");
        int parts = 0;
        for (const ReadTrack& t : song.tracks)
            for (const ReadEvent& e : t.events)
                if ((e.status & 0xF0) == 0xB0 && e.data[0] == 11) {
                    EXPECT_EQ(e.data[1], expression[set]) << "set " << set;
                    ++parts;
                }
        // Exactly one expression event for each part; a second one, or one in track 0, would fail
        // here.
        EXPECT_EQ(parts, 2);
    }
}

TEST(Smf, VariableLengthNumbers)
{
    // Seven bits go in each byte, the highest group first, with the top bit set on all but the
    // last byte: 0x80 is 1 * 128 + 0, so 81 00. The values sit on both sides of a change in byte
    // count, up to the largest that four bytes hold.
    const std::pair<uint32_t, std::vector<uint8_t>> cases[] = {
        {0, {0x00}}, {0x7F, {0x7F}}, {0x80, {0x81, 0x00}}, {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [value, bytes] : cases) {
        std::vector<uint8_t> out;
        AppendVarLen(out, value);
        EXPECT_EQ(out, bytes) << value;
    }
}

TEST(Smf, ReaderRejectsDamagedFiles)
{
    SmfTrack t;
    t.Note(0, 100, 0, 60, 100);
    t.End(0);
    std::vector<SmfTrack> tracks{t};
    const std::vector<uint8_t> good = WriteSmf(tracks, 480);
    ReadSong song;
    // The undamaged file must read first, so that each failure below comes from the one change
    // made to its copy.
    ASSERT_EQ(ReadSmf(good, song), "");
    std::vector<uint8_t> longer = good;
    // The header chunk takes 14 bytes and the track's tag 4, so bytes 18 to 21 hold the track
    // length, lowest byte last. 0x40 is 64, far more than the track holds.
    longer[21] = 0x40;   // chunk length past the file
    EXPECT_NE(ReadSmf(longer, song), "");
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);   // no end-of-track
    // The length shrinks with the data, so it still fits the buffer and the missing end-of-track
    // is what the reader must notice.
    cut[21] = static_cast<uint8_t>(cut[21] - 3);
    EXPECT_NE(ReadSmf(cut, song), "");
    std::vector<uint8_t> running = good;
    // Events start at byte 22: four bytes of note-on, one of delta time, then this status. With
    // 0x3C here a lenient reader would carry on by running status.
    running[27] = 0x3C;  // the note-off's status byte replaced by a data byte
    EXPECT_NE(ReadSmf(running, song), "");
}

TEST(Effects, RecipeErrorsAreReported)
{
    // Most of the texts pair their fault with a plain tone layer, so that a missing layer is not
    // what gets reported. "length 0.5" has no layer at all and must fail as well.
    const char* const bad[] = {
        "layer hum\n", "length 20\nlayer tone\n", "peak 1.5\nlayer tone\n", "layer tone wave=buzz\n",
        "layer engine rpm=1:100,0:200\n", "layer notes notes=h4:4\n", "length 0.5\n", "layer tone amp=0\n",
    };
    int n = 0;
    for (const char* text : bad) {
        std::vector<int16_t> samples;
        std::string err;
        EXPECT_NE(SynthesiseEffect(WriteTemp("fx-bad-" + std::to_string(n++) + ".txt", text), samples, err), 0)
            << text;
        EXPECT_NE(err, "") << text;
    }
}

}  // namespace
