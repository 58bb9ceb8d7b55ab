/*
 * Runs two music players offline in small time steps and gathers their output as float stereo. Set
 * 0 goes through SEKVO and the other sets through the XMIDI player; each render opens its player,
 * alternates time and audio, and closes it again. The song file is scanned first for its loop
 * ticks, which fix how long to render and where the loop body is cut out. An effect is triggered
 * inside SEKVO's own mix for set 0, but rendered separately and added afterwards for the others.
 * The players are driven through global calls, so renders must follow one another and not overlap.
 */
#include "SongRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "Mixer.h"
#include "SmfScan.h"
#include "TestApi.h"
#include "sekvo.h"
#include "xmidi.h"
#include "xmidi_test.h"

namespace songrender {

// The position is the set number used throughout, and 0 selects SEKVO, so the order must stay.
// Each name is also the folder of that set's songs.
const char* const SETS[3] = {"gm", "gs", "xg"};
const int RACE_SONGS[6] = {1, 2, 3, 4, 11, 12};
// Indexed by wave slot, so slot must be 0 to 5.
static const char* const EFFECTS[6] = {"gtr22", "cdl22", "cdh22", "hit22", "glmu22", "glsc22"};
constexpr int CHUNK = RATE / 100;  // 10 ms

std::string SongPath(const std::string& dataDir, int set, int song)
{
    char name[32];
    // Set 0 and song 1 give "/gm/bgm01.mid" after the data folder.
    std::snprintf(name, sizeof name, "/%s/bgm%02d.mid", SETS[set], song);
    return dataDir + name;
}

std::string EffectPath(const std::string& dataDir, int slot)
{
    return dataDir + "/" + EFFECTS[slot] + ".wav";
}

namespace {

void Append(loudness::Stereo& s, const int16_t* interleaved, int frames)
{
    for (int i = 0; i < frames; ++i) {
        // Dividing by 32768 maps -32768 to exactly -1.0 and leaves 32767 just below 1.0.
        s.l.push_back(interleaved[2 * i] / 32768.0f);
        s.r.push_back(interleaved[2 * i + 1] / 32768.0f);
    }
}

// An effect played again and again over a song: from firstMs every everyMs.
struct EffectTrain {
    std::string path;
    int slot = 0, volume = 0;
    // firstMs counts from the start of the loop body until RenderSongWith adds the lead-in; the
    // render functions need it counted from the start of the song.
    double firstMs = 0, everyMs = 0;
};

// Opens SEKVO offline and starts the song as the game does (with the effect
// of `train` loaded); false, with SEKVO closed, when it cannot.
bool StartSekvoSong(const std::string& path, const EffectTrain* train)
{
    sekvo::TestUseSimulatedTimer(true);
    sekvo::TestUseOfflineAudio(true);
    if (svInit(-1) != SV_OK) return false;
    svEnableLoop(1);
    svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(0x5800));
    // The steps run in order and stop at the first failure: open the wave part, load the file, set
    // its volume, then load the song. Without a train the wave steps are skipped. Any failure here
    // comes after svInit succeeded, so svEnd must follow.
    const bool ok = (!train || (svInitWave(nullptr, 3) == SV_OK && svLoadWaveFile(train->slot, train->path.c_str()) == SV_OK &&
                                svControlWave(train->slot, train->volume, 0) == SV_OK)) &&
                    svLoadMID(path.c_str(), 0) == SV_OK;
    if (!ok) {
        svEnd();
        return false;
    }
    svPlay(0);
    svSetVolumeLevel(100);
    return true;
}

// Opens the GS/XG player offline and starts the song at full volume; false,
// with the player closed, when it cannot.
bool StartXmidiSong(const std::string& path)
{
    // This changes the environment of the whole process and stays set after the song is closed.
    setenv("XMIDI_AUDIO", "none", 1);
    if (XMIDIOpen() != 0) return false;
    XMIDISetVolume(128);
    if (XMIDIPlay(path.c_str()) != 0) {
        XMIDIClose();
        return false;
    }
    return true;
}

loudness::Stereo RenderSekvoSong(const std::string& path, double ms, const EffectTrain* train = nullptr)
{
    loudness::Stereo out;
    if (!StartSekvoSong(path, train)) return out;
    double nextHit = train ? train->firstMs : ms;
    std::vector<int16_t> buf(2 * CHUNK);
    for (double t = 0; t < ms; t += 10) {
        sekvo::SekvoTickForTest(10);
        // A hit starts on a 10 ms step, the first one at or after its time: 1234 ms starts at
        // 1240. The next time is counted from the planned one, so this rounding does not add up
        // over the song.
        if (train && t >= nextHit) {
            svPlayWave(train->slot);
            nextHit += train->everyMs;
        }
        sekvo::MixerRenderOffline(buf.data(), CHUNK);
        Append(out, buf.data(), CHUNK);
    }
    svEnd();
    return out;
}

loudness::Stereo RenderXmidiSong(const std::string& path, double ms)
{
    loudness::Stereo out;
    if (!StartXmidiSong(path)) return out;
    std::vector<float> l(CHUNK), r(CHUNK);
    for (double t = 0; t < ms; t += 10) {
        XMIDITestRender(l.data(), r.data(), CHUNK);
        out.l.insert(out.l.end(), l.begin(), l.end());
        out.r.insert(out.r.end(), r.begin(), r.end());
    }
    XMIDIStop();
    XMIDIClose();
    return out;
}

// The frames of millisecond t: from frame t x rate / 1000 to the next one's.
int FramesOfMs(int t) { return int((int64_t(t) + 1) * RATE / 1000 - int64_t(t) * RATE / 1000); }

}  // namespace

