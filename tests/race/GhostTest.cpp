// The ghost car of TIME ATTACK on the game's own course 1: a race driven by
// the automatic driver leaves its replay in the total-time file, and a second
// race drives it as the ghost. The ghost follows the replay record by record
// at the same SpeedFactor and by game time at another one, the split at every
// lap is the lap-time difference, the playfield stays a full redraw with the
// ghost drawn, and with the switch off every frame is the one of a race
// without any ghost.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../racedisplay/PlayfieldCheck.h"
#include "AutoDriver.h"
#include "app/AppLifecycle.h"
#include "app/GameWindow.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "base/WindowHost.h"
#include "course/CourseLoader.h"
#include "course/Replays.h"
#include "course/RoadMask.h"
#include "gfx/PngWriter.h"
#include "race/Ghost.h"
#include "race/Race.h"
#include "race/RaceProbe.h"
#include "tests/support/GameGlobals.h"

using namespace racedisplay;

namespace {

namespace fs = std::filesystem;

class NullDisplay : public DisplayBackend {
public:
    void ShowFrame(const uint32_t*) override {}
    void ShowBlack() override {}
    void WaitForRefresh() override {
        TickSource& t = CurrentTickSource();
        t.WaitUntil(t.Now() + 16);
    }
};

uint64_t Fnv(const std::vector<uint32_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : pixels) {
        h ^= p;
        h *= 1099511628211ull;
    }
    return h;
}

// The ghost as the test sees it: decoded from the stream here, record by
// record, without the race's code.
struct Track {
    int startX = 0, startY = 0;
    std::vector<int> x, y, sector;  // after record k (k = 0: the start)
};

Track Decode(const std::vector<uint8_t>& s) {
    Track t;
    t.startX = (s[8] & 0x1F) * 256 + s[9];
    t.startY = (s[10] & 0x1F) * 256 + s[11];
    t.x.push_back(t.startX);
    t.y.push_back(t.startY);
    t.sector.push_back(0);
    auto sm = [](uint8_t b) { return (b & 0x80) ? -(b & 0x7F) : (b & 0x7F); };
    for (size_t o = 13; o + 3 <= s.size(); o += 3) {
        t.x.push_back(t.x.back() + sm(s[o]));
        t.y.push_back(t.y.back() + sm(s[o + 1]));
        t.sector.push_back(s[o + 2] & 0x1F);
    }
    return t;
}

struct GhostSeen {
    bool active = false;
    int x = 0, y = 0, lapsDone = 0, splitLap = 0;
    int32_t splitMs = 0;
};

// The ghost panel's split lines (screen rows) as presented.
struct SplitPicture {
    int lap = 0;
    std::vector<uint32_t> pixels;
};

constexpr int SPLIT_X = 512, SPLIT_W = 128, SPLIT_H = 36;

std::vector<uint32_t> CutSplitLines(const Surface& s, int top) {
    std::vector<uint32_t> out;
    for (int y = top + 48; y < top + 48 + SPLIT_H; ++y)
        for (int x = SPLIT_X; x < SPLIT_X + SPLIT_W; ++x) out.push_back(s.pixels[size_t(y) * s.width + x]);
    return out;
}

