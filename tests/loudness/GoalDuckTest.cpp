// At the finish the race asks for a 1000 ms music fade-out and plays the goal
// jingle. Over every race song of every set, at two places in the song, the
// music must give way by 10 dB within 150 ms of the request: its energy in
// the 10 ms ending 150 ms after it at least 10 dB under the same song
// rendered without the fade (the renders are alike until the request).
// Each case prints, per place, the first 10 ms window that is 10 dB down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Loudness.h"
#include "SongRender.h"

using namespace songrender;

namespace {

const std::string DATA = std::string(KAVRO_BINARY_DIR) + "/data";
constexpr int FADE_MS = 1000;  // the race's fade-out at the finish
constexpr int FADE_AT_MS[] = {12000, 30000};
constexpr int GIVE_WAY_MS = 150;
constexpr double GIVE_WAY_DB = 10.0;
constexpr int WINDOW_MS = 10;

double Energy(const loudness::Stereo& s, int fromMs, int ms = WINDOW_MS)
{
    const size_t first = size_t(fromMs) * RATE / 1000, count = size_t(ms) * RATE / 1000;
    double e = 0;
    for (size_t i = first; i < first + count && i < s.Frames(); ++i) e += double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i];
    return e;
}

// How far the faded render lies under the plain one in the window from fromMs.
double DownDb(const loudness::Stereo& plain, const loudness::Stereo& faded, int fromMs, int ms = WINDOW_MS)
{
    const double p = Energy(plain, fromMs, ms), f = Energy(faded, fromMs, ms);
    if (p <= 0) return 0.0;
    return f <= 0 ? 200.0 : 10.0 * std::log10(p / f);
}

class GoalDuck : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(GoalDuck, TheMusicGivesWayAtTheFinish)
{
    const int set = GetParam();
    for (int song : RACE_SONGS) {
        const std::string path = SongPath(DATA, set, song);
        SCOPED_TRACE(path);
        const int endMs = FADE_AT_MS[1] + 400;
        const loudness::Stereo plain = RenderSongFadingOut(path, set, -1, FADE_MS, endMs);
        ASSERT_EQ(plain.Frames(), size_t(endMs) * RATE / 1000);
        std::printf("DUCK %s %02d", SETS[set], song);
        for (int at : FADE_AT_MS) {
            const loudness::Stereo faded = RenderSongFadingOut(path, set, at, FADE_MS, at + 400);
            ASSERT_EQ(faded.Frames(), size_t(at + 400) * RATE / 1000);
            ASSERT_GT(Energy(plain, at - WINDOW_MS), 0.0) << "the song is silent before the finish";
            // The same music until then (SEKVO's chorus may run a few
            // blocks apart between two renders: a fraction of a decibel).
            EXPECT_LT(std::fabs(DownDb(plain, faded, at - 100, 100)), 0.5) << "the renders differ before the request";
            int downAt = -1;
            for (int t = at; t + WINDOW_MS <= at + 400 && downAt < 0; ++t)
                if (DownDb(plain, faded, t) >= GIVE_WAY_DB) downAt = t + WINDOW_MS - at;
            const double down = DownDb(plain, faded, at + GIVE_WAY_MS - WINDOW_MS);
            std::printf("  at %5.1f s: %5.1f dB down at 150 ms, 10 dB after %d ms", at / 1000.0, down, downAt);
            EXPECT_GE(down, GIVE_WAY_DB) << "at " << at << " ms";
        }
        std::printf("\n");
    }
}

INSTANTIATE_TEST_SUITE_P(EverySet, GoalDuck, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& p) { return std::string(SETS[p.param]); });
