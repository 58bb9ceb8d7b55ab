// The generated songs, song lists and effects, built from data-src/ the way
// kavro-data builds them.
#include "Music.h"
#include "SmfReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Sources come from the source tree named at compile time, so the tests do not depend on the
// directory they are started in.
const std::string SRC = std::string(KAVRO_SOURCE_DIR) + "/data-src";
// Index 0, 1 and 2 mean gm, gs and xg in every per-set table below, and in the set argument of
// SongFileName.
const char* const SETS[3] = {"gm", "gs", "xg"};
// The one song number that must carry no loop events; the loop test treats it apart and the ending
// test reads only this one.
constexpr int ENDING_SONG = 8;

// A file that cannot be opened gives an empty vector and no error, so callers have to notice
// through a parse error, a size check or an existence check made first.
std::vector<uint8_t> Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the whole data set twice, once per suite, into two directories. The tests only read the
// results, so they can run in any order; all but the comparison of the two builds look at `out`
// alone.
class MusicData : public ::testing::Test {
protected:
    static std::string out;
    static std::string outAgain;
    // Stays 0 until both builds have succeeded, and SetUp reads it before each test.
    static int built;

    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run at the same time from deleting or
        // overwriting each other's directories.
        const std::string base = ::testing::TempDir() + "kavro-music-" + std::to_string(::getpid());
        out = base + "-a";
        outAgain = base + "-b";
        // Leftovers of an earlier run under the same process id must go, because the last test
        // counts the files it finds.
        fs::remove_all(out);
        fs::remove_all(outAgain);
        // The builders return 0 on success. The chain stops at the first failure, so a failed step
        // leaves the later ones unbuilt and `built` at 0.
        built = BuildMusic(SRC, out) == 0 && BuildEffects(SRC, out) == 0 && BuildMusic(SRC, outAgain) == 0 &&
                BuildEffects(SRC, outAgain) == 0;
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(out);
        fs::remove_all(outAgain);
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to read
    // files that were not written.
    void SetUp() override { ASSERT_TRUE(built) << "the data set did not build"; }

    // ASSERT_* works only in functions returning void, so a read error is recorded with EXPECT_EQ
    // and the caller goes on with whatever `song` holds.
    static ReadSong Song(int set, int n)
    {
        ReadSong song;
        const std::string err = ReadSmf(Load(out + "/" + SongFileName(set, n)), song);
        EXPECT_EQ(err, "") << SongFileName(set, n);
        return song;
    }
};
std::string MusicData::out;
std::string MusicData::outAgain;
int MusicData::built = 0;

// Matches a sequencer-specific meta event with exactly these two data bytes. The size is tested
// before the bytes are indexed. The tests use 58 00 as the loop's mark and 58 01 as its jump.
bool IsSeq(const ReadEvent& e, uint8_t hi, uint8_t lo)
{
    return e.status == 0xFF && e.metaType == 0x7F && e.data.size() == 2 && e.data[0] == hi && e.data[1] == lo;
}

