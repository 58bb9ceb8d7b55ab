// Every song of every set, rendered as the game plays it, once through its
// loop body: its integrated loudness within 1 LU of the target, its true
// peak at or below -1 dBTP, at most 2 % of its energy below 40 Hz, no DC
// offset above 0.001 of full scale. Over the race songs the wall hit at
// full-speed impact, every 1.5 s, stands 6 dB above the music at 95 % of the
// places, and nothing clips in the sum (GM through SEKVO's mixer, GS and XG
// as the two libraries' streams add). Each case prints its row of the table
// (set, song, LUFS, dBTP, energy below 40 Hz, DC, the hit's margin).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <cstdio>
#include <vector>

#include "Loudness.h"
#include "SongRender.h"

using namespace songrender;

namespace {

// The one level of every song: near -20 LUFS, a decibel under it to leave
// the effects room over the music.
constexpr double TARGET_LUFS = -21.0;
constexpr double LOUDNESS_TOLERANCE_LU = 1.0;
constexpr double TRUE_PEAK_CEILING_DB = -1.0;
constexpr double LOW_END_SHARE = 0.02;
constexpr double DC_LIMIT = 0.001;
constexpr double HIT_MARGIN_DB = 6.0;
constexpr double HIT_SHARE = 0.95;
constexpr int HIT_EVERY_MS = 1500;
constexpr int HIT_SLOT = 3;

const std::string DATA = std::string(KAVRO_BINARY_DIR) + "/data";

bool IsRaceSong(int song) { return std::find(std::begin(RACE_SONGS), std::end(RACE_SONGS), song) != std::end(RACE_SONGS); }

class SongLoudness : public ::testing::TestWithParam<std::tuple<int, int>> {};

}  // namespace

TEST_P(SongLoudness, SitsAtTheTargetWithHeadroom)
{
    const auto [set, song] = GetParam();
    Song s;
    ASSERT_TRUE(RenderSong(SongPath(DATA, set, song), set, s)) << SongPath(DATA, set, song);
    const double lufs = loudness::IntegratedLufs(s.body, RATE);
    const double tp = loudness::TruePeakDb(s.body);
    const double low = loudness::EnergyShareBelow40Hz(s.body, RATE);
    const double dc = loudness::DcOffset(s.body);
    char hitText[96] = "";
    if (IsRaceSong(song)) {
        // The hit alone through the wave player, at the full-speed volume.
        const loudness::Stereo hit = RenderEffect(EffectPath(DATA, HIT_SLOT), HIT_SLOT, 0, 1000);
        ASSERT_GT(hit.Frames(), 0u);
        const loudness::Stereo hitK = loudness::KWeighted(hit, RATE);
        const loudness::Stereo musicK = loudness::KWeighted(s.body, RATE);
        std::vector<double> margins;
        const size_t every = size_t(RATE) * HIT_EVERY_MS / 1000;
        for (size_t at = 0; at + hit.Frames() <= s.body.Frames(); at += every)
            margins.push_back(loudness::EffectMarginDb(musicK, hitK, at, RATE));
        ASSERT_FALSE(margins.empty());
        // The same hits mixed with the song as the game mixes them.
        Song mixed;
        ASSERT_TRUE(RenderSongWithEffect(SongPath(DATA, set, song), set, EffectPath(DATA, HIT_SLOT), HIT_SLOT, 0,
                                         HIT_EVERY_MS, mixed));
        const loudness::Stereo& mix = mixed.body;
        const size_t above = size_t(std::count_if(margins.begin(), margins.end(), [](double m) { return m >= HIT_MARGIN_DB; }));
        std::sort(margins.begin(), margins.end());
        const double share = double(above) / double(margins.size());
        const double mixPeak = loudness::SamplePeak(mix);
        std::snprintf(hitText, sizeof hitText, "  hit >=6dB %3zu/%3zu (%3.0f %%) min %5.1f median %5.1f  mix peak %.3f",
                      above, margins.size(), 100 * share, margins.front(), margins[margins.size() / 2], mixPeak);
        EXPECT_GE(share, HIT_SHARE) << "the hit is lost under the music";
        EXPECT_LT(mixPeak, 32767.0 / 32768.0) << "the music with the hits clips";
    }
    std::printf("TABLE %s %02d  %6.1f LUFS  %5.1f dBTP  below40 %5.2f %%  dc %.5f%s\n", SETS[set], song, lufs, tp,
                100 * low, dc, hitText);
    EXPECT_NEAR(lufs, TARGET_LUFS, LOUDNESS_TOLERANCE_LU);
    EXPECT_LE(tp, TRUE_PEAK_CEILING_DB);
    EXPECT_LE(low, LOW_END_SHARE) << "too much of the song's energy lies below 40 Hz";
    EXPECT_LE(dc, DC_LIMIT);
}

INSTANTIATE_TEST_SUITE_P(EverySong, SongLoudness, ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, 19)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& p) {
                             char name[16];
                             std::snprintf(name, sizeof name, "%s_%02d", SETS[std::get<0>(p.param)], std::get<1>(p.param));
                             return std::string(name);
                         });
