// WavKey: MIDI programs played by wave samples on 32 voices.
#include "WavKey.h"

#include <cmath>
#include <mutex>
#include <cstdio>
#include <string>

#include "SeqHooks.h"
#include "SoundBuffer.h"
#include "TestApi.h"
#include "WavKeyDefinition.h"
#include "WavKeyTables.h"
#include "WaveFile.h"

namespace sekvo {

int wavKeyOn = 0;

namespace {

void (*loadHook)() = nullptr;

constexpr int PROGRAMS = 128;
constexpr int CHANNELS = 16;

// Per-program values from the '@' row. WavKeyNoteOn copies them into the voice, so a sounding note
// carries its own release step.
struct SetRecord {
    // Kept: read from the set header and carried into each voice's record,
    // but it plays no part in the sound.
    int reserved = 0;
    int releaseStep = 0;
};

struct VoiceRecord {
    int state = 0;  // 0 held, 1 released
    int reserved = 0;
    int releaseStep = 0;
    int volume = 0;
};

// What a definition load fills: the wave sets and the voices' buffers. The
// load fills one of these without the sequencer lock and installs it under
// the lock.
struct SetTables {
    // Program p owns voiceTotal[p] consecutive voices from firstVoice[p], shared equally among its
    // samples. With two samples of 4 voices from voice 0, sample 0 has voices 0 to 3 and sample 1
    // has 4 to 7. A firstVoice of -1 means the program has no set.
    int firstVoice[PROGRAMS];
    int voiceTotal[PROGRAMS];
    int sampleCount[PROGRAMS];
    int rootNote[PROGRAMS][WAVKEY_SAMPLES_MAX];
    int topNote[PROGRAMS][WAVKEY_SAMPLES_MAX];
    SetRecord setRecord[PROGRAMS];
    int voiceBuffer[WAVKEY_VOICES];

    SetTables() {
        for (int& b : voiceBuffer) b = -1;
        Clear();
    }
    // The reset values of the sets (the buffers are left to the caller).
    void Clear() {
        for (int p = 0; p < PROGRAMS; ++p) {
            firstVoice[p] = -1;
            voiceTotal[p] = -1;
            sampleCount[p] = 0;
            for (int k = 0; k < WAVKEY_SAMPLES_MAX; ++k) rootNote[p][k] = topNote[p][k] = -1;
        }
    }
    // There is no destructor, and copying the struct copies only the handles, so just one copy may
    // release them.
    void ReleaseBuffers() {
        for (int& b : voiceBuffer) {
            BufferRelease(b);
            b = -1;
        }
    }
};

SetTables sets;  // in use by the tick
// Stays 1 while a released note fades; SilenceVoice or a reset clears it.
int voiceActive[WAVKEY_VOICES];
VoiceRecord voiceRecord[WAVKEY_VOICES];
// The voice a held note plays on, or -1. Note-off clears the entry at once, before the voice has
// faded.
int noteMap[CHANNELS][128];
int channelFlag[CHANNELS];
int frequencyTable[120];

struct TablesInit {
    // Voice 0 is a valid voice, so zero-filled statics would make each note look as if it were
    // already playing there.
    TablesInit() {
        for (auto& row : noteMap)
            for (int& v : row) v = -1;
    }
} tablesInit;

// Each octave restarts from an exact doubling of 27.5, so the rounding of the semitone factor does
// not build up across octaves. Readers index with note + 3: note 69 is entry 72, the start of
// octave 6, or 1760. Pitch uses only the ratio of two entries.
void BuildFrequencyTable() {
    for (int k = 0; k < 10; ++k) {
        double x = 27.5 * std::pow(2.0, k);
        for (int j = 0; j < 12; ++j) {
            frequencyTable[12 * k + j] = int(x);
            x = x * 1.05946309435;
        }
    }
}

// Makes the voice free for another note-on; its buffer stays loaded.
void SilenceVoice(int v) {
    voiceActive[v] = 0;
    BufferSetVolume(sets.voiceBuffer[v], VOLUME_SILENT);
    BufferStop(sets.voiceBuffer[v]);
}

bool ReadWholeFile(const char* path, std::string& text) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        if (text.size() > (16u << 20)) break;  // no definition is this large
    }
    std::fclose(f);
    return true;
}

}  // namespace

// Voice numbers in noteMap and the active flags refer to the buffers released here, so they are
// cleared together. Channel flags go too: after a load, a channel plays waves only once a new
// program change routes it.
void WavKeyReset() {
    sets.Clear();
    sets.ReleaseBuffers();
    for (auto& row : noteMap)
        for (int& v : row) v = -1;
    for (int& f : channelFlag) f = 0;
    for (int& a : voiceActive) a = 0;
}

