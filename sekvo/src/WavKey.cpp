// WavKey: MIDI programs played by wave samples on 32 voices.
#include "WavKey.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "SoundBuffer.h"
#include "WavKeyDefinition.h"
#include "WavKeyTables.h"
#include "WaveFile.h"

namespace sekvo {

int wavKeyOn = 0;

namespace {

constexpr int PROGRAMS = 128;
constexpr int CHANNELS = 16;

struct SetRecord {
    int reserved = 0;
    int releaseStep = 0;
};

struct VoiceRecord {
    int state = 0;  // 0 held, 1 released
    int reserved = 0;
    int releaseStep = 0;
    int volume = 0;
};

int firstVoice[PROGRAMS];
int voiceTotal[PROGRAMS];
int sampleCount[PROGRAMS];
int rootNote[PROGRAMS][WAVKEY_SAMPLES_MAX];
int topNote[PROGRAMS][WAVKEY_SAMPLES_MAX];
SetRecord setRecord[PROGRAMS];
int voiceBuffer[WAVKEY_VOICES];
int voiceActive[WAVKEY_VOICES];
VoiceRecord voiceRecord[WAVKEY_VOICES];
int noteMap[CHANNELS][128];
int channelFlag[CHANNELS];
int frequencyTable[120];

struct TablesInit {
    TablesInit() {
        for (int& b : voiceBuffer) b = -1;
        for (int p = 0; p < PROGRAMS; ++p) {
            firstVoice[p] = voiceTotal[p] = -1;
            for (int k = 0; k < WAVKEY_SAMPLES_MAX; ++k) rootNote[p][k] = topNote[p][k] = -1;
        }
        for (auto& row : noteMap)
            for (int& v : row) v = -1;
    }
} tablesInit;

void BuildFrequencyTable() {
    for (int k = 0; k < 10; ++k) {
        double x = 27.5 * std::pow(2.0, k);
        for (int j = 0; j < 12; ++j) {
            frequencyTable[12 * k + j] = int(x);
            x = x * 1.05946309435;
        }
    }
}

void SilenceVoice(int v) {
    voiceActive[v] = 0;
    BufferSetVolume(voiceBuffer[v], VOLUME_SILENT);
    BufferStop(voiceBuffer[v]);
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

void WavKeyReset() {
    for (int p = 0; p < PROGRAMS; ++p) {
        firstVoice[p] = -1;
        voiceTotal[p] = -1;
        sampleCount[p] = 0;
        for (int k = 0; k < WAVKEY_SAMPLES_MAX; ++k) rootNote[p][k] = topNote[p][k] = -1;
    }
    for (auto& row : noteMap)
        for (int& v : row) v = -1;
    for (int& f : channelFlag) f = 0;
    for (int v = 0; v < WAVKEY_VOICES; ++v) {
        voiceActive[v] = 0;
        BufferRelease(voiceBuffer[v]);
        voiceBuffer[v] = -1;
    }
}

void WavKeyReleaseAll() { WavKeyReset(); }

bool WavKeyProgramChange(int ch, int program) {
    if (ch < 0 || ch >= CHANNELS) return false;
    bool routed = wavKeyOn && program >= 0 && program < PROGRAMS && firstVoice[program] != -1;
    channelFlag[ch] = routed ? 1 : 0;
    return routed;
}

bool WavKeyChannelRouted(int ch) { return ch >= 0 && ch < CHANNELS && channelFlag[ch]; }

int WavKeyNoteFrequency(int note) { return frequencyTable[note + 3]; }

void WavKeyNoteOn(int ch, int note, int velocity, int program, int pan, double level) {
    if (ch < 0 || ch >= CHANNELS || note < 0 || note > WAVKEY_NOTE_MAX) return;
    if (program < 0 || program >= PROGRAMS) return;
    const double span = (1.0 - level) * 5000;
    const int count = sampleCount[program];
    if (count <= 0) return;
    const int v = voiceTotal[program] / count;
    int k = 0;
    while (k < count && topNote[program][k] < note) ++k;
    if (k == count) return;
    const int root = rootNote[program][k];
    if (root < 0 || root > WAVKEY_NOTE_MAX) return;
    const int first = firstVoice[program] + k * v;

    int voice = noteMap[ch][note];
    if (voice < 0) {
        for (int j = 0; j < v; ++j) {
            if (!voiceActive[first + j]) {
                voice = first + j;
                break;
            }
        }
    }
    if (voice < 0 || voice >= WAVKEY_VOICES) return;
    voiceActive[voice] = 1;
    noteMap[ch][note] = voice;
    const int h = voiceBuffer[voice];
    if (h < 0) return;

    int volume = int(velocity * (1.0 / 127) * span) - int(span);
    if (volume > 0) volume = 0;
    volume -= 50;
    BufferSetVolume(h, VOLUME_SILENT);
    BufferSetPan(h, int(pan * (1.0 / 127) * 800) - 400);
    BufferSetFrequency(h, int(double(frequencyTable[note + 3]) / frequencyTable[root + 3] * 44100));
    voiceRecord[voice] = {0, setRecord[program].reserved, setRecord[program].releaseStep, volume};
    BufferRewind(h);
    BufferPlay(h);
    BufferSetVolume(h, volume);
}

void WavKeyNoteOff(int ch, int note) {
    if (ch < 0 || ch >= CHANNELS || note < 0 || note > 127) return;
    int voice = noteMap[ch][note];
    if (voice < 0 || voiceBuffer[voice] < 0) return;
    noteMap[ch][note] = -1;
    voiceRecord[voice].state = 1;
}

void WavKeyReleaseStep() {
    if (!wavKeyOn) return;
    for (int v = 0; v < WAVKEY_VOICES; ++v) {
        if (!voiceActive[v] || voiceRecord[v].state != 1) continue;
        int volume = BufferVolume(voiceBuffer[v]);
        if (volume < -3000) {
            SilenceVoice(v);
        } else {
            BufferSetVolume(voiceBuffer[v], volume - voiceRecord[v].releaseStep);
        }
    }
}

void WavKeyAllOff() {
    if (!wavKeyOn) return;
    for (int v = 0; v < WAVKEY_VOICES; ++v) {
        if (voiceActive[v]) SilenceVoice(v);
    }
}

int WavKeyLoadDefinition(const char* path) {
    WavKeyReset();
    BuildFrequencyTable();
    std::string text;
    if (!path || !ReadWholeFile(path, text)) return 5;
    for (int& f : channelFlag) f = 0;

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
                if (voiceBuffer[v] < 0) {
                    first = v;
                    break;
                }
            }
            // Refused: a program outside 0..127, no voice per sample, no free voice.
            if (p < 0 || p >= PROGRAMS || perSample < 1 || first < 0) return 1;
            setRecord[p].reserved = fields.size() > 2 ? WavKeyNumber(fields[2]) : 0;
            setRecord[p].releaseStep = fields.size() > 3 ? WavKeyNumber(fields[3]) : 0;
            sampleCount[p] = 0;
            voiceTotal[p] = 0;
            firstVoice[p] = first;
            s = 1;
            continue;
        }
        if (s < 1) continue;
        const int k = s - 1;
        if (k >= WAVKEY_SAMPLES_MAX) return 1;
        rootNote[p][k] = fields.size() > 1 ? WavKeyNumber(fields[1]) : 0;
        topNote[p][k] = fields.size() > 2 ? WavKeyNumber(fields[2]) : 0;
        voiceTotal[p] += perSample;
        if (firstVoice[p] + voiceTotal[p] >= WAVKEY_VOICES) return 1;
        const int base = firstVoice[p] + k * perSample;
        WaveData wave;
        int h = ReadWaveFile(fields[0].c_str(), wave) ? BufferCreate(wave) : -1;
        if (h < 0) {
            WavKeyReset();
            return 5;
        }
        voiceBuffer[base] = h;
        for (int j = 1; j < perSample; ++j) {
            int d = BufferDuplicate(h);
            if (d < 0) {
                WavKeyReset();
                return 1;
            }
            voiceBuffer[base + j] = d;
        }
        ++s;
        ++sampleCount[p];
    }
    return 0;
}

int WavKeyVoiceOf(int ch, int note) { return (ch >= 0 && ch < CHANNELS && note >= 0 && note < 128) ? noteMap[ch][note] : -1; }
int WavKeyVoiceBuffer(int voice) { return voice >= 0 && voice < WAVKEY_VOICES ? voiceBuffer[voice] : -1; }
bool WavKeyVoiceActive(int voice) { return voice >= 0 && voice < WAVKEY_VOICES && voiceActive[voice]; }

}  // namespace sekvo