// The playfield must equal the map with the see-through ghost on it, apart
// from the player's car and the centre messages.
int GhostPlayfieldMismatches(GameWindow& w, const MapImage& map, const RaceRun& run,
                             const std::vector<Box>& excluded, const std::string& where) {
    std::vector<uint32_t> want(size_t(PLAYFIELD_W) * PLAYFIELD_H);
    for (int py = 0; py < PLAYFIELD_H; ++py)
        std::memcpy(&want[size_t(py) * PLAYFIELD_W],
                    &map.pixels[size_t(run.scrollY + py) * map.width + run.scrollX], PLAYFIELD_W * 4);
    if (run.ghost.active) {
        const BitmapSlot& s = w.graphics.Slot(0);
        int cx = (run.ghost.sector % s.cells32Across) * 32, cy = (run.ghost.sector / s.cells32Across) * 32;
        int gx = run.ghost.x - 8 - run.scrollX, gy = run.ghost.y - 8 - run.scrollY;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                if ((i + j) % 2 != 0) continue;
                int px = gx + i, py = gy + j;
                if (px < 0 || py < 0 || px >= PLAYFIELD_W || py >= PLAYFIELD_H) continue;
                uint32_t p = s.surface.pixels[size_t(cy + j) * s.surface.width + cx + i];
                if (p != s.surface.colourKey) want[size_t(py) * PLAYFIELD_W + px] = p;
            }
    }
    const Surface& front = w.graphics.Front();
    int bad = 0;
    for (int py = 0; py < PLAYFIELD_H; ++py)
        for (int px = 0; px < PLAYFIELD_W; ++px) {
            if (front.pixels[size_t(py + 20) * front.width + px] == want[size_t(py) * PLAYFIELD_W + px]) continue;
            bool skip = false;
            for (const Box& b : excluded) skip = skip || b.Contains(px, py);
            if (skip) continue;
            if (bad++ == 0)
                ADD_FAILURE() << where << ": playfield (" << px << ", " << py << "), ghost at (" << run.ghost.x
                              << ", " << run.ghost.y << ")";
        }
    return bad;
}

