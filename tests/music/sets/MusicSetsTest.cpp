// The songs as they sound. The GM set plays through SEKVO's synthesizer on
// the General MIDI SoundFont, GS and XG through the GS/XG player with the GS
// SoundFonts laid over it; both render offline here.
//  - The three sets of a race song, drums left out, differ in spectrum: GS
//    has its variation tones, XG an arrangement of its own.
//  - No song of any set carries more than 2 % of its energy below 40 Hz.
// KAVRO_SONG_DIR, when set, names a folder holding data/gm, data/gs and
// data/xg to measure instead of the songs built here from the scores.
#include "Arranger.h"
#include "Music.h"
#include "Score.h"
#include "FileOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Mixer.h"
#include "TestApi.h"
#include "sekvo.h"
#include "xmidi.h"
#include "xmidi_test.h"

namespace fs = std::filesystem;

namespace {

const std::string SRC = std::string(KAVRO_SOURCE_DIR) + "/data-src";
const int RACE_SONGS[] = {1, 2, 3, 4, 11, 12};
const char* SET_NAMES[3] = {"GM", "GS", "XG"};
constexpr int RATE = 44100;
constexpr int FFT_SIZE = 8192;

struct Stereo {
    std::vector<float> l, r;
};

// SEKVO offline, the built-in synthesizer through the mixer, as the game
// plays the GM set.
Stereo RenderGm(const std::string& song, int ms)
{
    sekvo::TestUseSimulatedTimer(true);
    sekvo::TestUseOfflineAudio(true);
    Stereo out;
    EXPECT_EQ(svInit(-1), SV_OK);
    EXPECT_EQ(svInitWave(nullptr, 3), SV_OK);
    EXPECT_EQ(svLoadMID(song.c_str(), 0), SV_OK) << song;
    svPlay(0);
    svSetVolumeLevel(100);
    std::vector<int16_t> buf(2 * 441);
    for (int t = 0; t < ms; t += 10) {
        sekvo::SekvoTickForTest(10);
        sekvo::MixerRenderOffline(buf.data(), 441);
        for (int i = 0; i < 441; ++i) {
            out.l.push_back(buf[size_t(2 * i)] / 32768.0f);
            out.r.push_back(buf[size_t(2 * i + 1)] / 32768.0f);
        }
    }
    svEnd();
    return out;
}

// The GS/XG player, opened once for every song it renders.
class GsXgPlayer {
public:
    GsXgPlayer()
    {
        setenv("XMIDI_AUDIO", "none", 1);
        ok_ = XMIDIOpen() == 0;
        XMIDISetVolume(128);
    }
    ~GsXgPlayer() { XMIDIClose(); }
    bool Ok() const { return ok_; }
    Stereo Render(const std::string& song, int ms)
    {
        Stereo out;
        EXPECT_EQ(XMIDIPlay(song.c_str()), 0) << song;
        std::vector<float> l(441), r(441);
        for (int t = 0; t < ms; t += 10) {
            XMIDITestRender(l.data(), r.data(), 441);
            out.l.insert(out.l.end(), l.begin(), l.end());
            out.r.insert(out.r.end(), r.begin(), r.end());
        }
        XMIDIStop();
        // The tails of the last notes die away before the next song.
        for (int t = 0; t < 3000; t += 10) XMIDITestRender(l.data(), r.data(), 441);
        return out;
    }

private:
    bool ok_ = false;
};

void Fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The power spectrum of both channels from `from` seconds on, summed over
// Hann-windowed blocks: FFT_SIZE / 2 + 1 bins of RATE / FFT_SIZE Hz.
std::vector<double> PowerSpectrum(const Stereo& s, double from)
{
    std::vector<double> power(FFT_SIZE / 2 + 1, 0.0);
    std::vector<std::complex<double>> block(FFT_SIZE);
    for (const std::vector<float>* ch : {&s.l, &s.r})
        for (size_t at = size_t(from * RATE); at + FFT_SIZE <= ch->size(); at += FFT_SIZE) {
            for (int i = 0; i < FFT_SIZE; ++i)
                block[size_t(i)] = (*ch)[at + size_t(i)] * (0.5 - 0.5 * std::cos(2 * M_PI * i / FFT_SIZE));
            Fft(block);
            for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(block[k]);
        }
    return power;
}

double Frequency(size_t bin) { return double(bin) * RATE / FFT_SIZE; }

// The share of the energy in bins below hz, the bin at 0 Hz (DC) included.
double ShareBelow(const std::vector<double>& power, double hz)
{
    double below = 0, all = 0;
    for (size_t k = 0; k < power.size(); ++k) {
        all += power[k];
        if (Frequency(k) < hz) below += power[k];
    }
    return all > 0 ? below / all : 0;
}

// Third-octave bands from 50 Hz to 12.5 kHz, each in dB of the whole, so
// that a song's loudness does not count, only the balance of its colours.
std::vector<double> Bands(const std::vector<double>& power)
{
    std::vector<double> bands;
    double all = 0;
    for (double p : power) all += p;
    for (int b = -13; b <= 11; ++b) {
        const double centre = 1000.0 * std::pow(2.0, b / 3.0);
        const double lo = centre / std::pow(2.0, 1.0 / 6), hi = centre * std::pow(2.0, 1.0 / 6);
        double sum = 0;
        for (size_t k = 1; k < power.size(); ++k)
            if (Frequency(k) >= lo && Frequency(k) < hi) sum += power[k];
        bands.push_back(10 * std::log10(std::max(sum, 1e-30) / std::max(all, 1e-30)));
    }
    return bands;
}

// The RMS of the band-by-band differences, in dB.
double SpectralDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    double sq = 0;
    for (size_t i = 0; i < a.size(); ++i) sq += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sq / double(a.size()));
}

