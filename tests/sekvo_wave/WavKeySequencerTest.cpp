// WavKey with the sequencer: notes of a song played as waves, and a
// definition load beside a playing song.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Mixer.h"
#include "SeqHooks.h"
#include "SoundBuffer.h"
#include "TestApi.h"
#include "WavKey.h"
#include "WavKeyTables.h"
#include "WaveTestUtil.h"
#include "sekvo.h"

using namespace wavetest;

namespace {

constexpr int RATE = 44100;

void PutVarLen(Bytes& out, uint32_t v) {
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = uint8_t((v & 0x7F) | 0x80);
    while (n) out.push_back(tmp[--n]);
}

// A format 0 song at division 96 (a step of 5.208 ms) from (delta, bytes) events.
Bytes Song(std::initializer_list<std::pair<uint32_t, Bytes>> events) {
    Bytes t;
    for (const auto& [delta, bytes] : events) {
        PutVarLen(t, delta);
        t.insert(t.end(), bytes.begin(), bytes.end());
    }
    t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(t.size() >> s));
    b.insert(b.end(), t.begin(), t.end());
    return b;
}

class WavKeySequencer : public ::testing::Test {
protected:
    void SetUp() override {
        sekvo::MixerSetOffline(true);
        sekvo::TestUseCapture(true);
        sekvo::TestCaptureRefuseOpen(false);
        sekvo::TestUseSimulatedTimer(true);
        ASSERT_EQ(svInit(-1), SV_OK);
        sekvo::TestResetAccumulator();
        ASSERT_EQ(svInitWave(nullptr, 0), SV_OK);
        std::string sample = WriteTemp("wks.wav", WaveImage(RATE, 1, 16, Sine16(RATE, 220, RATE)));
        std::string text = "@0,2,0,300\n" + sample + ",60,127\n";
        def = WriteTemp("wks.def", Bytes(text.begin(), text.end()));
    }
    void TearDown() override {
        sekvo::TestSetWavKeyLoadHook(nullptr);
        svEnd();
        sekvo::TestUseCapture(false);
        sekvo::TestUseSimulatedTimer(false);
    }
    void Play(const Bytes& song) {
        std::string path = WriteTemp("wks.mid", song);
        ASSERT_EQ(svLoadMID(path.c_str(), 0), SV_OK);
        svPlay(0);
    }
    std::string def;
};

// What the hook saw while the load was in progress.
std::atomic<int> lockWasFree{-1};
std::atomic<int> ticksDuringLoad{-1};

void TickDuringLoad() {
    // Another thread asks for the lock the tick takes; only when it is free
    // does the hook run ticks itself (it would wait for ever otherwise).
    std::thread probe([] {
        bool free = sekvo::SekvoLock().try_lock();
        if (free) sekvo::SekvoLock().unlock();
        lockWasFree = free ? 1 : 0;
    });
    probe.join();
    if (lockWasFree != 1) return;
    int before = svGetSpentTime(0);
    sekvo::SekvoTickForTest(3);
    ticksDuringLoad = svGetSpentTime(0) - before;
}

}  // namespace

TEST_F(WavKeySequencer, SongNotesOnAWaveProgramTakeTheVolumeLevelsSpan) {
    ASSERT_EQ(svEnableWavKey(1, def.c_str()), SV_OK);
    // Volume = min(0, trunc(vel / 127 x A) - trunc(A)) - 50 with the span
    // A = (1 - level) x 5000, worked out by hand:
    struct Case {
        int percent, velocity, volume;
    } cases[] = {
        {100, 64, -50},     // A = 0: every velocity at -50
        {50, 64, -1291},    // A = 2500: trunc(1259.8) - 2500 - 50
        {50, 127, -50},     // full velocity loses nothing
        {0, 1, -5011},      // A = 5000: trunc(39.4) - 5000 - 50
        {120, 10, -50},     // above full level the span is negative: min(0, ...)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << " % velocity " << c.velocity);
        Play(Song({{0, {0xB0, 10, 127}}, {0, {0xC0, 0}}, {0, {0x90, 60, uint8_t(c.velocity)}}, {96, {0x80, 60, 0}}}));
        svSetVolumeLevel(c.percent);
        sekvo::TestClearCaptured();
        sekvo::SekvoTickForTest(10);  // the events of step 1 play at tick 6
        int voice = sekvo::WavKeyVoiceOf(0, 60);
        ASSERT_TRUE(voice == 0 || voice == 1);
        EXPECT_EQ(sekvo::BufferVolume(sekvo::WavKeyVoiceBuffer(voice)), c.volume);
        // The program change and the note go to the waves, not to the output.
        for (const auto& m : sekvo::TestCaptured()) {
            EXPECT_NE(m.bytes[0], 0xC0);
            EXPECT_NE(m.bytes[0], 0x90);
        }
        svStop();
    }
}

// The sleeping timer wakes for every release step of a wave voice (each
// tenth callback): the voice's volume falls on the same milliseconds as when
// the tick runs every millisecond, and no step is left to a catch-up.
TEST_F(WavKeySequencer, ReleaseStepsFallOnTheSameMillisecondsWithTheSleepingTimer) {
    // Two notes released at different steps, the song going on after them.
    Bytes song = Song({{0, {0xC0, 0}}, {0, {0x90, 60, 100}}, {0, {0x90, 61, 100}}, {7, {0x80, 60, 0}},
                       {5, {0x80, 61, 0}}, {200, {0xB0, 7, 90}}});
    auto run = [&](bool sleeping, uint64_t* late) {
        // Each run from callback 0 and an empty accumulator.
        EXPECT_EQ(svInit(-1), SV_OK);
        sekvo::TestResetAccumulator();
        EXPECT_EQ(svEnableWavKey(1, def.c_str()), SV_OK);
        Play(song);
        std::vector<int> volumes;
        int voices[2] = {-1, -1};
        for (int ms = 0; ms < 400; ++ms) {
            if (sleeping)
                *late += sekvo::SekvoSleepingTickForTest(1);
            else
                sekvo::SekvoTickForTest(1);
            for (int n = 0; n < 2; ++n)
                if (voices[n] < 0) voices[n] = sekvo::WavKeyVoiceOf(0, 60 + n);
            for (int v : voices) volumes.push_back(v < 0 ? 1 : sekvo::BufferVolume(sekvo::WavKeyVoiceBuffer(v)));
        }
        svStop();
        return volumes;
    };
    uint64_t late = 0;
    std::vector<int> reference = run(false, &late);
    std::vector<int> slept = run(true, &late);
    EXPECT_EQ(slept, reference);
    EXPECT_EQ(late, 0u);
    // The release did happen: a voice went from -50 towards silence.
    EXPECT_NE(std::find(reference.begin(), reference.end(), -50 - 300), reference.end());
}

TEST_F(WavKeySequencer, TheTickRunsWhileADefinitionLoads) {
    Play(Song({{0, {0x90, 60, 100}}, {96, {0x80, 60, 0}}, {960, {0x90, 62, 100}}}));
    sekvo::SekvoTickForTest(10);
    lockWasFree = -1;
    ticksDuringLoad = -1;
    sekvo::TestSetWavKeyLoadHook(TickDuringLoad);
    ASSERT_EQ(svEnableWavKey(1, def.c_str()), SV_OK);
    EXPECT_EQ(lockWasFree.load(), 1) << "the load holds the tick's lock";
    EXPECT_EQ(ticksDuringLoad.load(), 3);
    // The load is installed afterwards.
    EXPECT_TRUE(sekvo::WavKeyProgramChange(1, 0));
}