class GhostProbe : public AutoDriverProbe {
public:
    GhostProbe(AutoDriver& d, GameWindow& w, const MapImage& m, bool check)
        : AutoDriverProbe(d), w_(w), map_(m), check_(check) {}
    void FrameDrawn(const RaceRun& run, uint32_t frameStart) override {
        AutoDriverProbe::FrameDrawn(run, frameStart);
        hashes.push_back(Fnv(w_.graphics.Front().pixels));
        if (run.raceTicks < 0) racing_ = true;
        if (check_ && bad < 3) {
            std::vector<Box> boxes = finishPhase_ ? FinishExclusions(run)
                                     : racing_    ? RacingExclusions(run)
                                                  : CountdownExclusions(run);
            bad += GhostPlayfieldMismatches(w_, map_, run, boxes, "frame " + std::to_string(hashes.size()));
        }
        if (run.ghost.active && racing_ && run.ghost.splitLap == 0)
            beforeFirstLap = SplitPicture{0, CutSplitLines(w_.graphics.Front(), GhostPanelTop(run.totalLaps))};
        if (run.ghost.active && run.ghost.splitLap > 0) {
            int top = GhostPanelTop(run.totalLaps);
            if (splits.empty() || splits.back().lap != run.ghost.splitLap)
                splits.push_back(SplitPicture{run.ghost.splitLap, CutSplitLines(w_.graphics.Front(), top)});
            lastSplit = SplitPicture{run.ghost.splitLap, CutSplitLines(w_.graphics.Front(), top)};
        }
        // The README's picture: after the second lap, the ghost a little
        // ahead of the player on the screen.
        if (!shotPath.empty() && !shotTaken && run.ghost.active && run.ghost.splitLap == 2) {
            int dx = run.ghost.x - TruncToInt(run.car.x), dy = run.ghost.y - TruncToInt(run.car.y);
            int gx = run.ghost.x - run.scrollX, gy = run.ghost.y - run.scrollY;
            if (dx * dx + dy * dy > 40 * 40 && dx * dx + dy * dy < 120 * 120 && gx > 16 && gx < 480 && gy > 16 &&
                gy < 416)
                shotTaken = WritePngFile(shotPath, w_.graphics.Front().pixels.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
        }
    }
    std::string shotPath;
    bool shotTaken = false;
    void RacingFrameDone(const RaceRun& run) override {
        AutoDriverProbe::RacingFrameDone(run);
        racing_ = true;
        seen.push_back(GhostSeen{run.ghost.active, run.ghost.x, run.ghost.y, run.lapsDone, run.ghost.splitLap,
                                 run.ghost.splitMs});
    }
    void FinishPhaseBegins(const RaceRun& run) override {
        AutoDriverProbe::FinishPhaseBegins(run);
        finishPhase_ = true;
    }
    std::vector<uint64_t> hashes;
    std::vector<GhostSeen> seen;  // per racing frame
    std::vector<SplitPicture> splits;
    SplitPicture lastSplit;       // the last frame's, in the finish phase
    SplitPicture beforeFirstLap;  // the last racing frame's before the first split
    int bad = 0;

private:
    GameWindow& w_;
    const MapImage& map_;
    bool check_;
    bool racing_ = false, finishPhase_ = false;
};

struct Outcome {
    int result = -2;
    std::vector<uint64_t> hashes;
    std::vector<GhostSeen> seen;
    std::vector<SplitPicture> splits;
    SplitPicture lastSplit;
    SplitPicture beforeFirstLap;
    std::vector<uint8_t> replay;
    uint32_t laps[3] = {};
    int bad = 0;
    std::vector<uint32_t> expectedSplitPixels[4];  // per lap 1..3 (0: no split), drawn after the race
    std::vector<int32_t> wantSplit;                // input: the splits to draw for comparison
};

std::string screenshotPath;  // where the race with splitsToDraw leaves its picture
bool screenshotTaken = false;

Outcome Race(bool windowed, bool ghostSwitch, bool check, const std::vector<int32_t>& splitsToDraw = {}) {
    Outcome out;
    SettingsWord = MODE_DEFAULT;
    SetModeField(MODE_GRAPHIC_SHIFT, 3, GRAPHIC_NO_WAIT);
    SetModeField(MODE_TUNE_SHIFT, 3, TUNE_DRIFT);
    GhostCarOn = ghostSwitch;
    HintsOn = false;  // the frames as described
    TestClock clock(0);
    NullDisplay display;
    WindowHost host;
    {
        GameWindow window(&display, &host, windowed);
        GameGlobals globals(&window, &clock, nullptr, SettingsWord.load());
        BitmapSet set = StartupBitmapSet();
        if (window.graphics.CreateSurfaces() == 1 && window.graphics.LoadBitmapSet(&set) == 1) {
            MapImage map(window, CourseTable.courses[0]);
            AutoDriver driver;
            if (driver.Prepare(CourseTable.courses[0], CourseTable.roadMask, CarTune())) {
                GhostProbe probe(driver, window, map, check);
                probe.shotPath = screenshotPath;
                SetRaceProbe(&probe);
                out.result = RunRace(0, TimeAttack);
                SetRaceProbe(nullptr);
                out.hashes = probe.hashes;
                out.seen = probe.seen;
                out.splits = probe.splits;
                out.lastSplit = probe.lastSplit;
                out.beforeFirstLap = probe.beforeFirstLap;
                out.bad = probe.bad;
                screenshotTaken = probe.shotTaken;
            }
            // The split lines as the font draws the expected texts.
            window.graphics.ClearBackBuffer();
            out.expectedSplitPixels[0] = CutSplitLines(window.graphics.Back(), GhostPanelTop(3));
            for (size_t k = 0; k < splitsToDraw.size() && k < 3; ++k) {
                int32_t d = splitsToDraw[k];
                uint32_t a = d < 0 ? uint32_t(-d) : uint32_t(d);
                char amount[32];
                std::snprintf(amount, sizeof amount, "%u:%02u:%03u", a / 60000, (a / 1000) % 60, a % 1000);
                int colour = d <= 0 ? 7 : 2;
                int top = GhostPanelTop(3);
                window.graphics.ClearBackBuffer();
                window.graphics.DrawText(512, top + 48, d <= 0 ? "AHEAD " : "BEHIND", colour, 0, 16);
                window.graphics.DrawText(512, top + 68, amount, colour, 0, 16);
                out.expectedSplitPixels[k + 1] = CutSplitLines(window.graphics.Back(), top);
            }
        }
        window.graphics.ReleaseSurfaces();
    }
    if (ReplayBuffer) out.replay.assign(ReplayBuffer, ReplayBuffer + replayLength);
    for (int k = 0; k < 3; ++k) out.laps[k] = CourseTable.lapTimes[k];
    SettingsWord = MODE_DEFAULT;
    GhostCarOn = true;
    HintsOn = true;
    return out;
}

class GhostRace : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        records_ = fs::temp_directory_path() / ("kavro-ghost-rec-" + std::to_string(::getpid()));
        fs::create_directories(records_);
        SetMessageSink([](int, const char*) {});
        SetupPaths(KAVRO_BINARY_DIR);
        recordDir = records_.string();
        loaded_ = LoadRoadMask(ROAD_MASK_FILE) == 0 && LoadCourses(RECORD_FILE) == 0 && CourseTable.courseCount >= 1;
        SetMessageSink({});
        if (!loaded_) return;
        // The first race, with no replay file: today's race.
        fs::remove(ReplayPath(0, REPLAY_TOTAL));
        first_ = Race(true, true, false);
        firstFull_ = Race(false, true, false);
        // Its recording becomes the best total run (in a buffer of its own: the
        // last race's buffer is let go first).
        FreeReplay();
        ReplayBuffer = new uint8_t[REPLAY_CAPACITY];
        std::memcpy(ReplayBuffer, first_.replay.data(), first_.replay.size());
        replayLength = uint32_t(first_.replay.size());
        for (int k = 0; k < 3; ++k) CourseTable.lapTimes[k] = first_.laps[k];
        saved_ = SaveReplay(0, 0, REPLAY_TOTAL) == 0;
        FreeReplay();
        std::FILE* f = std::fopen(ReplayPath(0, REPLAY_TOTAL).c_str(), "rb");
        if (f) {
            file_.resize(fs::file_size(ReplayPath(0, REPLAY_TOTAL)));
            saved_ = saved_ && std::fread(file_.data(), 1, file_.size(), f) == file_.size();
            std::fclose(f);
        }
    }
    static void TearDownTestSuite() {
        FreeReplay();
        fs::remove_all(records_);
    }
    void SetUp() override {
        ASSERT_TRUE(loaded_) << "data set under " << KAVRO_BINARY_DIR << "/data";
        ASSERT_EQ(first_.result, 0);
        ASSERT_TRUE(saved_);
        WriteFile(file_);
    }
    static Outcome& First(bool windowed) { return windowed ? first_ : firstFull_; }
    // The stored file with the recording's SpeedFactor and slot 0's lap times
    // replaced; the course's first total place is the run of slot 0 (the sum
    // of its three lap times, at bytes 32 to 43).
    static void WriteFile(const std::vector<uint8_t>& bytes) {
        std::FILE* f = std::fopen(ReplayPath(0, REPLAY_TOTAL).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        uint32_t total = 0;
        for (size_t i = 32; i < 44; i += 4)
            total += uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24;
        RankEntry& first = CourseTable.courses[0].totalRanking[0];
        first.time = total;
        std::strcpy(first.tag, "**");
    }
    static std::vector<uint8_t> Patched(uint32_t speed100000, const int32_t lapDelta[3]) {
        std::vector<uint8_t> b = file_;
        // Header 12 + 4 * 5, slot 0: V = 3 lap times, then the stream.
        const size_t laps = 32, stream = laps + 12;
        for (int k = 0; k < 3; ++k) {
            uint32_t v = uint32_t(int64_t(first_.laps[k]) + lapDelta[k]);
            for (int i = 0; i < 4; ++i) b[laps + 4 * k + i] = uint8_t(v >> (8 * i));
        }
        for (int i = 0; i < 4; ++i) b[stream + 4 + i] = uint8_t(speed100000 >> (8 * i));
        return b;
    }

    static inline fs::path records_;
    static inline bool loaded_ = false, saved_ = false;
    static inline Outcome first_, firstFull_;
    static inline std::vector<uint8_t> file_;
};

}  // namespace