void WavKeyReleaseAll() { WavKeyReset(); }

bool WavKeyProgramChange(int ch, int program) {
    if (ch < 0 || ch >= CHANNELS) return false;
    bool routed = wavKeyOn && program >= 0 && program < PROGRAMS && sets.firstVoice[program] != -1;
    channelFlag[ch] = routed ? 1 : 0;
    return routed;
}

bool WavKeyChannelRouted(int ch) { return ch >= 0 && ch < CHANNELS && channelFlag[ch]; }

int WavKeyNoteFrequency(int note) { return frequencyTable[note + 3]; }

void WavKeyNoteOn(int ch, int note, int velocity, int program, int pan, double level) {
    if (ch < 0 || ch >= CHANNELS || note < 0 || note > WAVKEY_NOTE_MAX) return;
    if (program < 0 || program >= PROGRAMS) return;
    // At level 0.5 the span is 2500, and velocity 64 gives 1259 - 2500 - 50 = -1291. At level 1.0
    // the span is 0 and every velocity gives -50. Above 1.0 the span is negative, which is why a
    // positive result is cut to 0 below.
    const double span = (1.0 - level) * 5000;
    const int count = sets.sampleCount[program];
    if (count <= 0) return;
    const int v = sets.voiceTotal[program] / count;
    // Takes the first sample whose top note reaches the note, so a set's rows must come in rising
    // order of top note. With top notes 59 and 100, note 60 picks the second sample and note 101
    // plays nothing.
    int k = 0;
    while (k < count && sets.topNote[program][k] < note) ++k;
    if (k == count) return;
    const int root = sets.rootNote[program][k];
    if (root < 0 || root > WAVKEY_NOTE_MAX) return;
    const int first = sets.firstVoice[program] + k * v;

    // A note struck again while held restarts its own voice. Otherwise it needs a free voice in
    // its sample's range; when there is none the note is dropped, and no sounding voice is taken
    // over.
    int voice = noteMap[ch][note];
    if (voice < 0) {
        // A definition file's rows decide the voice ranges: a range that
        // would leave the voice table plays nothing.
        for (int j = 0; j < v && first + j >= 0 && first + j < WAVKEY_VOICES; ++j) {
            if (!voiceActive[first + j]) {
                voice = first + j;
                break;
            }
        }
    }
    if (voice < 0 || voice >= WAVKEY_VOICES) return;
    voiceActive[voice] = 1;
    noteMap[ch][note] = voice;
    const int h = sets.voiceBuffer[voice];
    if (h < 0) return;

    int volume = int(velocity * (1.0 / 127) * span) - int(span);
    if (volume > 0) volume = 0;
    volume -= 50;
    // The voice may still be sounding, so it is muted while pan, pitch and position change, and
    // gets its volume only after play has started.
    BufferSetVolume(h, VOLUME_SILENT);
    // Maps CC 10 to about -400..400: 0 gives -400 and 64 gives 3.
    BufferSetPan(h, int(pan * (1.0 / 127) * 800) - 400);
    // The root note plays at 44100, whatever rate the file has. With root 57 and note 69 the
    // entries are 880 and 1760, giving 88200.
    BufferSetFrequency(h, int(double(frequencyTable[note + 3]) / frequencyTable[root + 3] * 44100));
    voiceRecord[voice] = {0, sets.setRecord[program].reserved, sets.setRecord[program].releaseStep, volume};
    BufferRewind(h);
    BufferPlay(h);
    BufferSetVolume(h, volume);
}

// Only marks the voice as released; WavKeyReleaseStep fades it. As the mapping is gone, the same
// note struck again looks for another free voice while this one dies away.
void WavKeyNoteOff(int ch, int note) {
    if (ch < 0 || ch >= CHANNELS || note < 0 || note > 127) return;
    int voice = noteMap[ch][note];
    if (voice < 0 || sets.voiceBuffer[voice] < 0) return;
    noteMap[ch][note] = -1;
    voiceRecord[voice].state = 1;
}

void WavKeyReleaseStep() {
    if (!wavKeyOn) return;
    for (int v = 0; v < WAVKEY_VOICES; ++v) {
        if (!voiceActive[v] || voiceRecord[v].state != 1) continue;
        int volume = BufferVolume(sets.voiceBuffer[v]);
        if (volume < -3000) {
            SilenceVoice(v);
        } else {
            // Wide: a release step may be any int; the buffer keeps -10000 .. 0.
            long long next = (long long)volume - voiceRecord[v].releaseStep;
            if (next < VOLUME_SILENT) next = VOLUME_SILENT;
            if (next > 0) next = 0;
            BufferSetVolume(sets.voiceBuffer[v], int(next));
        }
    }
}