loudness::Stereo RenderSongFadingOut(const std::string& path, int set, int fadeAtMs, int fadeMs, int endMs)
{
    loudness::Stereo out;
    // 64 frames are enough for one millisecond, which is 44 or 45 frames at 44100 Hz; ten in a row
    // make exactly 441.
    std::vector<int16_t> buf(2 * 64);
    std::vector<float> l(64), r(64);
    if (set == 0) {
        if (!StartSekvoSong(path, nullptr)) return out;
        for (int t = 0; t < endMs; ++t) {
            // The fade is requested before the tick of the same millisecond, so that tick already
            // runs with it. A negative fadeAtMs never matches t.
            if (t == fadeAtMs) svFadeControl(1, fadeMs);
            sekvo::SekvoTickForTest(1);
            const int n = FramesOfMs(t);
            sekvo::MixerRenderOffline(buf.data(), n);
            Append(out, buf.data(), n);
        }
        svEnd();
        return out;
    }
    if (!StartXmidiSong(path)) return out;
    constexpr int TICK_MS = 35;
    double level = 1.0;
    bool fading = false;
    for (int t = 0; t < endMs; ++t) {
        if (t == fadeAtMs) {
            XMIDISetVolume(128);
            fading = true;
        }
        if (fading && t > fadeAtMs && (t - fadeAtMs) % TICK_MS == 0) {
            // With fadeMs 1000 a tick takes off 0.035, so the first sets the volume to 123. After
            // 28 ticks 0.02 is left; the 29th, 1015 ms after the request, falls below zero and
            // stops the song. Rendering still goes on to endMs, so the length does not depend on
            // the fade.
            level -= 1.0 / (fadeMs / double(TICK_MS));
            if (level < 0) {
                level = 0;
                fading = false;
                XMIDIStop();
            }
            XMIDISetVolume(int(level * 128));
        }
        const int n = FramesOfMs(t);
        XMIDITestRender(l.data(), r.data(), n);
        out.l.insert(out.l.end(), l.begin(), l.begin() + n);
        out.r.insert(out.r.end(), r.begin(), r.begin() + n);
    }
    XMIDIStop();
    XMIDIClose();
    return out;
}

