/*
 * Turns a parsed score into a Standard MIDI File for one of three synthesizer sets, with a layout
 * giving the tick and millisecond of each section. ArrangeSong settles a tempo for each form item,
 * bending those before the fitted section so that it starts on time, then places the sections,
 * writes the conductor track and adds a track for each part with a voice in the set. Melodies come
 * from ParseMelody as finished notes; step patterns are read cell by cell, and a note is held back
 * until its end is known.
 */
#include "Arranger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t LEAD_IN = SCORE_DIVISION;      // one silent beat for the reset and set-up
// A quarter of a beat after the reset at tick 0 and still inside the lead-in, so the channel
// set-up follows the reset and precedes the first note.
constexpr uint32_t SETUP_TICK = SCORE_DIVISION / 4;

// A small deterministic variation of the velocity, so repeated notes do not
// all strike alike.
int Humanise(uint32_t tick, int key)
{
    // The hash depends on tick and key alone, so a rebuilt song gets the same velocities. The
    // remainder 0 to 6 becomes -3 to +3.
    uint32_t h = tick * 2654435761u ^ static_cast<uint32_t>(key) * 40503u;
    h ^= h >> 15;
    return static_cast<int>(h % 7) - 3;
}

// The breath of a melody line: over every two bars the velocity swells to
// the middle and falls back (-6 to +6), a note on a bar's first beat gets
// +4 and a note of a beat or longer +3, so a phrase rises and falls instead
// of striking every note alike.
int Phrasing(uint32_t tickInSection, int barTicks, int length)
{
    const double PI = 3.14159265358979323846;
    const int phrase = 2 * barTicks;
    // The sine runs through half a turn over the phrase. A note at the start of the second bar has
    // phase 0.5 and gets 12 - 6 = 6, then +4 for the bar line, and +3 if it lasts a beat: 13 in
    // all. At the phrase start the same note gets -6 + 4 + 3 = 1.
    const double phase = double(tickInSection % uint32_t(phrase)) / phrase;
    int v = static_cast<int>(std::lround(12 * std::sin(PI * phase))) - 6;
    if (tickInSection % uint32_t(barTicks) == 0)
        v += 4;
    if (length >= SCORE_DIVISION)
        v += 3;
    return v;
}

// Tempo in microseconds per quarter note, a multiple of the division so that
// a sequencer that works in whole microseconds per tick keeps exact time.
uint32_t QuantisedTempo(double usPerQuarter)
{
    // Rounds to whole microseconds per tick, at least 1. With a division of 480, for example,
    // 500000 becomes 1042 per tick and so 500160 per quarter.
    long q = std::lround(usPerQuarter / SCORE_DIVISION);
    if (q < 1)
        q = 1;
    return static_cast<uint32_t>(q) * SCORE_DIVISION;
}

Chord Transposed(const Chord& c, int t)
{
    Chord r = c;
    if (!r.none) {
        // The remainder is taken twice because % keeps the sign in C++: root 2 moved by -5 gives
        // -3, then 9.
        r.root = ((r.root + t) % 12 + 12) % 12;
        r.bass = ((r.bass + t) % 12 + 12) % 12;
    }
    return r;
}

// The lowest key of pitch class pc that is not below low, so the result lies in low to low + 11.
// For pc 0 and low 40 the remainder is -4, which becomes 8 and gives key 48.
int PlaceAbove(int pc, int low)
{
    return low + ((pc - low) % 12 + 12) % 12;
}

