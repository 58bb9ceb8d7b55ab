// The race songs as a player hears them over a race, read back from the
// written song files: each has a form, chord progression and groove of its
// own, a lead through nearly all of its loop, a loop that comes back into a
// lively part and no long lull; and no bass line of any song goes below E2.
#include "Music.h"
#include "SmfReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

const std::string SRC = std::string(KAVRO_SOURCE_DIR) + "/data-src";
const int RACE_SONGS[] = {1, 2, 3, 4, 11, 12};
constexpr int BAR = 4 * 480;       // every race song is in 4/4 at 480 ticks a quarter
constexpr int LEAD_CHANNEL = 0;
constexpr int DRUM_CHANNEL = 9;
constexpr int LOWEST_BASS = 40;    // E2, 82.4 Hz

// What one song's loop looks like, bar by bar.
struct LoopBars {
    uint32_t mark = 0, jump = 0;
    std::vector<int> bassRoot;           // pitch class of the bar's first bass note, -1 none
    std::vector<int> leadTicks;          // ticks of the bar in which the lead sounds
    std::vector<int> energy;             // the velocities of every note struck in the bar
    std::vector<std::vector<int>> drums; // (offset in the bar << 8 | key) of every drum stroke
    std::vector<std::string> form;       // the section markers of the whole song, in order
    std::vector<uint32_t> formTicks;
};

std::vector<uint8_t> Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsSeq(const ReadEvent& e, uint8_t lo)
{
    return e.status == 0xFF && e.metaType == 0x7F && e.data.size() == 2 && e.data[0] == 0x58 && e.data[1] == lo;
}

bool IsBassProgram(int program) { return program >= 32 && program <= 39; }

LoopBars Analyse(const ReadSong& s)
{
    LoopBars r;
    for (const ReadTrack& t : s.tracks)
        for (const ReadEvent& e : t.events) {
            if (IsSeq(e, 0x00)) r.mark = e.tick;
            if (IsSeq(e, 0x01)) r.jump = e.tick;
        }
    for (const ReadEvent& e : s.tracks[0].events)
        if (e.status == 0xFF && e.metaType == 0x06) {
            r.form.emplace_back(e.data.begin(), e.data.end());
            r.formTicks.push_back(e.tick);
        }
    if (r.jump <= r.mark)
        return r;
    const int bars = int((r.jump - r.mark) / BAR);
    r.bassRoot.assign(bars, -1);
    r.leadTicks.assign(bars, 0);
    r.energy.assign(bars, 0);
    r.drums.assign(bars, {});
    std::vector<uint32_t> firstBass(bars, UINT32_MAX);
    for (const ReadTrack& t : s.tracks) {
        int program[16];
        std::fill(std::begin(program), std::end(program), -1);
        std::map<int, uint32_t> leadOn;  // key -> tick
        auto leadSounds = [&](uint32_t from, uint32_t to) {
            for (int b = 0; b < bars; ++b) {
                const uint32_t lo = std::max(from, r.mark + uint32_t(b) * BAR);
                const uint32_t hi = std::min(to, r.mark + uint32_t(b + 1) * BAR);
                if (hi > lo) r.leadTicks[b] += int(hi - lo);
            }
        };
        for (const ReadEvent& e : t.events) {
            const int kind = e.status & 0xF0, ch = e.status & 15;
            if (kind == 0xC0 && !e.data.empty()) program[ch] = e.data[0];
            const bool on = kind == 0x90 && e.data.size() == 2 && e.data[1] > 0;
            const bool off = kind == 0x80 || (kind == 0x90 && e.data.size() == 2 && e.data[1] == 0);
            if (ch == LEAD_CHANNEL && on) leadOn[e.data[0]] = e.tick;
            if (ch == LEAD_CHANNEL && off && leadOn.count(e.data[0])) {
                leadSounds(leadOn[e.data[0]], e.tick);
                leadOn.erase(e.data[0]);
            }
            if (!on || e.tick < r.mark || e.tick >= r.jump) continue;
            const int b = int((e.tick - r.mark) / BAR);
            const int offset = int((e.tick - r.mark) % BAR);
            r.energy[b] += e.data[1];
            if (ch == DRUM_CHANNEL) r.drums[b].push_back(offset << 8 | e.data[0]);
            if (ch != DRUM_CHANNEL && IsBassProgram(program[ch]) && e.tick < firstBass[b]) {
                firstBass[b] = e.tick;
                r.bassRoot[b] = e.data[0] % 12;
            }
        }
    }
    for (auto& d : r.drums) std::sort(d.begin(), d.end());
    return r;
}

