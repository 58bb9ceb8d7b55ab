/*
 * Renders short sound effects from text recipes and writes them as WAV files. A recipe gives the
 * length, peak and optional drive of the effect plus a list of layers. Each layer is kept as
 * unparsed key=value options, and nothing is rendered until the whole recipe has been read. The
 * renderers then add their layers one after another into one shared buffer of doubles, which is
 * saturated if asked, faded at both ends, and scaled so that its loudest sample meets the peak.
 * Because of that last scaling, layer levels matter only relative to each other. The noise comes
 * from seeded generators, so the order of the random draws is part of the sound.
 */
#include "Effects.h"

#include "FileOut.h"
#include "Music.h"
#include "Wav.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr double PI = 3.14159265358979323846;
// Kept as a double so that i / RATE gives fractional seconds even though i is an integer.
constexpr double RATE = EFFECT_RATE;
constexpr double MAX_LENGTH_S = 10.0;
constexpr double MIN_DRIVE = 1.0, MAX_DRIVE = 20.0;

// A small deterministic generator, so that every build gives the same noise.
struct Random {
    // A state of zero would stay zero for good under the shifts in Next, so the constructor adds a
    // constant: seed 0 starts from 12345.
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uses the top 24 bits of the draw, divided by 2^24, so 0 can come out but 1 cannot.
    double Uniform() { return (Next() >> 8) * (1.0 / 16777216.0); }   // 0 .. 1
    double Signed() { return Uniform() * 2.0 - 1.0; }                 // -1 .. 1
};

// A piecewise linear function of time. Points must be in order of time, which ParseCurve enforces;
// before the first and after the last point the end values hold.
struct Curve {
    std::vector<std::pair<double, double>> points;  // time, value
    double At(double t) const
    {
        if (points.empty())
            return 0;
        if (t <= points.front().first)
            return points.front().second;
        // Finds the first point at or after t and interpolates from the one before it. With 0:1000
        // and 2:3000, t = 0.5 gives k = 0.25 and so 1500. Two points at the same time make a step:
        // that time itself still yields the earlier value.
        for (size_t i = 1; i < points.size(); ++i)
            if (t <= points[i].first) {
                const auto& a = points[i - 1];
                const auto& b = points[i];
                const double span = b.first - a.first;
                const double k = span > 0 ? (t - a.first) / span : 1.0;
                return a.second + (b.second - a.second) * k;
            }
        return points.back().second;
    }
};

// One layer line of the recipe. Options stay as text and are read by the renderer that needs them,
// so a key that no renderer asks for has no effect.
struct Layer {
    std::string type;
    std::map<std::string, std::string> opts;
    // Kept for errors found while rendering, when the reader has already moved past this line.
    int line = 0;

    // The default stands in for a missing key, for a value that is not finite and for one of a
    // million or more in magnitude. Only the leading number is read, so text without one counts as
    // 0.
    double Num(const std::string& key, double dflt) const
    {
        auto it = opts.find(key);
        if (it == opts.end())
            return dflt;
        const double v = std::strtod(it->second.c_str(), nullptr);
        return std::isfinite(v) && std::fabs(v) < 1e6 ? v : dflt;
    }
    std::string Str(const std::string& key, const std::string& dflt) const
    {
        auto it = opts.find(key);
        return it == opts.end() ? dflt : it->second;
    }
};

// Reads "time:value" items parted by commas, such as 0:900,1.5:6000. Both numbers must use up
// their text, and times may repeat but not go back. Points are appended, so the caller passes an
// empty curve; empty text fails because no point results.
bool ParseCurve(const std::string& text, Curve& c)
{
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t colon = item.find(':');
        if (colon == std::string::npos)
            return false;
        char* e1 = nullptr;
        char* e2 = nullptr;
        const std::string a = item.substr(0, colon), b = item.substr(colon + 1);
        double t = std::strtod(a.c_str(), &e1), v = std::strtod(b.c_str(), &e2);
        if (!e1 || *e1 || !e2 || *e2 || a.empty() || b.empty())
            return false;
        if (!c.points.empty() && t < c.points.back().first)
            return false;
        c.points.emplace_back(t, v);
    }
    return !c.points.empty();
}

