// The MIDI-file player: FluidSynth's player, synthesizer and audio driver
// with the General MIDI SoundFont, plus what the player lacks: loop marks and
// a millisecond position.
#include "xmidi.h"
#include "xmidi_test.h"

#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "SmfScan.h"

namespace {

constexpr double BASE_GAIN = 0.6;
constexpr int SAMPLE_RATE = 44100;

struct PlayerState {
    std::mutex lock;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    fluid_player_t* player = nullptr;
    xmidi::SmfInfo song;
    std::vector<uint8_t> image;
    int volume = 128;
    bool offline = false;
    // Without an audio device a thread renders into nothing at real time,
    // so the song still advances and its position is meaningful. With
    // XMIDI_AUDIO=file the same thread writes what it renders to a WAVE file.
    std::thread silentRenderer;
    std::atomic<bool> silentRunning{false};
    std::FILE* wave = nullptr;
    uint32_t waveBytes = 0;
};

PlayerState state;

// Loop points read by the player's tick callback (audio thread).
std::atomic<int> loopMarkTick{-1};
std::atomic<int> loopJumpTick{-1};

int OnTick(void* data, int tick) {
    auto* player = static_cast<fluid_player_t*>(data);
    int jump = loopJumpTick.load();
    if (jump >= 0 && tick >= jump) return fluid_player_seek(player, loopMarkTick.load());
    return FLUID_OK;
}

void QuietLog(int, const char*, void*) {}

const char* FindSoundFont() {
    const char* env = std::getenv("XMIDI_SOUNDFONT");
    if (!env || !*env) env = std::getenv("SEKVO_SOUNDFONT");
    if (env && *env) return env;
    static const char* candidates[] = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
    };
    for (const char* c : candidates) {
        if (std::FILE* f = std::fopen(c, "rb")) {
            std::fclose(f);
            return c;
        }
    }
    return nullptr;
}

void PutLe(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}

// A 44-byte header of 16-bit stereo PCM at SAMPLE_RATE holding dataBytes,
// written where the file stands.
void WriteWaveHeader(std::FILE* f, uint32_t dataBytes) {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutLe(h + 4, 36 + dataBytes, 4);
    PutLe(h + 16, 16, 4);
    PutLe(h + 20, 1, 2);
    PutLe(h + 22, 2, 2);
    PutLe(h + 24, SAMPLE_RATE, 4);
    PutLe(h + 28, SAMPLE_RATE * 4, 4);
    PutLe(h + 32, 4, 2);
    PutLe(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    PutLe(h + 40, dataBytes, 4);
    std::fwrite(h, 1, sizeof h, f);
}

void WriteWaveBlock(const float* left, const float* right, int frames) {
    std::vector<uint8_t> out(size_t(frames) * 4);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            float v = (c == 0 ? left : right)[i] * 32767.0f;
            v = v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v;
            PutLe(&out[size_t(i) * 4 + size_t(c) * 2], uint32_t(int32_t(v)) & 0xFFFF, 2);
        }
    }
    if (state.waveBytes > 0xFFFFFFFFu - 44 - out.size()) return;  // the format's size limit
    state.waveBytes += uint32_t(std::fwrite(out.data(), 1, out.size(), state.wave));
}

void SilentRender() {
    std::vector<float> left(512), right(512);
    auto next = std::chrono::steady_clock::now();
    const auto period = std::chrono::microseconds(512 * 1000000LL / SAMPLE_RATE);
    while (state.silentRunning.load()) {
        fluid_synth_write_float(state.synth, 512, left.data(), 0, 1, right.data(), 0, 1);
        if (state.wave) WriteWaveBlock(left.data(), right.data(), 512);
        next += period;
        std::this_thread::sleep_until(next);
    }
}

// XMIDI_AUDIO=file: the output goes to XMIDI_AUDIO_FILE (default "xmidi.wav")
// instead of a sound card, at real time, for listening to or measuring a run.
void OpenWaveFile() {
    const char* name = std::getenv("XMIDI_AUDIO_FILE");
    state.wave = std::fopen(name && *name ? name : "xmidi.wav", "wb");
    state.waveBytes = 0;
    if (state.wave) WriteWaveHeader(state.wave, 0);
}

void CloseWaveFile() {
    if (!state.wave) return;
    // The sizes are known now; a pipe cannot be rewound and keeps its first header.
    if (std::fseek(state.wave, 0, SEEK_SET) == 0) WriteWaveHeader(state.wave, state.waveBytes);
    std::fclose(state.wave);
    state.wave = nullptr;
}

void ApplyVolumeLocked() {
    if (state.synth) fluid_synth_set_gain(state.synth, float(BASE_GAIN * state.volume / 128.0));
}

