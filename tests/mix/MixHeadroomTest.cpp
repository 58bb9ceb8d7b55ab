// The mix has headroom: the six race songs of every music set with every
// effect at full volume over them never reach full scale. GM is rendered
// through SEKVO's own mixer (synthesizer and wave buffers summed in one
// saturating sum, as in a race); GS and XG through the GS/XG player, with the
// effects rendered by SEKVO's wave player and added as the two streams add.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Mixer.h"
#include "TestApi.h"
#include "sekvo.h"
#include "xmidi.h"
#include "xmidi_test.h"

namespace {

const std::string DATA = std::string(KAVRO_BINARY_DIR) + "/data/";
const char* EFFECTS[6] = {"gtr22", "cdl22", "cdh22", "hit22", "glmu22", "glsc22"};
const int RACE_SONGS[6] = {1, 2, 3, 4, 11, 12};
constexpr int RATE = 44100;

// In a race: a new effect every 3 s in turn, and the crash every 1.1 s over
// it, so each effect meets the music and a crash.
std::vector<std::pair<int, int>> EffectTimeline(int ms) {
    std::vector<std::pair<int, int>> t;  // (ms, slot)
    for (int at = 0, k = 0; at < ms; at += 3000, ++k) t.push_back({at, k % 6});
    for (int at = 400; at < ms; at += 1100) t.push_back({at, 3});
    std::sort(t.begin(), t.end());
    return t;
}

struct Stereo {
    std::vector<float> l, r;
};

struct Levels {
    double peak = 0, rms = 0;
};

Levels Measure(const Stereo& s) {
    Levels v;
    double sq = 0;
    for (size_t i = 0; i < s.l.size(); ++i) {
        v.peak = std::max({v.peak, double(std::fabs(s.l[i])), double(std::fabs(s.r[i]))});
        sq += double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i];
    }
    v.rms = s.l.empty() ? 0 : std::sqrt(sq / double(2 * s.l.size()));
    return v;
}

double Db(double v) { return v > 0 ? 20 * std::log10(v) : -200; }

std::string SongPath(const char* set, int song) {
    char name[32];
    std::snprintf(name, sizeof name, "%s/bgm%02d.mid", set, song);
    return DATA + name;
}

void LoadEffects() {
    for (int k = 0; k < 6; ++k) ASSERT_EQ(svLoadWaveFile(k, (DATA + EFFECTS[k] + ".wav").c_str()), SV_OK) << EFFECTS[k];
}

// SEKVO offline: the song (or nothing) with the effects of the timeline,
// ms milliseconds, through the mixer as 16-bit samples scaled to -1..1.
Stereo RenderSekvo(const std::string& song, int ms, bool effects, long* songMs = nullptr) {
    sekvo::TestUseSimulatedTimer(true);
    sekvo::TestUseOfflineAudio(true);
    Stereo out;
    if (!song.empty()) {
        EXPECT_EQ(svInit(-1), SV_OK);
        svEnableLoop(1);
    }
    EXPECT_EQ(svInitWave(nullptr, 3), SV_OK);
    LoadEffects();
    if (!song.empty()) {
        svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(0x5800));
        EXPECT_EQ(svLoadMID(song.c_str(), 0), SV_OK);
        if (songMs) *songMs = svGetTotalTime(0);
        svPlay(0);
        svSetVolumeLevel(100);
    }
    const int rate = sekvo::MixerSampleRate();
    EXPECT_EQ(rate, RATE);
    std::vector<std::pair<int, int>> timeline = effects ? EffectTimeline(ms) : std::vector<std::pair<int, int>>{};
    size_t next = 0;
    std::vector<int16_t> buf(2 * 441);
    for (int t = 0; t < ms; t += 10) {
        for (int k = 0; k < 10; ++k) sekvo::SekvoTickForTest(1);
        while (next < timeline.size() && timeline[next].first <= t) svPlayWave(timeline[next++].second);
        sekvo::MixerRenderOffline(buf.data(), 441);
        for (int i = 0; i < 441; ++i) {
            out.l.push_back(buf[size_t(2 * i)] / 32768.0f);
            out.r.push_back(buf[size_t(2 * i + 1)] / 32768.0f);
        }
    }
    svEnd();
    return out;
}