TEST_P(GhostRace, SwitchOffGivesTodaysFramesBitForBit) {
    Outcome off = Race(GetParam(), false, false);
    const Outcome& today = First(GetParam());
    ASSERT_EQ(off.result, 0);
    ASSERT_EQ(off.hashes.size(), today.hashes.size());
    for (size_t i = 0; i < off.hashes.size(); ++i) ASSERT_EQ(off.hashes[i], today.hashes[i]) << "frame " << i;
    for (const GhostSeen& g : off.seen) ASSERT_FALSE(g.active);
}

TEST_P(GhostRace, FollowsTheReplayFrameByFrameAndLeavesThePlayersRaceAlone) {
    Outcome on = Race(GetParam(), true, true);
    const Outcome& today = First(GetParam());
    ASSERT_EQ(on.result, 0);
    // Recorded at SpeedFactor 1.0, raced at 1.0: racing frame n shows record n.
    ASSERT_EQ(file_[32 + 12 + 4], 0xA0);  // 100000 = 0x0186A0
    Track t = Decode(first_.replay);
    ASSERT_EQ(on.seen.size() + 1, t.x.size());
    for (size_t n = 1; n <= on.seen.size(); ++n) {
        ASSERT_TRUE(on.seen[n - 1].active);
        ASSERT_EQ(on.seen[n - 1].x, t.x[n]) << "frame " << n;
        ASSERT_EQ(on.seen[n - 1].y, t.y[n]) << "frame " << n;
    }
    // No collisions and no effect on the player's car, clocks or recording.
    EXPECT_EQ(on.replay, today.replay);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(on.laps[k], today.laps[k]);
    EXPECT_EQ(on.bad, 0) << "the repaired playfield equals a full redraw with the ghost";
    // The ghost shows: some frames differ from today's.
    ASSERT_EQ(on.hashes.size(), today.hashes.size());
    size_t differing = 0;
    for (size_t i = 0; i < on.hashes.size(); ++i) differing += on.hashes[i] != today.hashes[i];
    EXPECT_GT(differing, on.hashes.size() / 2);
}

