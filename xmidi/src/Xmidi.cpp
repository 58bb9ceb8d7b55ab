// The MIDI-file player: FluidSynth's player, synthesizer and audio driver
// with the General MIDI SoundFont, plus what the player lacks: loop marks and
// a millisecond position.
#define SDL_MAIN_HANDLED
#include "xmidi.h"
#include "xmidi_test.h"

#include <SDL.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "OutputChain.h"
#include "SmfScan.h"
#include "VolumeTaper.h"

namespace {

constexpr double BASE_GAIN = 0.6;
constexpr int SAMPLE_RATE = 44100;

// A mutex that knows which thread holds it, so that the steps that must run
// under it can tell when they do not (a fault the tests look for).
class PlayerLock {
public:
    void lock() {
        mutex_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock() {
        if (!mutex_.try_lock()) return false;
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock() {
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }
    bool HeldHere() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};

// Every use of the player happens under `lock`, and so does every rendering
// of the synthesizer (the audio driver's callback and the silent renderer
// both render through RenderLocked). FluidSynth's player must not be deleted
// while its synthesizer renders; with one lock for both, a player change
// always falls between two rendered blocks.
struct PlayerState {
    PlayerLock lock;
    std::mutex lifeLock;  // XMIDIOpen and XMIDIClose against each other
    // The SoundFont loads on a thread of its own so that XMIDIOpen returns at
    // once. FluidSynth holds the synthesizer for the whole load, so nothing
    // touches it until loadDone; XMIDIPlay waits for that.
    std::thread loader;
    std::condition_variable_any loadWake;
    bool loadDone = false;
    bool loadOk = false;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    SDL_AudioDeviceID sdlDevice = 0;  // "sdl2": FluidSynth's own SDL driver has no callback mode
    fluid_player_t* player = nullptr;
    xmidi::SmfInfo song;
    std::vector<uint8_t> image;
    int volume = 128;
    dsp::OutputChain chain{SAMPLE_RATE};  // DC blocker and limiter on what the synthesizer renders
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
std::atomic<bool> fastRender{false};

// How often a step that must run under the lock ran without it.
std::atomic<int> lockMisuse{0};

void ExpectHeld() {
    if (!state.lock.HeldHere()) lockMisuse.fetch_add(1);
}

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

// Renders frames into left and right (overwriting them), or silence before
// the synthesizer can sound. With no song and nothing left sounding (no voice,
// the output below -120 dB for QUIET_FRAMES) the synthesizer is left alone
// until the next XMIDIPlay.
constexpr float QUIET_LEVEL = 1e-6f;
constexpr int QUIET_FRAMES = 1024;
int quietFrames = 0;  // under the lock

void RenderLocked(float* left, float* right, int frames) {
    std::lock_guard<PlayerLock> guard(state.lock);
    bool songOver = !state.player || fluid_player_get_status(state.player) == FLUID_PLAYER_DONE;
    bool idle = songOver && quietFrames >= QUIET_FRAMES;
    if (state.synth && state.loadOk && !idle) {
        fluid_synth_write_float(state.synth, frames, left, 0, 1, right, 0, 1);
        state.chain.Process(left, right, frames);
        float peak = 0.0f;
        for (int i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        if (peak < QUIET_LEVEL && fluid_synth_get_active_voice_count(state.synth) == 0) {
            if (quietFrames < QUIET_FRAMES) quietFrames += frames;
        } else {
            quietFrames = 0;
        }
    } else {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
    }
}

// The audio driver's callback (its thread): the same rendering, under the lock.
int DriverRender(void*, int frames, int, float*[], int nout, float* out[]) {
    if (nout >= 2) RenderLocked(out[0], out[1], frames);
    return FLUID_OK;
}

void SdlRender(void*, Uint8* stream, int len) {
    constexpr int CHUNK = 1024;
    float left[CHUNK], right[CHUNK];
    auto* out = reinterpret_cast<float*>(stream);
    for (int frames = len / int(2 * sizeof(float)); frames > 0;) {
        int n = frames < CHUNK ? frames : CHUNK;
        RenderLocked(left, right, n);
        for (int i = 0; i < n; ++i) {
            *out++ = left[i];
            *out++ = right[i];
        }
        frames -= n;
    }
}

SDL_AudioDeviceID OpenSdlOutput() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{}, have{};
    want.freq = SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = SdlRender;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void CloseSdlOutput(SDL_AudioDeviceID device) {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SilentRender() {
    std::vector<float> left(512), right(512);
    {
        // The output starts with the synthesizer (a WAVE file then begins
        // where it did when the SoundFont was loaded in XMIDIOpen).
        std::unique_lock<PlayerLock> guard(state.lock);
        state.loadWake.wait(guard, [] { return state.loadDone || !state.silentRunning; });
    }
    auto next = std::chrono::steady_clock::now();
    const auto period = std::chrono::microseconds(512 * 1000000LL / SAMPLE_RATE);
    while (state.silentRunning.load()) {
        RenderLocked(left.data(), right.data(), 512);
        if (state.wave) WriteWaveBlock(left.data(), right.data(), 512);
        if (fastRender.load()) {
            std::this_thread::yield();
            continue;
        }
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
    ExpectHeld();
    // After the synthesizer, reverberation included, so the music gives way
    // at once when the volume falls.
    state.chain.SetGain(dsp::TaperGain(state.volume / 128.0));
    if (state.synth && state.loadOk) fluid_synth_set_gain(state.synth, float(BASE_GAIN));
}

void DropPlayerLocked() {
    ExpectHeld();
    loopJumpTick = -1;
    loopMarkTick = -1;
    if (state.player) {
        fluid_player_stop(state.player);
        delete_fluid_player(state.player);
        state.player = nullptr;
    }
    if (state.synth && state.loadOk) fluid_synth_all_sounds_off(state.synth, -1);
}

// Waits until the SoundFont is in; false when there is no synthesizer or it
// could not load the SoundFont.
bool WaitLoadedLocked(std::unique_lock<PlayerLock>& guard) {
    ExpectHeld();
    state.loadWake.wait(guard, [] { return !state.synth || state.loadDone; });
    return state.synth && state.loadOk;
}

}  // namespace

extern "C" {

int XMIDIOpen(void) {
    std::lock_guard<std::mutex> life(state.lifeLock);
    {
        std::lock_guard<PlayerLock> guard(state.lock);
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
        if (!state.synth || !sf) {
            if (state.synth) delete_fluid_synth(state.synth);
            delete_fluid_settings(state.settings);
            state.synth = nullptr;
            state.settings = nullptr;
            return 1;
        }
        state.loadDone = false;
        state.loadOk = false;
        state.chain.Reset();
        fluid_synth_t* synth = state.synth;
        try {
            state.loader = std::thread([synth, sf] {
                bool ok = fluid_synth_sfload(synth, sf, 1) != FLUID_FAILED;
                {
                    std::lock_guard<PlayerLock> guard(state.lock);
                    state.loadDone = true;
                    state.loadOk = ok;
                    ApplyVolumeLocked();
                }
                state.loadWake.notify_all();
            });
        } catch (...) {
            delete_fluid_synth(state.synth);
            delete_fluid_settings(state.settings);
            state.synth = nullptr;
            state.settings = nullptr;
            return 1;
        }
    }
    // The output starts rendering at once, through RenderLocked: the lock is
    // not held here.
    const char* audio = std::getenv("XMIDI_AUDIO");
    state.offline = audio && std::string_view(audio) == "none";
    fluid_audio_driver_t* driver = nullptr;
    SDL_AudioDeviceID sdlDevice = 0;
    if (audio && std::string_view(audio) == "file") {
        OpenWaveFile();
    } else if (!state.offline) {
        // Every output renders through a callback that takes the lock.
        const char* drivers[] = {"pulseaudio", "sdl2", "alsa"};
        for (const char* d : drivers) {
            if (audio && *audio && std::string_view(audio) != d) continue;
            if (std::string_view(d) == "sdl2") {
                sdlDevice = OpenSdlOutput();
                if (sdlDevice) break;
                continue;
            }
            fluid_settings_setstr(state.settings, "audio.driver", d);
            driver = new_fluid_audio_driver2(state.settings, DriverRender, nullptr);
            if (driver) break;
        }
    }
    std::lock_guard<PlayerLock> guard(state.lock);
    state.driver = driver;
    state.sdlDevice = sdlDevice;
    if (!driver && !sdlDevice && !state.offline) {
        state.silentRunning = true;
        state.silentRenderer = std::thread(SilentRender);
    }
    return 0;
}

int XMIDIClose(void) {
    std::lock_guard<std::mutex> life(state.lifeLock);
    fluid_audio_driver_t* driver = nullptr;
    SDL_AudioDeviceID sdlDevice = 0;
    {
        std::lock_guard<PlayerLock> guard(state.lock);
        if (!state.synth) return 0;
        driver = state.driver;
        sdlDevice = state.sdlDevice;
        state.driver = nullptr;
        state.sdlDevice = 0;
    }
    // Rendering stops first (the driver's thread and the silent renderer are
    // joined; both may be waiting for the lock, so it is not held), then the
    // player goes, then the synthesizer.
    if (driver) delete_fluid_audio_driver(driver);
    CloseSdlOutput(sdlDevice);
    if (state.loader.joinable()) state.loader.join();
    if (state.silentRunning.exchange(false)) state.silentRenderer.join();
    std::lock_guard<PlayerLock> guard(state.lock);
    DropPlayerLocked();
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
    if (!path) return 1;
    // The file is read before the lock is taken, so rendering does not wait for it.
    std::vector<uint8_t> image;
    std::ifstream in(path, std::ios::binary);
    if (in) image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::unique_lock<PlayerLock> guard(state.lock);
    if (!WaitLoadedLocked(guard)) return 1;
    DropPlayerLocked();
    if (!in) return 1;
    state.image.swap(image);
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
    std::lock_guard<PlayerLock> guard(state.lock);
    DropPlayerLocked();
    return 0;
}

int XMIDISetVolume(int volume) {
    std::lock_guard<PlayerLock> guard(state.lock);
    state.volume = volume < 0 ? 0 : volume > 128 ? 128 : volume;
    ApplyVolumeLocked();
    return 0;
}

long XMIDIGetMillisecond(void) {
    std::lock_guard<PlayerLock> guard(state.lock);
    if (!state.player || fluid_player_get_status(state.player) != FLUID_PLAYER_PLAYING) return -1;
    int tick = fluid_player_get_current_tick(state.player);
    if (tick < 0) return -1;
    return long(xmidi::TickToMs(state.song, uint32_t(tick)));
}

int XMIDITestRender(float* left, float* right, int frames) {
    std::unique_lock<PlayerLock> guard(state.lock);
    if (!WaitLoadedLocked(guard) || !state.offline) return 1;
    if (fluid_synth_write_float(state.synth, frames, left, 0, 1, right, 0, 1) != FLUID_OK) return 1;
    state.chain.Process(left, right, frames);
    return 0;
}

void XMIDITestFastRender(int on) { fastRender = on != 0; }

int XMIDITestLockMisuse(void) { return lockMisuse.load(); }

int XMIDITestVolume(void) {
    std::lock_guard<PlayerLock> guard(state.lock);
    return state.volume;
}

}  // extern "C"