// Uses the same test as WavKeyReleaseStep; change both together.
bool WavKeyReleasing() {
    if (!wavKeyOn) return false;
    for (int v = 0; v < WAVKEY_VOICES; ++v) {
        if (voiceActive[v] && voiceRecord[v].state == 1) return true;
    }
    return false;
}

// Cuts held and fading voices alike, without a release.
void WavKeyAllOff() {
    if (!wavKeyOn) return;
    for (int v = 0; v < WAVKEY_VOICES; ++v) {
        if (voiceActive[v]) SilenceVoice(v);
    }
}

namespace {

// Reads a definition and its WAVE files into t (whose buffers start empty).
// An error that resets the tables leaves t cleared and without buffers.
int LoadInto(const char* path, SetTables& t) {
    std::string text;
    if (!path || !ReadWholeFile(path, text)) return 5;

    int s = -1;
    int p = 0, perSample = 0;
    for (const std::string& line : WavKeyLines(text)) {
        if (line[0] == '*') continue;
        std::vector<std::string> fields = WavKeyFields(line);
        if (line[0] == '@') {
            if (s == 1) return 1;  // the previous set has no sample
            p = WavKeyNumber(fields[0].substr(1));
            perSample = fields.size() > 1 ? WavKeyNumber(fields[1]) : 0;
            int first = -1;
            for (int v = 0; v < WAVKEY_VOICES; ++v) {
                if (t.voiceBuffer[v] < 0) {
                    first = v;
                    break;
                }
            }
            // Refused: a program outside 0..127, no voice per sample, no free voice.
            if (p < 0 || p >= PROGRAMS || perSample < 1 || first < 0) return 1;
            t.setRecord[p].reserved = fields.size() > 2 ? WavKeyNumber(fields[2]) : 0;
            t.setRecord[p].releaseStep = fields.size() > 3 ? WavKeyNumber(fields[3]) : 0;
            t.sampleCount[p] = 0;
            t.voiceTotal[p] = 0;
            t.firstVoice[p] = first;
            s = 1;
            continue;
        }
        if (s < 1) continue;
        const int k = s - 1;
        if (k >= WAVKEY_SAMPLES_MAX) return 1;
        t.rootNote[p][k] = fields.size() > 1 ? WavKeyNumber(fields[1]) : 0;
        t.topNote[p][k] = fields.size() > 2 ? WavKeyNumber(fields[2]) : 0;
        // Counted wide: a voices-per-sample field may be as large as an int
        // holds, and the set's voices must end inside the voice table.
        const long long total = (long long)t.voiceTotal[p] + perSample;
        if (t.firstVoice[p] + total >= WAVKEY_VOICES) return 1;
        t.voiceTotal[p] = int(total);
        const int base = t.firstVoice[p] + k * perSample;  // base + perSample <= first + total < 32
        WaveData wave;
        int h = ReadWaveFile(fields[0].c_str(), wave) ? BufferCreate(wave) : -1;
        if (h < 0) {
            t.Clear();
            t.ReleaseBuffers();
            return 5;
        }
        t.voiceBuffer[base] = h;
        for (int j = 1; j < perSample; ++j) {
            int d = BufferDuplicate(h);
            if (d < 0) {
                t.Clear();
                t.ReleaseBuffers();
                return 1;
            }
            t.voiceBuffer[base + j] = d;
        }
        ++s;
        ++t.sampleCount[p];
    }
    return 0;
}

}  // namespace

// The result does not decide whether the tables are installed: on an error too, the old ones are
// dropped and WavKey goes on with whatever LoadInto left, which is nothing when the file cannot be
// read.
int WavKeyEnable(const char* path) {
    // Files are read without the lock, so a playing song goes on meanwhile
    // with the tables it had.
    SetTables loaded;
    int result = LoadInto(path, loaded);
    if (loadHook) loadHook();
    std::lock_guard<std::mutex> lock(SekvoLock());
    // Must come before the assignment, which would otherwise overwrite the old buffer handles and
    // leave them unreleased.
    WavKeyReset();
    BuildFrequencyTable();
    // Hands the buffers over to sets; loaded goes out of scope without releasing them.
    sets = loaded;
    wavKeyOn = 1;
    return result;
}

void TestSetWavKeyLoadHook(void (*hook)()) { loadHook = hook; }

int WavKeyVoiceOf(int ch, int note) { return (ch >= 0 && ch < CHANNELS && note >= 0 && note < 128) ? noteMap[ch][note] : -1; }
int WavKeyVoiceBuffer(int voice) { return voice >= 0 && voice < WAVKEY_VOICES ? sets.voiceBuffer[voice] : -1; }
bool WavKeyVoiceActive(int voice) { return voice >= 0 && voice < WAVKEY_VOICES && voiceActive[voice]; }

}  // namespace sekvo