// A close voicing of the chord at or above low, choosing the inversion that
// moves least from the previous voicing.
std::vector<int> Voicing(const Chord& c, int low, const std::vector<int>& prev)
{
    std::vector<int> base;
    for (int iv : c.intervals)
        base.push_back(PlaceAbove((c.root + iv) % 12, low));
    std::sort(base.begin(), base.end());
    // Chord tones an octave apart, such as intervals 2 and 14, fold onto the same key here and
    // must sound once.
    base.erase(std::unique(base.begin(), base.end()), base.end());
    std::vector<int> best;
    long bestCost = -1;
    // Inversion inv lifts the lowest inv keys by an octave. For a first chord of 0, 4, 7 on root 0
    // with low 48, the candidates 48 52 55, 52 55 60 and 55 60 64 cost 8, 0 and 6, so the second
    // is taken.
    for (size_t inv = 0; inv < base.size(); ++inv) {
        std::vector<int> v = base;
        for (size_t k = 0; k < inv; ++k)
            v[k] += 12;
        std::sort(v.begin(), v.end());
        long cost = 0;
        if (!prev.empty()) {
            // Keys are compared from the bottom up; when the previous voicing had fewer, the extra
            // ones are measured against its top key.
            for (size_t k = 0; k < v.size(); ++k)
                cost += std::abs(v[k] - prev[std::min(k, prev.size() - 1)]);
        } else {
            cost = std::abs(v.front() - (low + 4)) * 2;
        }
        cost += std::max(0, v.back() - (low + 16)) * 3;  // keep the voicing in its register
        // The strict comparison keeps the lower inversion on a tie.
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = v;
        }
    }
    return best;
}

// The chord sounding at a tick counted from the section start. Its end is exclusive, so a change
// belongs to the new chord; a gap gives null, which the caller plays as silence.
const Chord* ChordAt(const SectionDef& sec, int tick)
{
    for (const Chord& c : sec.chords)
        if (tick >= c.startTick && tick < c.startTick + c.lengthTicks)
            return &c;
    return nullptr;
}

int GateLength(int written, int gate)
{
    if (gate >= 8)
        return written;
    // The gate counts eighths of the written length, but does not shorten a note below 60 ticks or
    // below its own length if that is less. 240 ticks at gate 4 give 120; 40 ticks at gate 2 stay
    // 40.
    return std::max(written * gate / 8, std::min(written, 60));
}

int VelocityOf(char cell, int base)
{
    // Capitals are accents, tested first, so 'O' is 16 louder while 'o' is 30 softer.
    if (std::isupper(static_cast<unsigned char>(cell)))
        return base + 16;
    if (cell == 'o' || cell == 'r')
        return base - 30;
    return base;
}

// A struck cell whose note is not written yet, because the '-' cells after it may still lengthen
// it.
struct PendingNote {
    bool active = false;
    char cell = 0;
    int start = 0;   // ticks from the section start
    int length = 0;
};

// Keys sounded by one bass or chord cell over the given chord.
std::vector<int> CellKeys(const PartDef& part, char cell, const Chord& chord, std::vector<int>& lastVoicing)
{
    std::vector<int> keys;
    if (chord.none)
        return keys;
    if (part.kind == PartKind::Bass) {
        // The root and octave cells follow the chord's bass note, while 3, 5, 7 and 9 are built on
        // its real root. Over a chord with another note in the bass the two differ.
        const int root = PlaceAbove(chord.bass, part.low);
        const int chordRoot = PlaceAbove(chord.root, part.low);
        auto iv = [&](size_t i, int dflt) { return i < chord.intervals.size() ? chord.intervals[i] : dflt; };
        switch (cell) {
        case 'R': case 'r': case 'x': case 'X': keys.push_back(root); break;
        case 'O': case 'o': keys.push_back(root + 12); break;
        case '3': keys.push_back(chordRoot + iv(1, 4)); break;
        case '5': {
            // Takes the chord's own fifth if it has one, diminished (6) or augmented (8) included,
            // and a perfect fifth otherwise.
            int f = 7;
            for (int v : chord.intervals)
                if (v >= 6 && v <= 8)
                    f = v;
            keys.push_back(chordRoot + f);
            break;
        }
        // A chord with fewer than four tones has no seventh to give, so the octave sounds instead.
        case '7': keys.push_back(chordRoot + (chord.intervals.size() >= 4 ? chord.intervals[3] : 12)); break;
        case '9': keys.push_back(chordRoot + 14); break;
        default: break;
        }
        return keys;
    }
    if (cell == 'P' || cell == 'p') {  // a power chord: root, fifth and octave
        const int root = PlaceAbove(chord.root, part.low);
        int fifth = 7;
        for (int iv : chord.intervals)
            if (iv >= 6 && iv <= 8)
                fifth = iv;
        return {root, root + fifth, root + 12};
    }
    std::vector<int> v = Voicing(chord, part.low, lastVoicing);
    // Remembered for the next chord cell of the part, so that its inversion stays close. Power
    // chords return before this and leave the memory as it was.
    lastVoicing = v;
    if (cell == 'X' || cell == 'x' || cell == 'o' || cell == 'O')
        return v;
    if (cell >= '1' && cell <= '9') {
        const int n = cell - '1';
        const int size = static_cast<int>(v.size());
        // A digit picks one voice from the bottom, going on into the next octave past the top:
        // with three keys, '5' gives n = 4, which is the second key raised by 12.
        keys.push_back(v[n % size] + 12 * (n / size));
    }
    return keys;
}

}  // namespace