Stereo RenderXmidi(const std::string& song, int ms) {
    Stereo out;
    setenv("XMIDI_AUDIO", "none", 1);  // rendered here, not played
    EXPECT_EQ(XMIDIOpen(), 0);
    XMIDISetVolume(128);
    EXPECT_EQ(XMIDIPlay(song.c_str()), 0);
    std::vector<float> l(441), r(441);
    for (int t = 0; t < ms; t += 10) {
        XMIDITestRender(l.data(), r.data(), 441);
        out.l.insert(out.l.end(), l.begin(), l.end());
        out.r.insert(out.r.end(), r.begin(), r.end());
    }
    XMIDIStop();
    XMIDIClose();
    return out;
}

class MixHeadroom : public ::testing::TestWithParam<const char*> {};

}  // namespace

// Each effect alone through the wave player at full volume peaks at 0.25 to
// 0.45 of full scale.
TEST(MixHeadroom, EffectsLeaveRoomForTheMusic) {
    std::printf("effects:");
    for (int k = 0; k < 6; ++k) {
        // Each effect alone.
        sekvo::TestUseSimulatedTimer(true);
        sekvo::TestUseOfflineAudio(true);
        ASSERT_EQ(svInitWave(nullptr, 3), SV_OK);
        LoadEffects();
        svPlayWave(k);
        std::vector<int16_t> buf(2 * 4410);
        double peak = 0;
        for (int i = 0; i < 110; ++i) {
            sekvo::MixerRenderOffline(buf.data(), 4410);
            for (int16_t s : buf) peak = std::max(peak, std::fabs(s / 32768.0));
        }
        svEnd();
        std::printf("  %s peak %.3f (%.1f dBFS)", EFFECTS[k], peak, Db(peak));
        EXPECT_LE(peak, 0.45) << EFFECTS[k];
        EXPECT_GT(peak, 0.25) << EFFECTS[k];
    }
    std::printf("\n");
}

TEST_P(MixHeadroom, RaceSongsWithEveryEffectNeverClip) {
    const char* set = GetParam();
    Levels mixAll, musicAll;
    double rmsSq = 0;
    size_t frames = 0;
    for (int song : RACE_SONGS) {
        SCOPED_TRACE(std::string(set) + " song " + std::to_string(song));
        const std::string path = SongPath(set, song);
        long songMs = 0;
        {
            // The song's length once through its loop (the GM file of the
            // same score has the same timing).
            Stereo probe = RenderSekvo(SongPath("gm", song), 10, false, &songMs);
        }
        const int ms = int(std::min<long>(songMs + 1000, 90000));
        Stereo music, mix;
        if (std::string(set) == "gm") {
            music = RenderSekvo(path, ms, false);
            mix = RenderSekvo(path, ms, true);
        } else {
            music = RenderXmidi(path, ms);
            Stereo fx = RenderSekvo("", ms, true);
            mix = music;
            for (size_t i = 0; i < mix.l.size() && i < fx.l.size(); ++i) mix.l[i] += fx.l[i], mix.r[i] += fx.r[i];
        }
        Levels m = Measure(music), x = Measure(mix);
        std::printf("%s song %2d  %5.1f s  music peak %.3f (%5.1f dBFS) rms %5.1f dBFS   with effects peak %.3f\n", set,
                    song, ms / 1000.0, m.peak, Db(m.peak), Db(m.rms), x.peak);
        EXPECT_GT(m.peak, 0.05);  // the song sounds
        EXPECT_LT(x.peak, 32767.0 / 32768.0);
        musicAll.peak = std::max(musicAll.peak, m.peak);
        mixAll.peak = std::max(mixAll.peak, x.peak);
        rmsSq += m.rms * m.rms * double(music.l.size());
        frames += music.l.size();
    }
    std::printf("%s: race music peak %.3f (%.1f dBFS), rms %.1f dBFS; with every effect peak %.3f (%.1f dBFS)\n", set,
                musicAll.peak, Db(musicAll.peak), Db(std::sqrt(rmsSq / double(frames))), mixAll.peak, Db(mixAll.peak));
}

INSTANTIATE_TEST_SUITE_P(AllSets, MixHeadroom, ::testing::Values("gm", "gs", "xg"));