TEST_F(MusicData, EverySongIsAFormat1FileWithTempoTrackAndInstrumentTracks)
{
    for (int set = 0; set < 3; ++set)
        for (int n = 0; n < SONG_COUNT; ++n) {
            SCOPED_TRACE(SongFileName(set, n));
            ReadSong s = Song(set, n);
            EXPECT_EQ(s.format, 1);
            EXPECT_EQ(s.division, 480);
            ASSERT_GE(s.tracks.size(), 4u);
            EXPECT_LE(s.tracks.size(), 37u);
            // Track 0 holds the tempo map and no notes; every other track
            // plays notes, and every track begins at tick 0 (the sequencer
            // does not scale a track's first delta time).
            bool tempo = false;
            for (const ReadEvent& e : s.tracks[0].events) {
                tempo = tempo || (e.status == 0xFF && e.metaType == 0x51);
                // Any note-on status fails here, even one with velocity 0, so track 0 may not
                // carry releases written that way either.
                EXPECT_NE(e.status & 0xF0, 0x90);
            }
            EXPECT_TRUE(tempo);
            std::set<int> channels;
            for (size_t t = 0; t < s.tracks.size(); ++t) {
                EXPECT_EQ(s.tracks[t].events.front().tick, 0u) << "track " << t;
                int notes = 0;
                // A note-on with velocity 0 is a release in MIDI, so only strikes are counted and
                // only channels that really sound are collected.
                for (const ReadEvent& e : s.tracks[t].events)
                    if ((e.status & 0xF0) == 0x90 && e.data[1] > 0) {
                        ++notes;
                        channels.insert(e.status & 15);
                    }
                if (t > 0) {
                    EXPECT_GT(notes, 8) << "track " << t;
                }
            }
            // Channels count from 0 here, so 9 is the drum channel that General MIDI calls 10. The
            // four channels required next include it, which leaves at least three for pitched
            // parts.
            EXPECT_TRUE(channels.count(9)) << "no drums";
            EXPECT_GE(channels.size(), 4u) << "melody, harmony, bass and drums";
        }
}