// Attack, optional exponential decay, and a release at the end of the span.
struct Envelope {
    double start = 0, end = 1, attack = 0.002, decay = 0, release = 0.01, amp = 1;
    explicit Envelope(const Layer& l, double length)
    {
        start = l.Num("start", 0);
        end = l.Num("end", length);
        // The floors on attack and release keep the divisions in At away from zero and leave a
        // ramp of at least half a millisecond.
        attack = std::max(0.0005, l.Num("attack", 0.002));
        decay = l.Num("decay", 0);
        release = std::max(0.0005, l.Num("release", 0.01));
        amp = l.Num("amp", 1);
    }
    // The gain is a product of ramps, so attack and release may overlap in a short span without a
    // jump. Decay is a time constant counted from the end of the attack: with decay 0.5, the gain
    // is down to about 0.37 half a second later. An end at or before the start gives silence.
    double At(double t) const
    {
        if (t < start || t >= end)
            return 0;
        const double u = t - start;
        double g = u < attack ? u / attack : 1.0;
        if (decay > 0 && u > attack)
            g *= std::exp(-(u - attack) / decay);
        const double left = end - t;
        if (left < release)
            g *= left / release;
        return g * amp;
    }
};

// One sample of a band-limited waveform at the given phase (cycles) and
// frequency: harmonics stop below the Nyquist frequency.
double Wave(const std::string& wave, double phase, double freq)
{
    const double x = 2 * PI * phase;
    if (wave == "sine")
        return std::sin(x);
    // The inner floor guards the division when deep vibrato pushes the frequency to zero or below;
    // the outer one keeps the fundamental at high pitches.
    const int maxK = std::max(1, static_cast<int>(10000.0 / std::max(freq, 1.0)));
    double s = 0;
    if (wave == "square") {
        for (int k = 1; k <= maxK; k += 2)
            s += std::sin(k * x) / k;
        return s * (4 / PI) * 0.8;
    }
    if (wave == "triangle") {
        double sign = 1;
        for (int k = 1; k <= maxK; k += 2, sign = -sign)
            s += sign * std::sin(k * x) / (double(k) * k);
        return s * (8 / (PI * PI));
    }
    if (wave == "pulse") {  // 25 % duty
        // The series leaves out the constant term, so the pulse swings around zero, roughly from
        // -0.25 to 0.75, and adds no offset to the mix.
        for (int k = 1; k <= maxK; ++k)
            s += std::sin(k * PI * 0.25) * std::cos(k * x) / k;
        return s * (2 / PI);
    }
    for (int k = 1; k <= maxK; ++k)  // saw
        s += std::sin(k * x) / k;
    return s * (2 / PI) * 0.8;
}

bool KnownWave(const std::string& w)
{
    return w == "sine" || w == "square" || w == "triangle" || w == "pulse" || w == "saw";
}

// A one-pole low-pass that carries its last output in y, so each signal needs an object of its
// own, fed once per sample. Callers get a high-pass by subtracting the result from the input.
struct OnePole {
    double y = 0;
    double Low(double x, double cutoff)
    {
        // The step towards the input follows from the cutoff; the cap at 0.45 of the sample rate
        // keeps the cutoff below the Nyquist frequency.
        const double a = 1.0 - std::exp(-2 * PI * std::min(cutoff, RATE * 0.45) / RATE);
        y += a * (x - y);
        return y;
    }
};