// The root motion of every four-bar phrase of the loop (the steps between
// the bars' bass roots), so that a progression is found in any key.
std::set<std::vector<int>> Phrases(const LoopBars& l)
{
    std::set<std::vector<int>> out;
    for (size_t b = 0; b + 4 <= l.bassRoot.size(); b += 4) {
        std::vector<int> steps;
        for (size_t k = b + 1; k < b + 4; ++k)
            steps.push_back(l.bassRoot[k] < 0 || l.bassRoot[k - 1] < 0 ? -1
                                                                         : (l.bassRoot[k] - l.bassRoot[k - 1] + 12) % 12);
        out.insert(steps);
    }
    return out;
}

// The share of a's loop bars whose drums, stroke for stroke, b plays too.
double DrumOverlap(const LoopBars& a, const LoopBars& b)
{
    const std::set<std::vector<int>> theirs(b.drums.begin(), b.drums.end());
    int shared = 0;
    for (const auto& bar : a.drums) shared += theirs.count(bar) > 0;
    return a.drums.empty() ? 1.0 : double(shared) / double(a.drums.size());
}

// The form as lengths in bars and the order of repeats: "4a 8b 8c 8b".
std::string FormOf(const LoopBars& l, uint32_t end)
{
    std::string out;
    std::map<std::string, char> letter;
    for (size_t i = 0; i < l.form.size(); ++i) {
        const uint32_t to = i + 1 < l.form.size() ? l.formTicks[i + 1] : end;
        if (!letter.count(l.form[i])) letter[l.form[i]] = char('a' + letter.size());
        if (l.formTicks[i] == l.mark) out += "|";
        out += std::to_string((to - l.formTicks[i]) / BAR) + letter[l.form[i]] + " ";
    }
    return out;
}