TEST_F(MusicData, ResetSysExStartsEachSetAndBanksSelectTheSetsVoices)
{
    // Expected SysEx data, indexed by set. The leading F0 is not listed because the reader keeps
    // it in `status`; the closing F7 is part of the data.
    const std::vector<uint8_t> reset[3] = {
        {0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
    };
    for (int set = 0; set < 3; ++set) {
        // Summed over all songs of a set, so a single song may use few voices of its own as long
        // as the set as a whole has more than ten.
        int variations = 0;
        for (int n = 0; n < SONG_COUNT; ++n) {
            SCOPED_TRACE(SongFileName(set, n));
            ReadSong s = Song(set, n);
            const ReadEvent* first = nullptr;
            for (const ReadEvent& e : s.tracks[0].events)
                if (e.status == 0xF0) {
                    first = &e;
                    break;
                }
            ASSERT_NE(first, nullptr);
            // Comparing addresses shows that the first SysEx found is also the track's very first
            // event; a tempo or marker ahead of it would fail even at tick 0.
            EXPECT_EQ(first, &s.tracks[0].events.front());
            EXPECT_EQ(first->tick, 0u);
            EXPECT_EQ(first->data, reset[set]);
            // No channel message comes before the reset has had time to act.
            for (const ReadTrack& t : s.tracks)
                for (const ReadEvent& e : t.events)
                    if (e.status < 0xF0) {
                        EXPECT_GT(e.tick, 0u);
                    }
            // The first voice of each track: bank MSB, LSB, program.
            auto voiceOf = [](const ReadTrack& track) {
                // -1 means not seen. Once a program is stored, v[2] < 0 is false and all three
                // values are frozen. Controller 0 = 8, controller 32 = 0, program 80 gives {8, 0,
                // 80}, and a later program 5 changes nothing.
                std::array<int, 3> v = {-1, -1, -1};
                for (const ReadEvent& e : track.events) {
                    if ((e.status & 0xF0) == 0xB0 && e.data[0] == 0 && v[2] < 0) v[0] = e.data[1];
                    if ((e.status & 0xF0) == 0xB0 && e.data[0] == 32 && v[2] < 0) v[1] = e.data[1];
                    if ((e.status & 0xF0) == 0xC0 && v[2] < 0) v[2] = e.data[0];
                }
                return v;
            };
            // The GS version of the same song, needed only when the set is XG; its tracks are
            // compared with the XG ones by index.
            const ReadSong gs = Song(1, n);
            for (size_t t = 1; t < s.tracks.size(); ++t) {
                const auto [msb, lsb, program] = voiceOf(s.tracks[t]);
                EXPECT_GE(program, 0) << "track " << t;
                // The GM set must select no bank before its first program, so both values are
                // still -1. The other two sets must send both halves of the bank number, even
                // where they are 0.
                if (set == 0) {
                    EXPECT_EQ(msb, -1);
                    EXPECT_EQ(lsb, -1);
                } else {
                    EXPECT_GE(msb, 0) << "track " << t;
                    EXPECT_GE(lsb, 0) << "track " << t;
                    // GS: a variation tone; XG: another voice than the GS
                    // song's track has (the XG arrangement is its own).
                    if (set == 1) variations += msb > 0;
                    // Adds at most 1 per track, for a nonzero bank LSB or a program that differs
                    // from the GS track's. Tracks beyond the GS song's last one have no
                    // counterpart and are not counted.
                    if (set == 2 && t < gs.tracks.size()) variations += lsb > 0 || program != voiceOf(gs.tracks[t])[2];
                }
            }
        }
        if (set > 0) {
            EXPECT_GT(variations, 10) << SETS[set] << " uses its own voices";
        }
    }
}

TEST_F(MusicData, LoopingSongsCarryMarkAndJumpOnEveryTrack)
{
    for (int set = 0; set < 3; ++set)
        for (int n = 0; n < SONG_COUNT; ++n) {
            SCOPED_TRACE(SongFileName(set, n));
            ReadSong s = Song(set, n);
            // Ticks from all tracks go into one set each, so a size of 1 afterwards proves that
            // every track marks and jumps at the same tick.
            std::set<uint32_t> markTicks, jumpTicks;
            for (size_t t = 0; t < s.tracks.size(); ++t) {
                const std::vector<ReadEvent>& ev = s.tracks[t].events;
                int marks = 0, jumps = 0;
                // Positions are kept as indices as well as ticks, because events on the same tick
                // can only be told apart by their order in the track.
                size_t markAt = 0, jumpAt = 0;
                for (size_t i = 0; i < ev.size(); ++i) {
                    if (IsSeq(ev[i], 0x58, 0x00)) { ++marks; markAt = i; markTicks.insert(ev[i].tick); }
                    if (IsSeq(ev[i], 0x58, 0x01)) { ++jumps; jumpAt = i; jumpTicks.insert(ev[i].tick); }
                }
                if (n == ENDING_SONG) {
                    EXPECT_EQ(marks + jumps, 0) << "the ending plays once";
                    continue;
                }
                ASSERT_EQ(marks, 1) << "track " << t;
                ASSERT_EQ(jumps, 1) << "track " << t;
                ASSERT_LT(markAt, jumpAt);
                // The jump is the track's last event before end-of-track, so
                // nothing after it is skipped, and every note struck inside
                // the loop is released before the jump.
                EXPECT_EQ(jumpAt + 2, ev.size()) << "track " << t;
                // Strikes minus releases per note. It counts from the track's start, not from the
                // mark, so a note held from the intro into the loop must be released before the
                // jump too. A release without a strike gives -1 and fails as well.
                std::map<int, int> sounding;
                for (size_t i = 0; i < jumpAt; ++i) {
                    const ReadEvent& e = ev[i];
                    const int kind = e.status & 0xF0;
                    // Channel in the upper bits, note in the lower: channel 1, note 60 gives 1 <<
                    // 8 | 60 = 316, and 316 & 127 is 60 again for the message below.
                    const int key = (e.status & 15) << 8 | (e.data.empty() ? 0 : e.data[0]);
                    if (kind == 0x90 && e.data[1] > 0) ++sounding[key];
                    if (kind == 0x80 || (kind == 0x90 && e.data[1] == 0)) --sounding[key];
                    // A note struck on the loop's first tick lies behind the mark.
                    if (kind == 0x90 && e.tick == ev[markAt].tick) { EXPECT_GT(i, markAt); }
                    // After a jump the tempo of the loop's start must be set again.
                    if (t == 0 && e.metaType == 0x51 && e.tick == ev[markAt].tick && e.status == 0xFF) {
                        EXPECT_GT(i, markAt);
                    }
                }
                for (const auto& [key, count] : sounding)
                    EXPECT_EQ(count, 0) << "track " << t << " note " << (key & 127) << " held over the jump";
            }
            if (n != ENDING_SONG) {
                EXPECT_EQ(markTicks.size(), 1u) << "all tracks loop together";
                EXPECT_EQ(jumpTicks.size(), 1u) << "all tracks loop together";
                if (!markTicks.empty() && !jumpTicks.empty()) {
                    // Both ticks are converted before subtracting, so tempo changes ahead of the
                    // mark cancel out and those inside the loop count.
                    const double loopMs = TickToMs(s, *jumpTicks.begin()) - TickToMs(s, *markTicks.begin());
                    EXPECT_GT(loopMs, 15000.0);
                }
            }
        }
}

// The six race songs (TIME ATTACK 1-4, FREE RUN 11-12) in every set: a loop
// of at least a minute; bass notes (GM programs 32-39) no lower than E1,
// 41.2 Hz (440 * 2^((28 - 69) / 12)), so small speakers still carry them;
// and a lead (channel 1) whose loudness rises and falls with the phrase,
// not a fixed velocity give or take 3.
TEST_F(MusicData, RaceSongsLoopAMinuteWithBassAbove40HzAndBreathingLeads)
{
    for (int set = 0; set < 3; ++set)
        for (int n : {1, 2, 3, 4, 11, 12}) {
            SCOPED_TRACE(SongFileName(set, n));
            ReadSong s = Song(set, n);
            uint32_t mark = 0, jump = 0;
            // Start values outside MIDI's 0 to 127 show when nothing was found: lowestBass stays
            // 128, and a missing lead gives -1 - 128 = -129, which fails the spread check.
            int lowestBass = 128, leadLow = 128, leadHigh = -1;
            for (const ReadTrack& tr : s.tracks) {
                // Programs are tracked per channel and start afresh for each track, so a note
                // counts as bass only after a bass program in its own track.
                int program[16];
                std::fill(std::begin(program), std::end(program), -1);
                for (const ReadEvent& e : tr.events) {
                    if (IsSeq(e, 0x58, 0x00)) mark = e.tick;
                    if (IsSeq(e, 0x58, 0x01)) jump = e.tick;
                    const int kind = e.status & 0xF0, ch = e.status & 15;
                    if (kind == 0xC0 && !e.data.empty()) program[ch] = e.data[0];
                    // Program changes are handled above this line; from here on only real strikes
                    // pass, as releases and meta events drop out.
                    if (kind != 0x90 || e.data.size() < 2 || e.data[1] == 0) continue;
                    if (program[ch] >= 32 && program[ch] <= 39) lowestBass = std::min(lowestBass, int(e.data[0]));
                    if (ch == 0) leadLow = std::min(leadLow, int(e.data[1])), leadHigh = std::max(leadHigh, int(e.data[1]));
                }
            }
            // Also catches a song without loop events, where both are still 0.
            ASSERT_GT(jump, mark);
            EXPECT_GE(TickToMs(s, jump) - TickToMs(s, mark), 60000.0);
            EXPECT_LT(lowestBass, 128) << "no bass found";
            EXPECT_GE(lowestBass, 28);
            // Taken over the whole song. A fixed velocity of 100 give or take 3 would spread only
            // 103 - 97 = 6.
            EXPECT_GE(leadHigh - leadLow, 16);
        }
}

TEST_F(MusicData, EndingLastsLongEnoughAndChangesWhereTheStaffRollStarts)
{
    // Milliseconds from the song's start, one per set.
    const double rollStart[3] = {14330, 13700, 17200};
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(SETS[set]);
        ReadSong s = Song(set, ENDING_SONG);
        uint32_t last = 0;
        for (const ReadTrack& t : s.tracks)
            last = std::max(last, t.events.back().tick);
        EXPECT_GE(TickToMs(s, last), 85000.0);
        // The first section marker after the opening lies at the roll's start.
        double changeMs = -1;
        for (const ReadEvent& e : s.tracks[0].events)
            if (e.status == 0xFF && e.metaType == 0x06 && e.tick > 480) {
                changeMs = TickToMs(s, e.tick);
                break;
            }
        EXPECT_NEAR(changeMs, rollStart[set], 15.0);
        // And the music does change there: the channels that play in the two
        // seconds before it differ from those in the two seconds after.
        std::set<int> before, after;
        for (const ReadTrack& t : s.tracks)
            for (const ReadEvent& e : t.events) {
                if ((e.status & 0xF0) != 0x90 || e.data[1] == 0)
                    continue;
                const double ms = TickToMs(s, e.tick);
                // With a change at 14330 ms the windows are 12330 up to 14329 and 14330 up to
                // 16330; a note in the last millisecond before the change belongs to neither.
                if (ms >= changeMs - 2000 && ms < changeMs - 1) before.insert(e.status & 15);
                if (ms >= changeMs && ms < changeMs + 2000) after.insert(e.status & 15);
            }
        EXPECT_NE(before, after);
        // Without this, silence after the marker would pass as a change, since an empty set
        // differs from the one before.
        EXPECT_FALSE(after.empty());
    }
}