// A band-pass biquad (constant peak gain).
struct BandPass {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Must be called before Run, since the zero default coefficients give silence. q has to be
    // above zero; a higher one narrows the band. The middle input coefficient of this filter is
    // zero, which is why there is no b1.
    void Set(double freq, double q)
    {
        const double w = 2 * PI * std::min(freq, RATE * 0.45) / RATE;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double Run(double x)
    {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Adds one oscillator to out, leaving what other layers put there. RenderNotes also calls it once
// per note, with the note's times and pitch written into the options.
void RenderTone(const Layer& l, double length, std::vector<double>& out)
{
    const Envelope env(l, length);
    const std::string wave = l.Str("wave", "sine");
    const double f1 = std::clamp(l.Num("freq", 440), 1.0, 11000.0);
    const double f2 = std::clamp(l.Num("freq2", f1), 1.0, 11000.0);
    const double vibRate = l.Num("vibrato", 0), vibDepth = l.Num("depth", 0);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / RATE;
        const double g = env.At(t);
        const double span = std::max(1e-6, env.end - env.start);
        const double k = std::clamp((t - env.start) / span, 0.0, 1.0);
        // The glide is geometric, so equal times cover equal musical intervals: from 220 to 880
        // Hz, the middle of the span is at 440, not 550. Without freq2 the ratio is 1 and the
        // pitch stays put.
        double f = f1 * std::pow(f2 / f1, k);
        if (vibRate > 0)
            f *= 1 + vibDepth * std::sin(2 * PI * vibRate * t);
        if (g != 0)
            out[i] += g * Wave(wave, phase, f);
        // Phase is summed step by step instead of computed as f * t, because with a changing f the
        // product would jump and bend the pitch. Dropping whole cycles keeps the number small and
        // leaves the waveform unchanged.
        phase += f / RATE;
        phase -= std::floor(phase);
    }
}

void RenderNoise(const Layer& l, double length, std::vector<double>& out)
{
    const Envelope env(l, length);
    Random rnd(static_cast<uint32_t>(l.Num("seed", 1)));
    const double lp1 = std::clamp(l.Num("lowpass", 8000), 1.0, 11000.0);
    const double lp2 = std::clamp(l.Num("lowpass2", lp1), 1.0, 11000.0);
    const double hp = l.Num("highpass", 20);
    OnePole low, low2, high;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / RATE;
        const double span = std::max(1e-6, env.end - env.start);
        const double k = std::clamp((t - env.start) / span, 0.0, 1.0);
        const double cutoff = lp1 * std::pow(lp2 / lp1, k);
        // Two low-passes in a row give a steeper slope than one. Both share a cutoff that glides
        // geometrically like the pitch in RenderTone, and the line below takes out what lies under
        // the high-pass cutoff.
        double x = low2.Low(low.Low(rnd.Signed(), cutoff), cutoff);
        x -= high.Low(x, hp);
        out[i] += env.At(t) * x * 2.0;
    }
}

// A four-stroke engine: the firing frequency follows the rpm curve; its
// harmonics fall off above a cutoff that opens with the revs, with a half
// order for the lumpy beat and breath noise pulsed by the firing.
void RenderEngine(const Layer& l, double length, std::vector<double>& out, Curve rpm, Curve vol)
{
    const Envelope env(l, length);
    const double cylinders = std::clamp(l.Num("cylinders", 4), 1.0, 16.0);
    Random rnd(static_cast<uint32_t>(l.Num("seed", 7)));
    double phase = 0, jitter = 0;
    OnePole breath, breath2;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / RATE;
        // An empty volume curve means full level. It needs its own test, because Curve::At returns
        // 0 for an empty curve and would mute the layer.
        const double g = env.At(t) * (vol.points.empty() ? 1.0 : vol.At(t));
        const double r = std::clamp(rpm.At(t), 0.0, 20000.0);
        // Noise smoothed into a slow wander, typically within a few percent, so that the firing
        // rate is never perfectly steady.
        jitter = jitter * 0.999 + rnd.Signed() * 0.002;
        // Each cylinder fires once in two turns: 3000 rpm is 50 turns a second, which with four
        // cylinders makes 100 firings a second.
        const double f0 = r / 60.0 * cylinders / 2.0 * (1 + jitter);
        const double cutoff = 300 + r * 0.35;
        const double x = 2 * PI * phase;
        double s = 0;
        for (int k = 1; k * f0 < std::min(cutoff * 3, 9000.0); ++k) {
            const double fk = k * f0;
            // Halves a harmonic that lies right at the cutoff. At 3000 rpm the cutoff is 300 +
            // 1050 = 1350 Hz.
            const double roll = 1.0 / (1.0 + (fk / cutoff) * (fk / cutoff));
            // The offset of 0.7 radians per harmonic keeps the partials from all lining up at
            // phase zero.
            s += roll * std::sin(k * x + k * 0.7) / std::sqrt(double(k));
        }
        s += 0.5 * std::sin(0.5 * x);                       // half order
        // Runs from 0 to 1 and peaks once per firing, so the breath noise below comes in puffs.
        const double pulse = 0.5 + 0.5 * std::cos(x);
        s += breath2.Low(breath.Low(rnd.Signed(), cutoff * 1.2), cutoff * 1.2) * pulse * 2.5;
        out[i] += g * s * 0.35;
        phase += f0 / RATE;
        // The half order needs two firing cycles for one of its own. Wrapping at 1 would flip its
        // sign at each wrap and click.
        if (phase > 2.0)
            phase -= 2.0;   // keeps the half order continuous
    }
}