void DropPlayerLocked() {
    loopJumpTick = -1;
    loopMarkTick = -1;
    if (state.player) {
        fluid_player_stop(state.player);
        delete_fluid_player(state.player);
        state.player = nullptr;
    }
    if (state.synth) fluid_synth_all_sounds_off(state.synth, -1);
}

}  // namespace

extern "C" {

int XMIDIOpen(void) {
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.synth) return 0;
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, QuietLog, nullptr);
    }
    state.settings = new_fluid_settings();
    fluid_settings_setnum(state.settings, "synth.sample-rate", SAMPLE_RATE);
    // Device id 16 makes the synth honour GS resets and XG System On.
    fluid_settings_setint(state.settings, "synth.device-id", 16);
    fluid_settings_setstr(state.settings, "player.timing-source", "sample");
    state.synth = new_fluid_synth(state.settings);
    const char* sf = FindSoundFont();
    if (!state.synth || !sf || fluid_synth_sfload(state.synth, sf, 1) == FLUID_FAILED) {
        if (state.synth) delete_fluid_synth(state.synth);
        delete_fluid_settings(state.settings);
        state.synth = nullptr;
        state.settings = nullptr;
        return 1;
    }
    ApplyVolumeLocked();
    const char* audio = std::getenv("XMIDI_AUDIO");
    state.offline = audio && std::string_view(audio) == "none";
    if (audio && std::string_view(audio) == "file") {
        OpenWaveFile();
        state.silentRunning = true;
        state.silentRenderer = std::thread(SilentRender);
    } else if (!state.offline) {
        const char* drivers[] = {"pulseaudio", "sdl2", "alsa"};
        for (const char* d : drivers) {
            if (audio && *audio && std::string_view(audio) != d) continue;
            fluid_settings_setstr(state.settings, "audio.driver", d);
            state.driver = new_fluid_audio_driver(state.settings, state.synth);
            if (state.driver) break;
        }
        if (!state.driver) {
            state.silentRunning = true;
            state.silentRenderer = std::thread(SilentRender);
        }
    }
    return 0;
}

int XMIDIClose(void) {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.synth) return 0;
    DropPlayerLocked();
    if (state.driver) delete_fluid_audio_driver(state.driver);
    state.driver = nullptr;
    if (state.silentRunning.exchange(false)) state.silentRenderer.join();
    CloseWaveFile();
    delete_fluid_synth(state.synth);
    delete_fluid_settings(state.settings);
    state.synth = nullptr;
    state.settings = nullptr;
    state.image.clear();
    state.song = {};
    return 0;
}

int XMIDIPlay(const char* path) {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.synth || !path) return 1;
    DropPlayerLocked();
    std::ifstream in(path, std::ios::binary);
    if (!in) return 1;
    state.image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    state.song = xmidi::ScanSmf(state.image.data(), state.image.size());
    if (!state.song.valid) return 1;
    fluid_synth_system_reset(state.synth);
    state.player = new_fluid_player(state.synth);
    if (!state.player) return 1;
    if (fluid_player_add_mem(state.player, state.image.data(), state.image.size()) != FLUID_OK) {
        delete_fluid_player(state.player);
        state.player = nullptr;
        return 1;
    }
    if (state.song.markTick >= 0 && state.song.jumpTick > state.song.markTick) {
        loopMarkTick = int(state.song.markTick);
        loopJumpTick = int(state.song.jumpTick);
    }
    fluid_player_set_tick_callback(state.player, OnTick, state.player);
    return fluid_player_play(state.player) == FLUID_OK ? 0 : 1;
}

int XMIDIStop(void) {
    std::lock_guard<std::mutex> guard(state.lock);
    DropPlayerLocked();
    return 0;
}

int XMIDISetVolume(int volume) {
    std::lock_guard<std::mutex> guard(state.lock);
    state.volume = volume < 0 ? 0 : volume > 128 ? 128 : volume;
    ApplyVolumeLocked();
    return 0;
}

long XMIDIGetMillisecond(void) {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.player || fluid_player_get_status(state.player) != FLUID_PLAYER_PLAYING) return -1;
    int tick = fluid_player_get_current_tick(state.player);
    if (tick < 0) return -1;
    return long(xmidi::TickToMs(state.song, uint32_t(tick)));
}

int XMIDITestRender(float* left, float* right, int frames) {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.synth || !state.offline) return 1;
    return fluid_synth_write_float(state.synth, frames, left, 0, 1, right, 0, 1) == FLUID_OK ? 0 : 1;
}

int XMIDITestVolume(void) {
    std::lock_guard<std::mutex> guard(state.lock);
    return state.volume;
}

}  // extern "C"