TEST_P(GhostRace, KeepsItsPaceByGameTimeAtAnotherSpeedFactor) {
    // The same stream marked as recorded at 0.5 and at 1.25 while the race
    // runs at 1.0: after n frames (n game ticks) floor(n * recorded) records
    // are due; past the last record the ghost stays where it stopped.
    struct Case {
        uint32_t stored;
        double factor;
    };
    const int32_t same[3] = {0, 0, 0};
    for (Case c : {Case{50000, 0.5}, Case{125000, 1.25}}) {
        WriteFile(Patched(c.stored, same));
        Outcome on = Race(GetParam(), true, true);
        Track t = Decode(first_.replay);
        ASSERT_EQ(on.result, 0);
        bool stopped = false;
        for (size_t n = 1; n <= on.seen.size(); ++n) {
            size_t m = size_t(std::floor(double(n) * c.factor + 1e-9));
            if (m >= t.x.size()) {
                m = t.x.size() - 1;
                stopped = true;
            }
            ASSERT_EQ(on.seen[n - 1].x, t.x[m]) << "factor " << c.factor << " frame " << n;
            ASSERT_EQ(on.seen[n - 1].y, t.y[m]) << "factor " << c.factor << " frame " << n;
        }
        EXPECT_EQ(stopped, c.factor > 1) << "a faster recording ends before the race";
        EXPECT_EQ(on.bad, 0);
    }
}