std::string TempFolder(const char* what)
{
    const std::string dir = ::testing::TempDir() + what + std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(MusicSets, ARaceSongWithoutItsDrumsSoundsDifferentInEachSet)
{
    std::vector<std::string> scores;
    ASSERT_EQ(ReadSongTable(SRC, scores), 0);
    const std::string dir = TempFolder("kavro-sets-");
    GsXgPlayer player;
    ASSERT_TRUE(player.Ok()) << "the GS/XG player did not open";
    constexpr int MS = 24000;
    for (int n : RACE_SONGS) {
        SCOPED_TRACE("song " + std::to_string(n));
        Score score;
        std::string err;
        ASSERT_EQ(ParseScore(scores[size_t(n)], score, err), 0) << err;
        score.parts.erase(std::remove_if(score.parts.begin(), score.parts.end(),
                                         [](const PartDef& p) { return p.kind == PartKind::Drums; }),
                          score.parts.end());
        std::vector<double> bands[3];
        for (int set = 0; set < 3; ++set) {
            std::vector<uint8_t> bytes;
            SongLayout layout;
            ASSERT_EQ(ArrangeSong(score, static_cast<MusicSet>(set), bytes, layout, err), 0) << err;
            const std::string path = dir + "/" + SET_NAMES[set] + std::to_string(n) + ".mid";
            ASSERT_EQ(WriteWholeFile(path, bytes), 0);
            const Stereo s = set == SET_GM ? RenderGm(path, MS) : player.Render(path, MS);
            bands[set] = Bands(PowerSpectrum(s, 2.0));
        }
        // The measure's own spread: the GS file rendered once more.
        const double again =
            SpectralDistance(bands[SET_GS], Bands(PowerSpectrum(player.Render(dir + "/GS" + std::to_string(n) + ".mid", MS), 2.0)));
        const double gmGs = SpectralDistance(bands[SET_GM], bands[SET_GS]);
        const double gmXg = SpectralDistance(bands[SET_GM], bands[SET_XG]);
        const double gsXg = SpectralDistance(bands[SET_GS], bands[SET_XG]);
        std::printf("song %02d without drums, third-octave spectra apart: GM/GS %.1f dB, GM/XG %.1f dB, GS/XG %.1f dB "
                    "(GS again %.2f dB)\n",
                    n, gmGs, gmXg, gsXg, again);
        // Rendered again, a song differs a little with the phase of the
        // chorus and the tails left in the reverb; the sets must differ by
        // far more than that, and by 1.5 dB RMS over the 25 bands at least
        // (several bands a few dB apart, past the decibel a listener tells).
        EXPECT_LT(again, 1.0);
        const double floor = std::max(1.5, 3 * again);
        EXPECT_GE(gmGs, floor);
        EXPECT_GE(gmXg, floor);
        EXPECT_GE(gsXg, floor);
    }
    fs::remove_all(dir);
}

TEST(MusicSets, NoSongCarriesMoreThanTwoPercentOfItsEnergyBelow40Hz)
{
    std::string root;
    std::string dir;
    if (const char* env = std::getenv("KAVRO_SONG_DIR")) {
        root = env;
    } else {
        dir = TempFolder("kavro-low-end-");
        ASSERT_EQ(BuildMusic(SRC, dir), 0);
        root = dir;
    }
    GsXgPlayer player;
    ASSERT_TRUE(player.Ok()) << "the GS/XG player did not open";
    // The first 45 s of a song: the whole of a short one, and of a looping
    // one its introduction and most of its loop.
    constexpr int MS = 45000;
    for (int set = 0; set < 3; ++set)
        for (int n = 0; n < SONG_COUNT; ++n) {
            const std::string path = root + "/" + SongFileName(set, n);
            SCOPED_TRACE(path);
            const Stereo s = set == SET_GM ? RenderGm(path, MS) : player.Render(path, MS);
            const double share = ShareBelow(PowerSpectrum(s, 1.0), 40.0);
            double peak = 0, sq = 0;
            for (size_t i = 0; i < s.l.size(); ++i) {
                peak = std::max({peak, double(std::fabs(s.l[i])), double(std::fabs(s.r[i]))});
                sq += double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i];
            }
            std::printf("%s song %02d: %.2f %% of the energy below 40 Hz (peak %.1f dBFS, rms %.1f dBFS)\n",
                        SET_NAMES[set], n, 100 * share, 20 * std::log10(std::max(peak, 1e-9)),
                        10 * std::log10(std::max(sq / double(2 * std::max<size_t>(s.l.size(), 1)), 1e-18)));
            EXPECT_LE(share, 0.02);
        }
    if (!dir.empty()) fs::remove_all(dir);
}

}  // namespace