// A crowd: many band-passed noise voices, each swelling on its own slow
// random contour, with hand claps scattered over it.
void RenderCrowd(const Layer& l, double length, std::vector<double>& out)
{
    const Envelope env(l, length);
    Random rnd(static_cast<uint32_t>(l.Num("seed", 3)));
    const int voices = std::clamp(static_cast<int>(l.Num("voices", 24)), 1, 64);
    const double claps = std::clamp(l.Num("claps", 0), 0.0, 500.0);   // claps per second
    std::vector<double> mix(out.size(), 0.0);
    for (int v = 0; v < voices; ++v) {
        BandPass bp;
        const double centre = 350 + rnd.Uniform() * 2200;
        bp.Set(centre, 3 + rnd.Uniform() * 5);
        const double rate = 0.6 + rnd.Uniform() * 2.5;
        const double offset = rnd.Uniform();
        const double level = 0.5 + rnd.Uniform() * 0.5;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i / RATE;
            // Swings between 0.1 and 1, so a voice never drops out fully; the random offset keeps
            // the voices from swelling together.
            const double contour = 0.55 + 0.45 * std::sin(2 * PI * (rate * t + offset));
            mix[i] += bp.Run(rnd.Signed()) * contour * level;
        }
    }
    // Unrelated noises add up with the square root of their number, so this holds the level about
    // even: 16 voices are scaled by 0.75, 64 by 0.375. It is applied before shouts and claps are
    // added, which keep their own levels.
    const double norm = 3.0 / std::sqrt(double(voices));
    for (size_t i = 0; i < out.size(); ++i)
        mix[i] *= norm;
    // Voiced shouts: a buzzing voice on an "ah" formant pair, its pitch
    // rising into the shout and falling away.
    const int yells = std::clamp(static_cast<int>(l.Num("yells", 0)), 0, 64);
    for (int y = 0; y < yells; ++y) {
        const double at = env.start + rnd.Uniform() * 0.8;
        const double dur = 0.5 + rnd.Uniform() * 0.9;
        const double pitch = 160 + rnd.Uniform() * 260;
        const double level = 0.25 + rnd.Uniform() * 0.35;
        BandPass f1, f2;
        f1.Set(650 + rnd.Uniform() * 200, 5);
        f2.Set(1100 + rnd.Uniform() * 300, 6);
        double phase = 0;
        // The clamp allows a start right at the end of the buffer; the bound in the loop then adds
        // nothing, and also cuts a shout that would run past the end.
        const size_t first = static_cast<size_t>(std::clamp(at, 0.0, length) * RATE);
        const size_t count = static_cast<size_t>(dur * RATE);
        for (size_t k = 0; k < count && first + k < mix.size(); ++k) {
            const double u = double(k) / count;
            const double f = pitch * (1.0 + 0.25 * std::sin(PI * u) - 0.1 * u);
            const double g = std::sin(PI * std::min(1.0, u * 4)) * (u < 0.25 ? 1.0 : 1.0 - (u - 0.25) / 0.75);
            // A plain sawtooth from -1 to 1, rich in harmonics for the two band-passes to pick
            // from.
            const double buzz = 2.0 * phase - 1.0;
            phase += f / RATE;
            phase -= std::floor(phase);
            mix[first + k] += (f1.Run(buzz) + 0.6 * f2.Run(buzz)) * g * level * 2.5;
        }
    }
    if (claps > 0) {
        const double total = claps * (env.end - env.start);
        // The fraction is dropped: 2.5 claps a second over 3 s makes 7 claps. An envelope that
        // ends before it starts makes none.
        for (int c = 0; c < static_cast<int>(total); ++c) {
            const double at = std::clamp(env.start + rnd.Uniform() * (env.end - env.start), 0.0, length);
            const double level = 0.3 + rnd.Uniform() * 0.7;
            const size_t first = static_cast<size_t>(at * RATE);
            OnePole hp;
            // A burst of 20 ms with the lows taken out. It fades with a time constant of 4 ms, so
            // it is below one percent of its starting level when it stops.
            for (size_t k = 0; k < static_cast<size_t>(0.02 * RATE) && first + k < mix.size(); ++k) {
                double x = rnd.Signed();
                x -= hp.Low(x, 900);
                mix[first + k] += x * level * std::exp(-double(k) / (0.004 * RATE)) * 0.45;
            }
        }
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i] += mix[i] * env.At(i / RATE);
}