TEST_P(GhostRace, SplitAtEveryLapIsTheLapTimeDifference) {
    // The ghost's laps: 0.5 s slower, 1.2 s faster, 37 ms slower than the
    // player's (who drives exactly the first race again).
    const int32_t delta[3] = {500, -1200, 37};
    const std::vector<int32_t> want{-500, 700, 663};  // player minus ghost, summed to each lap
    WriteFile(Patched(100000, delta));
    Outcome on = Race(GetParam(), true, false, want);
    ASSERT_EQ(on.result, 0);
    int lastLaps = 0;
    for (const GhostSeen& g : on.seen) {
        if (g.lapsDone > lastLaps) {
            ASSERT_EQ(g.splitLap, g.lapsDone);
            EXPECT_EQ(g.splitMs, want[size_t(g.lapsDone - 1)]) << "lap " << g.lapsDone;
            lastLaps = g.lapsDone;
        }
        if (g.lapsDone == 0) {
            ASSERT_EQ(g.splitLap, 0) << "no split before the first lap";
        }
    }
    EXPECT_EQ(lastLaps, 3);
    // Drawn in the game's font, held from its lap to the next one.
    ASSERT_EQ(on.splits.size(), 3u);
    for (const SplitPicture& p : on.splits) {
        ASSERT_GE(p.lap, 1);
        EXPECT_EQ(p.pixels, on.expectedSplitPixels[p.lap]) << "lap " << p.lap;
    }
    // Before the first lap ends the split lines stay empty.
    EXPECT_EQ(on.beforeFirstLap.pixels, on.expectedSplitPixels[0]) << "no split before the first lap";
    // The finish shows the final difference.
    EXPECT_EQ(on.lastSplit.lap, 3);
    EXPECT_EQ(on.lastSplit.pixels, on.expectedSplitPixels[3]);
}