int ArrangeSong(const Score& score, MusicSet set, std::vector<uint8_t>& file, SongLayout& layout,
                std::string& error)
{
    layout = SongLayout{};
    const int barTicks = score.BarTicks();

    // Tempo per form item, then the fit of the sections before the fitted one.
    std::vector<double> tempoUs;
    // Kept as unrounded doubles, so the fit below scales the exact tempos and rounds only once.
    for (const FormItem& f : score.form) {
        const SectionDef& sec = score.sections.at(f.section);
        tempoUs.push_back(60000000.0 / (sec.tempo > 0 ? sec.tempo : score.tempo));
    }
    std::vector<uint32_t> usq(tempoUs.size());
    for (size_t i = 0; i < usq.size(); ++i)
        usq[i] = QuantisedTempo(tempoUs[i]);
    int fitIndex = -1;
    if (!score.fitSection.empty()) {
        for (size_t i = 0; i < score.form.size() && fitIndex < 0; ++i)
            if (score.form[i].section == score.fitSection)
                fitIndex = static_cast<int>(i);
        // -1 means the section is not in the form; 0 means that nothing stands before it whose
        // tempo could be changed.
        if (fitIndex <= 0) {
            error = score.file + ": the fitted section must follow another section in the form";
            return -1;
        }
        // The time the fitted section would start at unfitted. It includes the silent lead-in,
        // which runs at the first item's tempo and is stretched with it.
        double plainUs = LEAD_IN * tempoUs[0] / SCORE_DIVISION;
        for (int i = 0; i < fitIndex; ++i)
            plainUs += score.sections.at(score.form[i].section).bars * barTicks * tempoUs[i] / SCORE_DIVISION;
        const double factor = score.fitMs[set] * 1000.0 / plainUs;
        for (int i = 0; i < fitIndex; ++i)
            usq[i] = QuantisedTempo(tempoUs[i] * factor);
        // Trim the last fitted tempo so that the rounding errors do not add up.
        auto fittedUs = [&]() {
            double us = LEAD_IN * (usq[0] / SCORE_DIVISION);
            for (int i = 0; i < fitIndex; ++i)
                us += double(score.sections.at(score.form[i].section).bars) * barTicks * (usq[i] / SCORE_DIVISION);
            return us;
        };
        const double target = score.fitMs[set] * 1000.0;
        for (int pass = 0; pass < 64; ++pass) {
            const double err = fittedUs() - target;
            const double stepUs = double(score.sections.at(score.form[fitIndex - 1].section).bars) * barTicks;
            if (std::fabs(err) <= stepUs / 2)
                break;
            // One step changes the last tempo before the fitted section by one microsecond per
            // tick, which moves the start by about bars * barTicks microseconds. Steps go on until
            // the error is within half of that, for at most 64 passes.
            usq[fitIndex - 1] += err > 0 ? -SCORE_DIVISION : SCORE_DIVISION;
        }
    }

    // A tempo must fit the three bytes of the tempo event, and a tick must
    // last at least the half millisecond in which the sequencer plays a step.
    for (uint32_t u : usq)
        if (u > 0xFFFFFF || u < 250000) {
            error = score.file + ": a tempo is out of range (too slow or too fast to fit the song position)";
            return -1;
        }

    // Section positions.
    uint32_t tick = LEAD_IN;
    // Time is summed from the rounded tempos that go into the file, not from the score's own, so
    // the millisecond positions agree with what is played.
    double us = LEAD_IN * double(usq[0] / SCORE_DIVISION);
    for (size_t i = 0; i < score.form.size(); ++i) {
        layout.sectionTicks.push_back(tick);
        layout.sectionMs.push_back(static_cast<uint32_t>(us / 1000.0));
        const uint32_t len = static_cast<uint32_t>(score.sections.at(score.form[i].section).bars * barTicks);
        tick += len;
        us += double(len) * (usq[i] / SCORE_DIVISION);
    }
    layout.endTick = tick;
    layout.endMs = static_cast<uint32_t>(us / 1000.0);
    layout.loops = score.loopFrom >= 0;
    if (layout.loops)
        layout.loopTick = layout.sectionTicks[score.loopFrom];
    // A song that does not loop gets one more beat before the tracks end; a looping one ends
    // exactly at its jump.
    const uint32_t endTick = layout.loops ? layout.endTick : layout.endTick + SCORE_DIVISION;

    std::vector<SmfTrack> tracks(1);
    // This reference is good only until the part loop appends to tracks, which may move the
    // elements; write everything for the conductor track before that.
    SmfTrack& cond = tracks[0];
    // Indexed by set, so the order must match the values of MusicSet.
    static const std::vector<uint8_t> RESET[3] = {
        {0x7E, 0x7F, 0x09, 0x01, 0xF7},                               // GM System On
        {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},  // GS reset
        {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},              // XG System On
    };
    cond.SysEx(0, RESET[set]);   // the very first event of the file
    cond.Name(0, score.title);
    cond.TimeSignature(0, score.beatsPerBar, 2);
    // The tempo event holds microseconds per quarter in three bytes, high byte first: 500000 is 07
    // A1 20.
    cond.Add(0, ORDER_SETUP, {0xFF, 0x51, 0x03, uint8_t(usq[0] >> 16), uint8_t(usq[0] >> 8), uint8_t(usq[0])});
    for (size_t i = 0; i < score.form.size(); ++i) {
        const bool loopStart = layout.loops && static_cast<int>(i) == score.loopFrom;
        // The loop start states its tempo even if it equals the one before it, because a jump back
        // arrives with the tempo of the last section.
        if ((i > 0 && usq[i] != usq[i - 1]) || loopStart)
            cond.Add(layout.sectionTicks[i], ORDER_SETUP,
                     {0xFF, 0x51, 0x03, uint8_t(usq[i] >> 16), uint8_t(usq[i] >> 8), uint8_t(usq[i])});
        cond.Marker(layout.sectionTicks[i], score.form[i].section);
    }

    for (const PartDef& part : score.parts) {
        const Voice& v = set == SET_GM ? part.gm : set == SET_GS ? part.gs : part.xg;
        // A part without a voice in this set gets no track, so the sets can differ in their number
        // of tracks.
        if (!v.used)
            continue;
        tracks.emplace_back();
        SmfTrack& t = tracks.back();
        const int ch = part.channel;
        t.Name(0, part.name);
        if (part.kind == PartKind::Drums) {
            if (set == SET_XG) {
                t.Control(SETUP_TICK, ch, 0, 127);   // XG drum voices
                t.Control(SETUP_TICK, ch, 32, 0);
            } else if (set == SET_GS) {
                t.Control(SETUP_TICK, ch, 0, 0);     // GS: the kit is the program
                t.Control(SETUP_TICK, ch, 32, 0);
            }
            t.Program(SETUP_TICK, ch, set == SET_GM ? 0 : v.program);
        } else {
            // GS selects a variation through controller 0 and XG through controller 32, so the
            // same bank field goes to a different controller in each. GM gets no bank select.
            if (set == SET_GS) {
                t.Control(SETUP_TICK, ch, 0, v.bank);
                t.Control(SETUP_TICK, ch, 32, 0);
            } else if (set == SET_XG) {
                t.Control(SETUP_TICK, ch, 0, 0);
                t.Control(SETUP_TICK, ch, 32, v.bank);
            }
            t.Program(SETUP_TICK, ch, v.program);
        }
        // Volume carries the part's place in the mix and expression the level of the whole song. A
        // level of -6 dB gives 127 * 10^-0.15, about 90; levels above 0 are cut to 127.
        t.Control(SETUP_TICK, ch, 7, part.volume);
        // The song's level in this set, through the expression: the
        // synthesizers attenuate by 40 log10(value / 127) dB.
        t.Control(SETUP_TICK, ch, 11, std::clamp(int(std::lround(127 * std::pow(10.0, score.levelDb[set] / 40.0))), 1, 127));
        t.Control(SETUP_TICK, ch, 10, part.pan);
        t.Control(SETUP_TICK, ch, 91, part.reverb);
        t.Control(SETUP_TICK, ch, 93, part.chorus);

        // Lives for the whole part, so chords lead smoothly across section borders too.
        std::vector<int> lastVoicing;
        for (size_t i = 0; i < score.form.size(); ++i) {
            const SectionDef& sec = score.sections.at(score.form[i].section);
            auto it = sec.lines.find(part.name);
            // A part with no line in a section rests there.
            if (it == sec.lines.end())
                continue;
            const int secTicks = sec.bars * barTicks;
            const uint32_t at = layout.sectionTicks[i];
            // Drum keys name instruments, not pitches, so they are never transposed.
            const int transpose = part.kind == PartKind::Drums ? 0 : score.form[i].transpose + part.transpose;
            if (part.kind == PartKind::Melody) {
                std::vector<MelodyNote> notes;
                int endAt = 0;
                std::string err;
                if (ParseMelody(it->second, part.velocity, part.gate, barTicks, notes, endAt, err) != 0) {
                    error = score.file + ": section " + sec.name + ", part " + part.name + ": " + err;
                    return -1;
                }
                // A melody may stop short of its section, leaving a rest, but may not run over
                // into the next.
                if (endAt > secTicks) {
                    error = score.file + ": section " + sec.name + ", part " + part.name + ": " +
                            std::to_string(endAt - secTicks) + " ticks longer than the section";
                    return -1;
                }
                for (const MelodyNote& n : notes)
                    t.Note(at + n.tick, static_cast<uint32_t>(n.length), ch, n.key + transpose,
                           std::clamp(n.velocity + Phrasing(uint32_t(n.tick), barTicks, n.length) +
                                          Humanise(at + n.tick, n.key), 1, 127));
                continue;
            }
            // Step patterns, one after another, repeated until the section is full.
            std::vector<std::string> names;
            {
                std::string w;
                // The added space closes the last word, which would otherwise be lost.
                for (char c : it->second + " ") {
                    if (std::isspace(static_cast<unsigned char>(c))) {
                        if (!w.empty())
                            names.push_back(w);
                        w.clear();
                    } else {
                        w += c;
                    }
                }
            }
            // Also keeps the modulo in the loop below from dividing by zero.
            if (names.empty())
                continue;
            int bar = 0;
            // The names repeat in turn, '-' being one bar of rest. With a two-bar pattern A, "A -"
            // fills eight bars as A on bars 0-1, 3-4 and 6-7, with rests on 2 and 5.
            for (size_t k = 0; bar < sec.bars; k = (k + 1) % names.size()) {
                if (names[k] == "-") {
                    ++bar;
                    continue;
                }
                const Pattern& pat = score.patterns.at(names[k]);
                // A whole-number division: stepsPerBar has to divide barTicks for the steps to
                // meet the bar line.
                const int stepTicks = barTicks / pat.stepsPerBar;
                const int patStart = bar * barTicks;
                for (const auto& row : pat.rows) {
                    // Named copies: a lambda may not capture structured bindings (clang 14).
                    const int drumKey = row.first;
                    const auto& cells = row.second;
                    PendingNote pend;
                    const Chord* pendChord = nullptr;
                    // Writes the held note, ending at endRel, and clears it, so a second call does
                    // nothing. Drum hits get a fixed 60 ticks whatever their written length; a
                    // pitched cell without a chord stays silent.
                    auto flush = [&](int endRel) {
                        if (!pend.active)
                            return;
                        pend.active = false;
                        const int written = endRel - pend.start;
                        if (written <= 0)
                            return;
                        if (part.kind == PartKind::Drums) {
                            int key = drumKey;
                            int vel = VelocityOf(pend.cell, part.velocity);
                            t.Note(at + pend.start, 60, ch, key, vel + Humanise(at + pend.start, key));
                            return;
                        }
                        if (!pendChord)
                            return;
                        Chord c = Transposed(*pendChord, transpose);
                        for (int key : CellKeys(part, pend.cell, c, lastVoicing))
                            t.Note(at + pend.start, static_cast<uint32_t>(GateLength(written, part.gate)), ch, key,
                                   VelocityOf(pend.cell, part.velocity) + Humanise(at + pend.start, key));
                    };
                    for (size_t s = 0; s < cells.size(); ++s) {
                        const int rel = patStart + static_cast<int>(s) * stepTicks;
                        // A pattern that reaches past the end of the section is cut there.
                        if (rel >= secTicks)
                            break;
                        const char cell = cells[s];
                        const Chord* chord = ChordAt(sec, rel);
                        if (cell == '-') {
                            // A pitched note held across a chord change is ended and struck again
                            // with the same cell on the new chord. The comparison is by address,
                            // so two neighbouring entries for the same chord also strike twice.
                            if (pend.active && part.kind != PartKind::Drums && chord != pendChord) {
                                const char keep = pend.cell;
                                flush(rel);
                                pend = PendingNote{true, keep, rel, 0};
                                pendChord = chord;
                            }
                            continue;
                        }
                        // Any cell but '-' ends the note before it, a rest included.
                        flush(rel);
                        if (cell == '.')
                            continue;
                        pend = PendingNote{true, cell, rel, 0};
                        pendChord = chord;
                    }
                    const int patEnd = std::min(secTicks, patStart + static_cast<int>(cells.size()) * stepTicks);
                    // Ends a note still held at the end of the row. Nothing is carried over, so a
                    // '-' opening the next pattern holds no note.
                    flush(patEnd);
                }
                bar += pat.Bars();
            }
        }
    }

    for (SmfTrack& t : tracks) {
        // Both marks go into every track, the conductor's included, at the same ticks.
        if (layout.loops) {
            t.SequencerSpecific(layout.loopTick, ORDER_LOOP_MARK,
                                {uint8_t(LOOP_MARK_NUMBER >> 8), uint8_t(LOOP_MARK_NUMBER & 0xFF)});
            t.SequencerSpecific(layout.endTick, ORDER_LOOP_JUMP,
                                {uint8_t(LOOP_JUMP_NUMBER >> 8), uint8_t(LOOP_JUMP_NUMBER & 0xFF)});
        }
        t.End(endTick);
    }
    // The count includes the conductor track, so at most 36 parts can sound in one set.
    if (tracks.size() > 37) {
        error = score.file + ": too many parts";
        return -1;
    }
    // The only place that sets file, so a call that returns -1 leaves the caller's bytes alone,
    // although layout may already be filled in part.
    file = WriteSmf(tracks, SCORE_DIVISION);
    return 0;
}