// Note names such as c5, f#4, eb5, r; chords as c5/e5/g5; ":8" gives the length.
bool ParseNoteToken(const std::string& tok, std::vector<double>& freqs, double& beats)
{
    size_t colon = tok.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string len = tok.substr(colon + 1);
    char* end = nullptr;
    const double d = std::strtod(len.c_str(), &end);
    if (len.empty() || !end || (*end && *end != '.') || d <= 0)
        return false;
    // A quarter note is one beat, so a length of 8 gives 0.5 and a length of 1 gives 4.
    beats = 4.0 / d;
    if (*end == '.')
        beats *= 1.5;
    freqs.clear();
    std::stringstream in(tok.substr(0, colon));
    std::string name;
    while (std::getline(in, name, '/')) {
        if (name == "r")
            continue;
        // Semitones above c for the letters a to g, in that order.
        static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7};
        if (name.empty() || name[0] < 'a' || name[0] > 'g')
            return false;
        int pc = pcs[name[0] - 'a'];
        size_t i = 1;
        // The first letter is already taken, so a "b" here is a flat: b5 is a plain b, while bb5
        // is b flat. Something must follow the sign, and the check below allows exactly one octave
        // digit.
        if (i < name.size() && (name[i] == '#' || name[i] == 'b') && i + 1 < name.size()) {
            pc += name[i] == '#' ? 1 : -1;
            ++i;
        }
        if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i])) || i + 1 != name.size())
            return false;
        // For a4 this is (4 + 1) * 12 + 9 = 69, the key tuned to 440 Hz on the next line.
        const int key = (name[i] - '0' + 1) * 12 + pc;  // c4 = 60
        freqs.push_back(440.0 * std::pow(2.0, (key - 69) / 12.0));
    }
    return true;
}

// Plays the tokens one after another, each as a tone layer that inherits wave, envelope and
// vibrato from this one. An empty list succeeds and adds nothing.
bool RenderNotes(const Layer& l, double length, std::vector<double>& out, std::string& error)
{
    const double tempo = l.Num("tempo", 120);
    const double beat = 60.0 / std::max(30.0, tempo);
    const double start = l.Num("start", 0);
    const double gate = std::clamp(l.Num("gate", 0.9), 0.1, 1.0);
    std::stringstream in(l.Str("notes", ""));
    std::string tok;
    double at = start;
    while (std::getline(in, tok, ',')) {
        std::vector<double> freqs;
        double beats = 0;
        if (!ParseNoteToken(tok, freqs, beats)) {
            error = "bad note " + tok;
            return false;
        }
        for (double f : freqs) {
            // Works on a copy, since start, end and freq are replaced for each note. freq2 is
            // dropped because every note would otherwise glide to that same pitch.
            Layer tone = l;
            tone.opts["start"] = std::to_string(at);
            // The gate shortens only the sounding part, not the step to the next note: at tempo
            // 120 with gate 0.9, a quarter sounds for 0.45 s of its 0.5 s. Notes beyond the length
            // get an end before their start and stay silent.
            tone.opts["end"] = std::to_string(std::min(length, at + beats * beat * gate));
            tone.opts["freq"] = std::to_string(f);
            tone.opts.erase("freq2");
            RenderTone(tone, length, out);
        }
        at += beats * beat;
    }
    return true;
}

// Saturation: the mix scaled so that its loudest sample meets tanh at
// `drive`, then bent by tanh. The loud head of an impact is squeezed and
// the quieter tail keeps its shape, so the effect holds more of its peak
// level for longer and gains overtones.
void SoftClip(std::vector<double>& mix, double drive)
{
    double top = 0;
    for (double v : mix)
        top = std::max(top, std::fabs(v));
    // A silent mix is left alone, as the division below needs a peak above zero.
    if (top <= 0)
        return;
    for (double& v : mix)
        v = std::tanh(drive * v / top);
}

}  // namespace