// Writes the README's picture when KAVRO_GHOST_SCREENSHOT names a file: a
// ghost recorded a little faster, with its splits.
// KAVRO_GHOST_REPLAY_OUT: the total-time file of the first race is copied
// there (for measuring the program with a ghost).
TEST_P(GhostRace, Screenshot) {
    if (const char* out = std::getenv("KAVRO_GHOST_REPLAY_OUT"); out && GetParam()) {
        std::FILE* f = std::fopen(out, "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fwrite(file_.data(), 1, file_.size(), f), file_.size());
        std::fclose(f);
    }
    const char* path = std::getenv("KAVRO_GHOST_SCREENSHOT");
    if (!path || !GetParam()) GTEST_SKIP() << "set KAVRO_GHOST_SCREENSHOT to a PNG path";
    const int32_t delta[3] = {-400, -350, -380};
    WriteFile(Patched(102000, delta));
    screenshotPath = path;
    Outcome on = Race(true, true, false, {400, 750, 1130});
    screenshotPath.clear();
    EXPECT_TRUE(screenshotTaken);
}

INSTANTIATE_TEST_SUITE_P(BothDisplayModes, GhostRace, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Window" : "FullScreen"; });

TEST(GhostRecords, DueByGameTime) {
    struct Case {
        double ticks, speed;
        uint32_t due;
    };
    for (Case c : {Case{0, 1.0, 0}, Case{1, 1.0, 1}, Case{10, 1.75, 17}, Case{3, 0.5, 1}, Case{4, 0.5, 2},
                   Case{-1, 1.0, 0}}) {
        EXPECT_EQ(GhostRecordsDue(c.ticks, c.speed), c.due) << c.ticks << " x " << c.speed;
    }
    // n steps of 1/s at s land on n records, not n - 1, whatever the rounding.
    for (double s : {1.75, 0.46, 1.3, 0.2}) {
        GhostCar g;
        std::vector<uint8_t> stream{1, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 100, 0, 100, 0};
        uint32_t v = uint32_t(std::trunc(s * 100000));
        for (int i = 0; i < 4; ++i) stream[4 + i] = uint8_t(v >> (8 * i));
        for (int k = 0; k < 400; ++k) stream.insert(stream.end(), {0x01, 0x00, 0x03});
        uint32_t laps[1] = {0};
        ASSERT_TRUE(StartGhost(g, stream.data(), stream.size(), laps, 1));
        EXPECT_DOUBLE_EQ(g.recordedSpeed, v / 100000.0);
        for (int n = 1; n <= 300; ++n) {
            StepGhost(g, v / 100000.0);
            ASSERT_EQ(g.recordsUsed, uint32_t(n)) << s;
        }
        EXPECT_EQ(g.x, 100 + 300);  // from the start x 100
        EXPECT_EQ(g.sector, 3);
    }
}

TEST(GhostRecords, HeadsThatNoRaceWrote) {
    // Older 2-byte form and impossible SpeedFactors run at 1.0; a cut head
    // gives no ghost.
    std::vector<uint8_t> older{0, 0xFF, 0xFF, 0xFF, 0, 10, 0, 20, 0, 0x01, 0x02};
    EXPECT_EQ(RecordedSpeedFactor(older.data(), older.size()), 1.0);
    std::vector<uint8_t> zero{1, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(RecordedSpeedFactor(zero.data(), zero.size()), 1.0);
    std::vector<uint8_t> huge{1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
    EXPECT_EQ(RecordedSpeedFactor(huge.data(), huge.size()), 1.0);
    GhostCar g;
    uint32_t laps[1] = {0};
    EXPECT_FALSE(StartGhost(g, zero.data(), 12, laps, 1));
    EXPECT_FALSE(g.active);
    ASSERT_TRUE(StartGhost(g, older.data(), older.size(), laps, 1));
    StepGhost(g, 1.0);
    EXPECT_EQ(g.x, 10 + 1);
    EXPECT_EQ(g.y, 20 + 2);
    StepGhost(g, 1.0);  // past the end: stays
    EXPECT_EQ(g.x, 11);
}

// The total is the sum of the replay file's lap times, and a damaged file's
// times that add up past 32 bits give the largest total, not a small one.
TEST(GhostRecords, TotalIsTheSumOfTheLapTimes) {
    std::vector<uint8_t> stream{1, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 100, 0, 100, 0};
    struct Case {
        std::vector<uint32_t> laps;
        uint32_t total;
    };
    const Case cases[] = {
        {{31000, 30500, 32250}, 93750},
        {{0xFFFFFFF0u, 0x0F}, 0xFFFFFFFFu},
        {{0xFFFFFFFFu, 2}, 0xFFFFFFFFu},
        {{0x80000000u, 0x80000000u, 5}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        GhostCar g;
        ASSERT_TRUE(StartGhost(g, stream.data(), stream.size(), c.laps.data(), int(c.laps.size())));
        EXPECT_EQ(g.total, c.total) << c.laps[0];
    }
}

TEST(GhostSplit, WordsColoursAndAmounts) {
    struct Case {
        int32_t ms;
        const char* word;
        int colour;
        const char* amount;
    };
    for (Case c : {Case{-1234, "AHEAD ", 7, "0:01:234"}, Case{456, "BEHIND", 2, "0:00:456"},
                   Case{0, "AHEAD ", 7, "0:00:000"}, Case{-61005, "AHEAD ", 7, "1:01:005"}}) {
        EXPECT_STREQ(SplitWord(c.ms), c.word);
        EXPECT_EQ(SplitColour(c.ms), c.colour);
        char text[32];
        FormatRaceTime(c.ms < 0 ? uint32_t(-c.ms) : uint32_t(c.ms), text, sizeof text);
        EXPECT_STREQ(text, c.amount);
    }
}

TEST(GhostSplit, AtTheEndsOfTheStoredRun) {
    // The split after lap n is the player's first n laps minus the ghost's,
    // for n = 1 up to the laps the stored run drove; before the first lap
    // there is none, and on a lap the stored run never drove the last one
    // stays. Player laps 30500, 30000, 29000; ghost laps 30000, 31000 (a
    // stored run of two laps): +500 after lap 1, -500 after lap 2.
    const uint32_t player[3] = {30500, 30000, 29000};
    struct Step {
        int lapsDone;
        int splitLap;
        int32_t splitMs;
    };
    struct Case {
        std::vector<uint32_t> ghostLaps;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {{30000, 31000}, {{0, 0, 0}, {0, 0, 0}, {1, 1, 500}, {1, 1, 500}, {2, 2, -500}, {3, 2, -500}}},
        {{30000, 31000, 28000}, {{1, 1, 500}, {2, 2, -500}, {3, 3, 500}}},
        {{31000}, {{0, 0, 0}, {1, 1, -500}, {2, 1, -500}, {3, 1, -500}}},
        {{}, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}},  // no lap times: no split ever
    };
    const std::vector<uint8_t> stream{1, 0xFF, 0xFF, 0xFF, 0xA0, 0x86, 0x01, 0, 0, 100, 0, 100, 0};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        GhostCar g;
        ASSERT_TRUE(StartGhost(g, stream.data(), stream.size(), c.ghostLaps.data(), int(c.ghostLaps.size())));
        for (const Step& s : c.steps) {
            UpdateGhostSplit(g, s.lapsDone, player);
            EXPECT_EQ(g.splitLap, s.splitLap) << "case " << i << " after " << s.lapsDone << " laps";
            if (s.splitLap > 0) {
                EXPECT_EQ(g.splitMs, s.splitMs) << "case " << i << " after " << s.lapsDone << " laps";
            }
        }
    }
}

TEST(GhostChoice, OnlyTheRunOfTheFirstTotalPlaceIsDriven) {
    const fs::path dir = fs::temp_directory_path() / ("kavro-ghost-choice-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    recordDir = dir.string();
    FreeCourses();
    CourseTable = CourseTableType{};
    CourseTable.courseCount = 1;
    CourseTable.raceLaps = 3;
    std::strcpy(CourseTable.coursePrefix, "GHO");
    // A stored run of laps 40000, 41000, 42000 (total 123000) in slot 0.
    const uint32_t laps[3] = {40000, 41000, 42000};
    std::copy(laps, laps + 3, CourseTable.lapTimes);
    FreeReplay();
    ReplayBuffer = new uint8_t[REPLAY_CAPACITY];
    const uint8_t head[13] = {1, 0xFF, 0xFF, 0xFF, 0xA0, 0x86, 0x01, 0, 0, 100, 0, 100, 0};
    std::memcpy(ReplayBuffer, head, sizeof head);
    replayLength = sizeof head;
    for (int k = 0; k < 20; ++k) {
        const uint8_t frame[3] = {1, 0, 3};
        std::memcpy(ReplayBuffer + replayLength, frame, 3);
        replayLength += 3;
    }
    ASSERT_EQ(SaveReplay(0, 0, REPLAY_TOTAL), 0);
    FreeReplay();

    struct Case {
        const char* what;
        uint32_t time;
        const char* tag;
        bool driven;
    };
    for (Case c : {Case{"its own place", 123000, "**", true}, Case{"a place from another program", 123000, "AB", true},
                   Case{"a cleared ranking", 123000, "-", false}, Case{"a run 1 ms slower", 123001, "**", false},
                   Case{"a run 1 ms faster", 122999, "**", false}, Case{"its best lap", 40000, "**", false}}) {
        RankEntry& first = CourseTable.courses[0].totalRanking[0];
        first.time = c.time;
        std::strcpy(first.tag, c.tag);
        GhostCar g;
        EXPECT_EQ(LoadGhost(0, g), c.driven) << c.what;
        EXPECT_EQ(g.active, c.driven) << c.what;
        if (c.driven) {
            EXPECT_EQ(g.total, 123000u) << c.what;
        }
    }
    FreeCourses();
    CourseTable = CourseTableType{};
    fs::remove_all(dir);
}
