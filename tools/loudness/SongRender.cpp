#include "SongRender.h"

#include <algorithm>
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

const char* const SETS[3] = {"gm", "gs", "xg"};
const int RACE_SONGS[6] = {1, 2, 3, 4, 11, 12};
static const char* const EFFECTS[6] = {"gtr22", "cdl22", "cdh22", "hit22", "glmu22", "glsc22"};
constexpr int CHUNK = RATE / 100;  // 10 ms

std::string SongPath(const std::string& dataDir, int set, int song)
{
    char name[32];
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
        s.l.push_back(interleaved[2 * i] / 32768.0f);
        s.r.push_back(interleaved[2 * i + 1] / 32768.0f);
    }
}

loudness::Stereo RenderSekvoSong(const std::string& path, double ms)
{
    sekvo::TestUseSimulatedTimer(true);
    sekvo::TestUseOfflineAudio(true);
    loudness::Stereo out;
    if (svInit(-1) != SV_OK) return out;
    svEnableLoop(1);
    svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(0x5800));
    if (svLoadMID(path.c_str(), 0) != SV_OK) {
        svEnd();
        return out;
    }
    svPlay(0);
    svSetVolumeLevel(100);
    std::vector<int16_t> buf(2 * CHUNK);
    for (double t = 0; t < ms; t += 10) {
        sekvo::SekvoTickForTest(10);
        sekvo::MixerRenderOffline(buf.data(), CHUNK);
        Append(out, buf.data(), CHUNK);
    }
    svEnd();
    return out;
}

loudness::Stereo RenderXmidiSong(const std::string& path, double ms)
{
    loudness::Stereo out;
    setenv("XMIDI_AUDIO", "none", 1);
    if (XMIDIOpen() != 0) return out;
    XMIDISetVolume(128);
    if (XMIDIPlay(path.c_str()) != 0) {
        XMIDIClose();
        return out;
    }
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

}  // namespace

bool RenderSong(const std::string& path, int set, Song& out)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const xmidi::SmfInfo info = xmidi::ScanSmf(bytes.data(), bytes.size());
    if (!info.valid) return false;
    out.loops = info.markTick >= 0 && info.jumpTick > info.markTick;
    const double startMs = out.loops ? xmidi::TickToMs(info, uint32_t(info.markTick)) : 0.0;
    const double endMs = xmidi::TickToMs(info, out.loops ? uint32_t(info.jumpTick) : info.lastTick);
    out.full = set == 0 ? RenderSekvoSong(path, endMs) : RenderXmidiSong(path, endMs);
    out.bodyFrame = std::min(out.full.Frames(), size_t(startMs * RATE / 1000.0));
    const size_t endFrame = std::min(out.full.Frames(), size_t(endMs * RATE / 1000.0));
    out.body.l.assign(out.full.l.begin() + long(out.bodyFrame), out.full.l.begin() + long(endFrame));
    out.body.r.assign(out.full.r.begin() + long(out.bodyFrame), out.full.r.begin() + long(endFrame));
    return !out.body.l.empty();
}

loudness::Stereo RenderEffect(const std::string& path, int slot, int volume, int ms)
{
    sekvo::TestUseSimulatedTimer(true);
    sekvo::TestUseOfflineAudio(true);
    loudness::Stereo out;
    if (svInitWave(nullptr, 3) != SV_OK) return out;
    if (svLoadWaveFile(slot, path.c_str()) != SV_OK || svControlWave(slot, volume, 0) != SV_OK ||
        svPlayWave(slot) != SV_OK || sekvo::MixerSampleRate() != RATE) {
        svEnd();
        return out;
    }
    std::vector<int16_t> buf(2 * CHUNK);
    for (int t = 0; t < ms; t += 10) {
        sekvo::MixerRenderOffline(buf.data(), CHUNK);
        Append(out, buf.data(), CHUNK);
    }
    svEnd();
    return out;
}

}  // namespace songrender
