// A song's gain carried by its controller values: expression (CC 11) first,
// channel volume (CC 7) for what expression cannot give, 40 log10 k dB for
// values scaled by k; nothing else in the file moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "SongGain.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One track: CC 7 = 100 and CC 11 = 80 (by running status) on channel 0,
// CC 11 = 0 on channel 1, a text event, a program change, CC 11 = 100.
Bytes Song()
{
    const Bytes track = {0x00, 0xB0, 0x07, 100, 0x00, 0x0B, 80, 0x00, 0xB1, 0x0B, 0,
                         0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c', 0x00, 0xC0, 0x05,
                         0x00, 0xB0, 0x0B, 100, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes head = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
    Bytes b(head.size() + track.size());
    std::copy(head.begin(), head.end(), b.begin());
    std::copy(track.begin(), track.end(), b.begin() + head.size());
    return b;
}

// Offsets of the controller values in Song().
constexpr size_t CC7 = 22 + 3, CC11_A = 22 + 6, CC11_OFF = 22 + 10, CC11_B = 22 + 24;

}  // namespace

TEST(SongGain, ScalesExpressionThenVolume)
{
    struct Case {
        double gainDb;
        int cc7, cc11a, cc11b;
        double appliedDb;
    };
    const double up = std::pow(10.0, 6.0 / 40);  // +6 dB: k = 1.4125
    const Case cases[] = {
        // -6 dB: k = 0.708, all of it on expression.
        {-6.0, 100, 57, 71, -6.0},
        // +6 dB: expression tops out at 127/100, volume takes the rest.
        {6.0, int(std::lround(100 * up / 1.27)), 102, 127, 6.0},
        // +12 dB: both top out at 127/100: 80 log10(1.27) dB is all there is.
        {12.0, 127, 102, 127, 80 * std::log10(1.27)},
        {0.0, 100, 80, 100, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gainDb);
        Bytes b = Song();
        double applied = 99;
        ASSERT_EQ(ApplySongGain(b, c.gainDb, applied), 0);
        EXPECT_EQ(b[CC7], c.cc7);
        EXPECT_EQ(b[CC11_A], c.cc11a);
        EXPECT_EQ(b[CC11_B], c.cc11b);
        EXPECT_EQ(b[CC11_OFF], 0) << "a value of 0 stays silent";
        EXPECT_NEAR(applied, c.appliedDb, 1e-9);
        // Only the three scaled values may differ from the original.
        Bytes rest = b, orig = Song();
        for (size_t at : {CC7, CC11_A, CC11_B}) rest[at] = orig[at] = 0;
        EXPECT_EQ(rest, orig);
    }
}

TEST(SongGain, RefusesOrStopsAtDamagedFiles)
{
    Bytes notSmf = {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xE0};
    const Bytes before = notSmf;
    double applied = 0;
    EXPECT_EQ(ApplySongGain(notSmf, -6.0, applied), -1);
    EXPECT_EQ(notSmf, before);

    // A track chunk whose length runs past the file, and a last event cut
    // after its controller number: read up to the end, nothing past it.
    Bytes cut = Song();
    cut.resize(CC11_B);  // ends just before the last CC 11's value
    cut[21] = 0xFF;
    EXPECT_EQ(ApplySongGain(cut, -6.0, applied), 0);
    EXPECT_EQ(cut.size(), size_t(CC11_B));
    EXPECT_EQ(cut[CC11_A], 57);
}

// Every kind of event keeps the reader in step: after each one, a CC 11 of 80
// with its own status and a CC 11 of 100 on running status are found and
// scaled (-6 dB, k = 0.708: 57 and 71), and nothing else changes, not even
// controller-like bytes inside a SysEx or escape event.
TEST(SongGain, EveryEventKindKeepsTheReaderInStep)
{
    struct Case {
        const char* name;
        Bytes event;  // after a delta of 0
    };
    const Case cases[] = {
        {"note on", {0x90, 0x3C, 0x64}},
        {"note off", {0x80, 0x3C, 0x40}},
        {"key pressure", {0xA0, 0x3C, 0x10}},
        {"program change", {0xC1, 0x05}},
        {"channel pressure", {0xD0, 0x40}},
        {"pitch bend", {0xE0, 0x00, 0x40}},
        {"sysex", {0xF0, 0x03, 0x7E, 0x7F, 0xF7}},
        {"escape", {0xF7, 0x03, 0xB0, 0x0B, 0x20}},
        {"meta", {0xFF, 0x06, 0x02, 'l', 'p'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes track = {0x00};
        track.insert(track.end(), c.event.begin(), c.event.end());
        track.insert(track.end(), {0x00, 0xB0, 0x0B, 80});
        const size_t own = track.size() - 1;
        track.insert(track.end(), {0x00, 0x0B, 100});
        const size_t running = track.size() - 1;
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
        Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
        const size_t head = b.size();
        for (uint8_t v : track) b.push_back(v);
        Bytes expected = b;
        expected[head + own] = 57;
        expected[head + running] = 71;
        double applied = 0;
        ASSERT_EQ(ApplySongGain(b, -6.0, applied), 0);
        EXPECT_EQ(b, expected);
    }
}