TEST_F(MusicData, SongListsName19ExistingSongsOfTheirOwnSet)
{
    const char* const lists[3] = {"data/bgm_gm.bgm", "data/bgm_gs.bgm", "data/bgm_xg.bgm"};
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(lists[set]);
        const std::vector<uint8_t> list = Load(out + "/" + lists[set]);
        // 32 records of 32 bytes each, which also keeps the record pointers below within the list.
        ASSERT_EQ(list.size(), 1024u);
        for (int n = 0; n < 32; ++n) {
            const uint8_t* rec = &list[n * 32];
            // find returns rec + 32 when there is no zero byte, so a length of 32 means
            // unterminated and a name has at most 31 characters.
            const size_t len = std::find(rec, rec + 32, 0) - rec;
            ASSERT_LT(len, 32u) << "record " << n << " is not terminated";
            EXPECT_TRUE(std::all_of(rec + len, rec + 32, [](uint8_t b) { return b == 0; }));
            const std::string name(reinterpret_cast<const char*>(rec), len);
            // Records past the last song must be blank: the length is 0 here, and the check above
            // has already found all 32 bytes zero.
            if (n >= SONG_COUNT) {
                EXPECT_EQ(name, "");
                continue;
            }
            EXPECT_EQ(name, SongFileName(set, n));
            EXPECT_EQ(name.rfind("data/", 0), 0u);
            ASSERT_TRUE(fs::is_regular_file(out + "/" + name)) << name;
        }
    }
}