double Median(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

class RaceSongs : public ::testing::Test {
protected:
    static std::string out;
    static std::map<int, LoopBars> loops;

    static void SetUpTestSuite()
    {
        out = ::testing::TempDir() + "kavro-race-songs-" + std::to_string(::getpid());
        fs::remove_all(out);
        if (BuildMusic(SRC, out) != 0) return;
        for (int n : RACE_SONGS) {
            ReadSong s;
            if (ReadSmf(Load(out + "/" + SongFileName(0, n)), s).empty()) loops[n] = Analyse(s);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(out); }
    void SetUp() override
    {
        ASSERT_EQ(loops.size(), std::size(RACE_SONGS)) << "the race songs did not build or read";
        for (const auto& [n, l] : loops) ASSERT_GE(l.bassRoot.size(), 16u) << "song " << n << " has no loop";
    }
};
std::string RaceSongs::out;
std::map<int, LoopBars> RaceSongs::loops;

TEST_F(RaceSongs, EachHasItsOwnFormProgressionAndGroove)
{
    std::map<std::string, int> forms;
    for (const auto& [n, l] : loops) {
        const std::string form = FormOf(l, l.jump);
        std::printf("song %02d: form %s\n", n, form.c_str());
        EXPECT_EQ(forms.count(form), 0u) << "songs " << forms[form] << " and " << n << " share the form " << form;
        forms[form] = n;
    }
    for (const auto& [a, la] : loops)
        for (const auto& [b, lb] : loops) {
            if (b <= a) continue;
            SCOPED_TRACE("songs " + std::to_string(a) + " and " + std::to_string(b));
            const auto pa = Phrases(la), pb = Phrases(lb);
            std::vector<std::vector<int>> common;
            std::set_intersection(pa.begin(), pa.end(), pb.begin(), pb.end(), std::back_inserter(common));
            EXPECT_TRUE(common.empty()) << common.size() << " four-bar progressions in common";
            const double ab = DrumOverlap(la, lb), ba = DrumOverlap(lb, la);
            std::printf("songs %02d/%02d: drum bars shared %.0f %% / %.0f %%, phrases shared %zu\n", a, b, 100 * ab,
                        100 * ba, common.size());
            EXPECT_LE(ab, 1.0 / 3.0);
            EXPECT_LE(ba, 1.0 / 3.0);
        }
}

TEST_F(RaceSongs, LeadCarriesTheLoopWhichReturnsIntoALivelyPartWithoutALongLull)
{
    for (const auto& [n, l] : loops) {
        SCOPED_TRACE("song " + std::to_string(n));
        const int bars = int(l.energy.size());
        int withLead = 0;
        for (int t : l.leadTicks) withLead += t >= 480;  // at least a beat of lead in the bar
        const double median = Median(l.energy);
        // The longest run of quiet bars (under 60 % of the median), round the seam too.
        int longest = 0;
        for (int start = 0; start < bars; ++start) {
            int run = 0;
            while (run < bars && l.energy[(start + run) % bars] < 0.6 * median) ++run;
            longest = std::max(longest, run);
        }
        // The section the loop returns into, as a whole.
        uint32_t sectionEnd = l.jump;
        for (uint32_t t : l.formTicks)
            if (t > l.mark) {
                sectionEnd = t;
                break;
            }
        const int first = int((sectionEnd - l.mark) / BAR);
        double firstMean = 0;
        for (int b = 0; b < first; ++b) firstMean += l.energy[b];
        firstMean /= std::max(first, 1);
        std::printf("song %02d: %d loop bars, lead in %.0f %%, seam bar energy %d, its section %.0f (median %.0f), "
                    "longest lull %d bars\n",
                    n, bars, 100.0 * withLead / bars, l.energy[0], firstMean, median, longest);
        EXPECT_GE(withLead, 0.9 * bars) << withLead << " of " << bars << " bars have a lead";
        EXPECT_GE(l.energy[0], median) << "the loop returns into a quiet bar";
        EXPECT_GE(firstMean, median) << "the loop returns into a quiet section";
        EXPECT_LE(longest, 4) << "a break of " << longest << " bars";
    }
}

TEST(SongBass, NoBassLineOfAnySongGoesBelowE2)
{
    const std::string out = ::testing::TempDir() + "kavro-song-bass-" + std::to_string(::getpid());
    fs::remove_all(out);
    ASSERT_EQ(BuildMusic(SRC, out), 0);
    for (int set = 0; set < 3; ++set)
        for (int n = 0; n < SONG_COUNT; ++n) {
            SCOPED_TRACE(SongFileName(set, n));
            ReadSong s;
            ASSERT_EQ(ReadSmf(Load(out + "/" + SongFileName(set, n)), s), "");
            int lowest = 128;
            for (const ReadTrack& t : s.tracks) {
                int program[16];
                std::fill(std::begin(program), std::end(program), -1);
                for (const ReadEvent& e : t.events) {
                    const int kind = e.status & 0xF0, ch = e.status & 15;
                    if (kind == 0xC0 && !e.data.empty()) program[ch] = e.data[0];
                    if (kind == 0x90 && e.data.size() == 2 && e.data[1] > 0 && ch != DRUM_CHANNEL &&
                        IsBassProgram(program[ch]))
                        lowest = std::min(lowest, int(e.data[0]));
                }
            }
            if (set == 0) std::printf("%s: lowest bass note %d\n", SongFileName(set, n).c_str(), lowest);
            EXPECT_LT(lowest, 128) << "no bass line";
            EXPECT_GE(lowest, LOWEST_BASS);
        }
    fs::remove_all(out);
}

}  // namespace