// Returns 0, or -1 with a message that names the recipe. samples is written only in the last step,
// so a failed call leaves it as it was.
int SynthesiseEffect(const std::string& path, std::vector<int16_t>& samples, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return -1;
    }
    // These hold when the recipe does not set them; a drive of 0 means no saturation, and a drive
    // line cannot set it back to 0. If a setting is repeated, the last line counts.
    double length = 1.0, peak = 0.8, drive = 0.0;
    std::vector<Layer> layers;
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        size_t hash = raw.find('#');
        // A hash starts a comment only at the start of the line or after white space, so that a
        // sharp inside notes=f#4:8 survives.
        if (hash != std::string::npos && (hash == 0 || std::isspace(static_cast<unsigned char>(raw[hash - 1]))))
            raw.resize(hash);
        std::istringstream ls(raw);
        std::string word;
        if (!(ls >> word))
            continue;
        auto fail = [&](const std::string& m) {
            error = path + ":" + std::to_string(line) + ": " + m;
            return -1;
        };
        if (word == "drive") {
            if (!(ls >> drive) || drive < MIN_DRIVE || drive > MAX_DRIVE)
                return fail("drive needs a number from 1 to 20");
            continue;
        }
        if (word == "length" || word == "peak") {
            double v = 0;
            if (!(ls >> v))
                return fail(word + " needs a number");
            if (word == "length") {
                if (v <= 0 || v > MAX_LENGTH_S)
                    return fail("length must be above 0 and at most 10 s");
                length = v;
            } else {
                if (v <= 0 || v > 0.98)
                    return fail("peak must be above 0 and at most 0.98");
                peak = v;
            }
            continue;
        }
        if (word != "layer")
            return fail("unknown line " + word);
        Layer l;
        l.line = line;
        if (!(ls >> l.type))
            return fail("layer needs a type");
        if (l.type != "tone" && l.type != "noise" && l.type != "engine" && l.type != "crowd" && l.type != "notes")
            return fail("unknown layer type " + l.type);
        std::string opt;
        while (ls >> opt) {
            size_t eq = opt.find('=');
            if (eq == std::string::npos || eq == 0)
                return fail("option " + opt + " needs key=value");
            // A key given twice keeps its last value. Options are split at white space, so a value
            // cannot contain any.
            l.opts[opt.substr(0, eq)] = opt.substr(eq + 1);
        }
        if (l.opts.count("wave") && !KnownWave(l.opts["wave"]))
            return fail("unknown wave " + l.opts["wave"]);
        layers.push_back(l);
    }
    if (layers.empty()) {
        error = path + ": no layers";
        return -1;
    }
    // Sized only now, so a length line may stand after the layers it applies to.
    std::vector<double> mix(static_cast<size_t>(length * RATE), 0.0);
    for (const Layer& l : layers) {
        if (l.type == "tone") {
            RenderTone(l, length, mix);
        } else if (l.type == "noise") {
            RenderNoise(l, length, mix);
        } else if (l.type == "engine") {
            Curve rpm, vol;
            // rpm is required, since a missing one reads as empty text and fails to parse; vol is
            // parsed only when given.
            if (!ParseCurve(l.Str("rpm", ""), rpm) || (l.opts.count("vol") && !ParseCurve(l.Str("vol", ""), vol))) {
                error = path + ":" + std::to_string(l.line) + ": rpm=T:RPM,... (and vol=T:LEVEL,...) expected";
                return -1;
            }
            RenderEngine(l, length, mix, rpm, vol);
        } else if (l.type == "crowd") {
            RenderCrowd(l, length, mix);
        } else if (!RenderNotes(l, length, mix, error)) {
            error = path + ":" + std::to_string(l.line) + ": " + error;
            return -1;
        }
    }
    if (drive > 0)
        SoftClip(mix, drive);
    // A short fade at both ends keeps the file free of clicks.
    const size_t edge = std::min(mix.size() / 2, static_cast<size_t>(0.003 * RATE));
    for (size_t i = 0; i < edge; ++i) {
        mix[i] *= double(i) / edge;
        mix[mix.size() - 1 - i] *= double(i) / edge;
    }
    double top = 0;
    for (double v : mix)
        top = std::max(top, std::fabs(v));
    if (top <= 0) {
        error = path + ": the effect is silent";
        return -1;
    }
    // With peak 0.8 the loudest sample lands on 26214 of 32767.
    const double scale = peak * 32767.0 / top;
    samples.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * scale, -32767.0, 32767.0)));
    return 0;
}

// Renders a fixed list of effects from srcDir/sfx into outDir/data. The first failure ends the
// run, and files written before it stay in place.
int BuildEffects(const std::string& srcDir, const std::string& outDir)
{
    static const char* const NAMES[6] = {"gtr22", "cdl22", "cdh22", "hit22", "glmu22", "glsc22"};
    for (const char* name : NAMES) {
        std::vector<int16_t> samples;
        std::string error;
        if (SynthesiseEffect(srcDir + "/sfx/" + name + ".txt", samples, error) != 0) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return -1;
        }
        if (WriteWholeFile(outDir + "/data/" + name + ".wav", MakeWav(samples, EFFECT_RATE)) != 0)
            return -1;
    }
    return 0;
}