namespace {

bool RenderSongWith(const std::string& path, int set, const EffectTrain* train, Song& out)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const xmidi::SmfInfo info = xmidi::ScanSmf(bytes.data(), bytes.size());
    if (!info.valid) return false;
    // A song loops only when it has a mark and the jump comes after it. Otherwise the body is the
    // whole song up to its last tick.
    out.loops = info.markTick >= 0 && info.jumpTick > info.markTick;
    const double startMs = out.loops ? xmidi::TickToMs(info, uint32_t(info.markTick)) : 0.0;
    const double endMs = xmidi::TickToMs(info, out.loops ? uint32_t(info.jumpTick) : info.lastTick);
    EffectTrain atBody;
    // The shift is made on a copy, so the caller's train keeps its times relative to the body.
    if (train) atBody = *train, atBody.firstMs += startMs;
    out.full = set == 0 ? RenderSekvoSong(path, endMs, train ? &atBody : nullptr) : RenderXmidiSong(path, endMs);
    out.bodyFrame = std::min(out.full.Frames(), size_t(startMs * RATE / 1000.0));
    if (train && set != 0) {
        // The GS/XG player and SEKVO's mixer are two streams that add.
        const loudness::Stereo fx = RenderEffect(train->path, train->slot, train->volume, 1000);
        // everyMs must be above zero for this loop to end. Each hit is rounded to the nearest 10
        // ms, so 1234 ms lands on frame 54243. Hits closer together than the one second rendered
        // in fx overlap and add up.
        for (double at = atBody.firstMs; at < endMs; at += train->everyMs) {
            const size_t first = size_t(std::lround(at / 10.0)) * CHUNK;
            for (size_t i = 0; i < fx.Frames() && first + i < out.full.Frames(); ++i)
                out.full.l[first + i] += fx.l[i], out.full.r[first + i] += fx.r[i];
        }
    }
    // The players render whole 10 ms steps, so full can run past endMs; the body is cut at the
    // exact frame so that it holds the loop just once.
    const size_t endFrame = std::min(out.full.Frames(), size_t(endMs * RATE / 1000.0));
    out.body.l.assign(out.full.l.begin() + long(out.bodyFrame), out.full.l.begin() + long(endFrame));
    out.body.r.assign(out.full.r.begin() + long(out.bodyFrame), out.full.r.begin() + long(endFrame));
    // A player that could not start returns an empty render, which leaves the body empty and is
    // reported here as failure.
    return !out.body.l.empty();
}

}  // namespace

bool RenderSong(const std::string& path, int set, Song& out) { return RenderSongWith(path, set, nullptr, out); }

bool RenderSongWithEffect(const std::string& path, int set, const std::string& effectPath, int slot, int volume,
                          int everyMs, Song& out)
{
    EffectTrain train;
    train.path = effectPath;
    train.slot = slot;
    train.volume = volume;
    // firstMs stays 0, which puts the first hit at the start of the loop body.
    train.everyMs = everyMs;
    return RenderSongWith(path, set, &train, out);
}

loudness::Stereo RenderEffect(const std::string& path, int slot, int volume, int ms)
{
    sekvo::TestUseSimulatedTimer(true);
    sekvo::TestUseOfflineAudio(true);
    loudness::Stereo out;
    if (svInitWave(nullptr, 3) != SV_OK) return out;
    // The mixer must run at RATE, since the chunk size and all frame positions are computed from
    // it. The wave part is already open here, so every failure closes it.
    if (svLoadWaveFile(slot, path.c_str()) != SV_OK || svControlWave(slot, volume, 0) != SV_OK ||
        svPlayWave(slot) != SV_OK || sekvo::MixerSampleRate() != RATE) {
        svEnd();
        return out;
    }
    std::vector<int16_t> buf(2 * CHUNK);
    // No sequencer tick is needed, as no song is loaded. The length is rounded up to whole 10 ms
    // steps.
    for (int t = 0; t < ms; t += 10) {
        sekvo::MixerRenderOffline(buf.data(), CHUNK);
        Append(out, buf.data(), CHUNK);
    }
    svEnd();
    return out;
}

}  // namespace songrender