// An empty `error` means that no check in ReadWave failed. After an error the other fields hold
// only what was read up to then.
struct WaveInfo {
    std::string error;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Walks the RIFF chunks, takes the format from "fmt " and the samples from "data", and skips other
// chunks. A file lacking either chunk gives no error by itself; it shows in the format or the
// sample count, which the caller checks.
WaveInfo ReadWave(const std::vector<uint8_t>& f)
{
    WaveInfo w;
    // Little-endian reads without bounds checks, so the size tests around each call must hold
    // first. The bytes 22 56 read as 0x5622 = 22050.
    auto u32 = [&](size_t p) { return uint32_t(f[p]) | uint32_t(f[p + 1]) << 8 | uint32_t(f[p + 2]) << 16 | uint32_t(f[p + 3]) << 24; };
    auto u16 = [&](size_t p) { return int(f[p] | f[p + 1] << 8); };
    if (f.size() < 44 || std::string(f.begin(), f.begin() + 4) != "RIFF" || std::string(f.begin() + 8, f.begin() + 12) != "WAVE") {
        w.error = "no RIFF WAVE header";
        return w;
    }
    // The RIFF size leaves out its own eight bytes of id and length: a 44-byte file states 36.
    if (u32(4) != f.size() - 8) {
        w.error = "RIFF size does not match the file";
        return w;
    }
    size_t p = 12;
    bool fmt = false;
    while (p + 8 <= f.size()) {
        const std::string id(f.begin() + p, f.begin() + p + 4);
        const uint32_t len = u32(p + 4);
        // The loop condition guarantees p + 8 <= f.size(), so this subtraction cannot wrap,
        // however large the stated length is.
        if (len > f.size() - p - 8) {
            w.error = "chunk " + id + " runs past the file";
            return w;
        }
        if (id == "fmt " && len >= 16) {
            fmt = true;
            w.format = u16(p + 8);
            w.channels = u16(p + 10);
            w.rate = static_cast<int>(u32(p + 12));
            w.bits = u16(p + 22);
            // Both values follow from the others: 22050 Hz, 1 channel and 16 bits need 22050 * 1 *
            // 16 / 8 = 44100 bytes a second and 2 bytes a frame.
            if (u32(p + 16) != uint32_t(w.rate) * w.channels * w.bits / 8 || u16(p + 20) != w.channels * w.bits / 8)
                w.error = "inconsistent byte rate or block align";
        } else if (id == "data") {
            if (!fmt) w.error = "data before fmt";
            // Two bytes a sample; an odd last byte is left out. The cast restores the sign, so FF
            // FF becomes -1 and not 65535.
            for (size_t k = 0; k + 1 < len; k += 2)
                w.samples.push_back(static_cast<int16_t>(u16(p + 8 + k)));
        }
        // RIFF pads chunks to an even length without counting the pad byte: a chunk of 5 bytes
        // takes 8 + 5 + 1 = 14.
        p += 8 + len + (len & 1);
    }
    return w;
}

TEST_F(MusicData, EffectsAre22kHz16BitMonoAudibleAndBelowFullScale)
{
    for (const char* name : {"gtr22", "cdl22", "cdh22", "hit22", "glmu22", "glsc22"}) {
        SCOPED_TRACE(name);
        WaveInfo w = ReadWave(Load(out + "/data/" + name + ".wav"));
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 22050);
        EXPECT_EQ(w.bits, 16);
        // More than a fifth of a second (4410 samples). It is an ASSERT because the mean below
        // divides by the count and front() and back() need a sample.
        ASSERT_GT(w.samples.size(), 22050u / 5);
        EXPECT_LT(w.samples.size(), 22050u * 6);
        int peak = 0;
        double sum = 0;
        for (int16_t v : w.samples) {
            // Widened to int before abs, so that -32768 has a positive counterpart.
            peak = std::max(peak, std::abs(int(v)));
            sum += double(v) * v;
        }
        const double rms = std::sqrt(sum / w.samples.size());
        // Peaks at 0.25 to 0.45 of full scale: loud enough over the race
        // music, and room left for it in the mixer's sum.
        EXPECT_LT(peak, 0.45 * 32768) << "no headroom";
        EXPECT_GT(peak, 0.25 * 32768) << "too quiet";
        // The peak alone would accept a lone spike: one sample of 10000 in 22050 otherwise silent
        // ones has an RMS of only about 67.
        EXPECT_GT(rms, 750.0) << "nearly silent";
        // No click at either end.
        EXPECT_LT(std::abs(int(w.samples.front())), 200);
        EXPECT_LT(std::abs(int(w.samples.back())), 200);
    }
}

TEST_F(MusicData, BuildingTwiceGivesIdenticalFiles)
{
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path rel = fs::relative(entry.path(), out);
        SCOPED_TRACE(rel.string());
        // Checked before loading, since a missing file would load as empty and equal an empty one.
        ASSERT_TRUE(fs::exists(fs::path(outAgain) / rel));
        EXPECT_TRUE(Load(entry.path().string()) == Load((fs::path(outAgain) / rel).string()));
        ++files;
    }
    // Three sets of songs, three song lists and six effects. The count fails on a stray file, and
    // on an empty directory, for which the loop would have compared nothing.
    EXPECT_EQ(files, 3 * SONG_COUNT + 3 + 6);
}

}  // namespace
