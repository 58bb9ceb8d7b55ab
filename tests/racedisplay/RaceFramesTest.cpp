// The three race frames in both display modes: golden checksums of whole
// presented frames, and the texts of the panel and the messages where they
// belong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "DisplayFixture.h"
#include "GoldenFrame.h"
#include "gfx/PngWriter.h"
#include "race/RaceDisplay.h"
#include "race/RaceHud.h"
#include "race/RaceRun.h"

using namespace racedisplay;

namespace {

// Draws countdown, racing and finish frames from one prepared run and checks them as whole frames
// against stored goldens and as single texts at their screen positions. The fixture builds the
// course, the lap times and the view; a case then sets the fields its frame depends on, draws, and
// reads the result. Both display modes run the same cases, with goldens told apart by Mode(). The
// plain tests cover the lap counter text and the blinking of the messages.
const std::string GOLDEN = std::string(KAVRO_SOURCE_DIR) + "/tests/fixtures/racedisplay/golden_frames.txt";

// Reads pairs split by white space, so a name can hold no blanks. A missing file gives an empty
// map: comparing fails at the lookup, updating starts a new file.
std::map<std::string, std::string> ReadGolden() {
    std::map<std::string, std::string> g;
    std::ifstream in(GOLDEN);
    std::string name, sum;
    while (in >> name >> sum) g[name] = sum;
    return g;
}

// Compares a frame with its golden PNG (a mismatch writes the expected and
// the actual frame and names the first differing pixel) and its checksum
// with the stored one; KAVRO_UPDATE_GOLDEN=1 stores both instead,
// KAVRO_DUMP_FRAMES=dir also writes the frame as a PNG.
void ExpectGolden(const std::string& name, const std::vector<uint32_t>& pixels) {
    ExpectGoldenFrame(name, pixels);
    char sum[32];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(Checksum(pixels)));
    if (const char* dir = std::getenv("KAVRO_DUMP_FRAMES"))
        WritePngFile(std::string(dir) + "/" + name + ".png", pixels.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
    auto golden = ReadGolden();
    if (std::getenv("KAVRO_UPDATE_GOLDEN")) {
        // All entries read above are written back with this one replaced, so updating one frame
        // keeps the others; the map puts them in order of name.
        golden[name] = sum;
        std::ofstream out(GOLDEN);
        for (const auto& [n, s] : golden) out << n << " " << s << "\n";
        return;
    }
    // Leaves before golden[name], which would insert an empty sum for an unknown name.
    ASSERT_TRUE(golden.count(name)) << "no golden checksum for " << name << " (" << sum << ")";
    EXPECT_EQ(golden[name], sum) << name;
}

// The parameter is true for window mode. Window and run are new for each case, but CourseTable and
// readyBlink are globals that outlive it, so SetUp sets them again.
class RaceFrames : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        f = std::make_unique<WindowFixture>(GetParam());
        ASSERT_TRUE(f->ok);
        CourseTable.courseCount = 5;
        fc.Build(CourseTable.courses[4], 48, 40);
        // Milliseconds: 1:01.234, 0:59.876 and 1:00.001. Panel lines cut them to hundredths, such
        // as 1:01:23; their sum is 181111, which the finish total shows in full as 3:01:111.
        CourseTable.lapTimes[0] = 61234;
        CourseTable.lapTimes[1] = 59876;
        CourseTable.lapTimes[2] = 60001;
        readyBlink = 0;
        run.course = 4;
        run.totalLaps = 3;
        run.car.x = 400;
        run.car.y = 300;
        // Comes last because the view follows from the course and the car: on this map of 768 by
        // 640 pixels a car at (400, 300) gives scroll (72, 4).
        SetUpView(run);
    }
    std::string Mode() const { return GetParam() ? "window" : "fullscreen"; }
    // Returns a copy, so an earlier frame survives the next draw. In full screen the surface holds
    // palette indexes, while the display's recorded frames, which go to ExpectGolden, hold
    // colours.
    std::vector<uint32_t> Presented() { return f->w().graphics.Front().pixels; }

    std::unique_ptr<WindowFixture> f;
    FixtureCourse fc;
    RaceRun run;
};

}  // namespace

TEST_P(RaceFrames, Countdown) {
    GameWindow& w = f->w();
    run.raceTicks = 3;
    for (int i = 0; i < 3; ++i) DrawCountdownFrame(run);  // READY blinks at 3
    std::vector<uint32_t> at3 = Presented();
    EXPECT_TRUE(TextShown(w, at3, 216, 224, "READY", 2, 1));  // readyBlink 2 when drawn: highlight
    // At 2 the digit joins READY, showing raceTicks + 1, and READY is back in its normal colour 7.
    run.raceTicks = 2;
    ASSERT_EQ(DrawCountdownFrame(run), 1);
    ExpectGolden("countdown_" + Mode(), f->display.frames.back().pixels);
    std::vector<uint32_t> fr = Presented();
    EXPECT_EQ(readyBlink, 0);
    EXPECT_TRUE(TextShown(w, fr, 216, 224, "READY", 7, 1));
    EXPECT_TRUE(TextShown(w, fr, 248, 244, "3", 2, 1));
    EXPECT_TRUE(TextShown(w, fr, 536, 56, "ROUND", 2, 1));
    EXPECT_TRUE(TextShown(w, fr, 560, 76, "05", 7, 0));
    EXPECT_TRUE(TextShown(w, fr, 528, 124, "REMAIN", 2, 1));
    EXPECT_TRUE(TextShown(w, fr, 544, 144, "  0", 7, 0));
    EXPECT_TRUE(TextShown(w, fr, 512, 192, "LAP TIME", 2, 1));
    EXPECT_TRUE(TextShown(w, fr, 520, 212, "0:00:00", 7, 0));
    EXPECT_TRUE(TextAbsent(w, fr, 512, 432, "FREE RUN", 2));
}

TEST_P(RaceFrames, RacingWithThePanel) {
    GameWindow& w = f->w();
    run.mode = FreeRun;
    run.raceTicks = 300;
    // Two laps done: two lines come from lapTimes and the third from the running lap clock, its
    // 239 ms cut to 23.
    run.lapsDone = 2;
    run.lapClock[LAP_MINUTES] = 0;
    run.lapClock[LAP_SECONDS] = 41;
    run.lapClock[LAP_MILLIS] = 239;
    run.remainingMs = 54321;
    run.car.headingSector = 7;
    ASSERT_EQ(DrawRacingFrame(run), 1);
    ExpectGolden("racing_" + Mode(), f->display.frames.back().pixels);
    std::vector<uint32_t> fr = Presented();
    EXPECT_TRUE(TextShown(w, fr, 520, 212, "1:01:23", 7, 0));
    EXPECT_TRUE(TextShown(w, fr, 520, 232, "0:59:87", 7, 0));
    EXPECT_TRUE(TextShown(w, fr, 520, 252, "0:41:23", 7, 0));
    EXPECT_TRUE(TextShown(w, fr, 544, 144, " 54", 7, 0));
    EXPECT_TRUE(TextShown(w, fr, 512, 432, "FREE RUN", 2, 1));
    EXPECT_TRUE(TextAbsent(w, fr, 216, 232, "START", 7));
}

TEST_P(RaceFrames, FinishWithTheTotal) {
    GameWindow& w = f->w();
    run.raceTicks = 900;
    run.lapsDone = 3;
    run.state = Finished;
    run.finishTicks = 20;
    // With all laps done the third line must come from lapTimes; taken from this clock it would
    // end in 55 and the check would fail.
    run.lapClock[LAP_MILLIS] = 555;
    ASSERT_EQ(DrawRacingFrame(run), 1);
    std::vector<uint32_t> racing = Presented();
    // After 3 of 3 laps: three lines, the third the last lap time.
    EXPECT_TRUE(TextShown(w, racing, 520, 252, "1:00:00", 7, 0));
    ASSERT_EQ(DrawFinishFrame(run), 1);
    ExpectGolden("finish_" + Mode(), f->display.frames.back().pixels);
    std::vector<uint32_t> fr = Presented();
    EXPECT_TRUE(TextShown(w, fr, 208, 224, "FINISH", 7, 1));
    EXPECT_TRUE(TextShown(w, fr, 192, 244, "3:01:111", 2, 1));
    EXPECT_TRUE(TextShown(w, fr, 520, 212, "1:01:23", 7, 0));
    EXPECT_TRUE(TextShown(w, fr, 520, 252, "1:00:00", 7, 0));
    // Panel lines are 20 pixels apart, so 272 is where a fourth lap would stand.
    EXPECT_TRUE(TextAbsent(w, fr, 520, 272, "0:00:00", 7));
}

// With "Hints": the lap under way of the race's laps between ROUND and
// REMAIN, and under FINISH the key bound to BUTTON2 in the race.
TEST_P(RaceFrames, HintsShowTheLapAndTheKeyThatEndsTheRace) {
    GameWindow& w = f->w();
    run.hints = true;
    run.raceTicks = 2;
    ASSERT_EQ(DrawCountdownFrame(run), 1);
    EXPECT_TRUE(TextShown(w, Presented(), 528, 100, "LAP 1/3", 7, 0));
    run.raceTicks = 300;
    run.lapsDone = 2;
    run.remainingMs = 54321;
    ASSERT_EQ(DrawRacingFrame(run), 1);
    EXPECT_TRUE(TextShown(w, Presented(), 528, 100, "LAP 3/3", 7, 0));
    EXPECT_TRUE(TextShown(w, Presented(), 544, 144, " 54", 7, 0));  // REMAIN stays

    run.lapsDone = 3;
    run.state = Finished;
    run.finishTicks = 20;
    ASSERT_EQ(DrawFinishFrame(run), 1);
    std::vector<uint32_t> fr = Presented();
    EXPECT_TRUE(TextShown(w, fr, 528, 100, "LAP 3/3", 7, 0));  // never past the last lap
    EXPECT_TRUE(TextShown(w, fr, 208, 224, "FINISH", 7, 1));
    EXPECT_TRUE(TextShown(w, fr, 200, 268, "PRESS X", 2, 1));
    // Another binding: its key, centred the same way.
    w.input.SetKeyConfig(1);
    ASSERT_EQ(DrawFinishFrame(run), 1);
    // A cell is 16 pixels wide and the line is centred on x 256: 7 cells start at 256 - 56 = 200,
    // 10 cells at 256 - 80 = 176.
    EXPECT_TRUE(TextShown(w, Presented(), 176, 268, "PRESS NUM0", 2, 1));
    // Back to the first binding, whose text is the one looked for below.
    w.input.SetKeyConfig(0);

    // Off: nothing of them.
    run.hints = false;
    run.state = TimeUp;
    ASSERT_EQ(DrawFinishFrame(run), 1);
    EXPECT_TRUE(TextAbsent(w, Presented(), 200, 268, "PRESS X", 2));
}

// The lap number is lapsDone + 1 held between 1 and totalLaps, so 12 of 10 gives 10 and -1 gives
// 1. It takes two columns, which keeps both LAP 1/10 and LAP10/10 at eight cells.
TEST(RaceHud, LapCounterTexts) {
    struct Case {
        int lapsDone, totalLaps;
        const char* text;
    } cases[] = {
        {0, 3, "LAP 1/3"}, {2, 3, "LAP 3/3"},   {3, 3, "LAP 3/3"},  {0, 1, "LAP 1/1"},
        {0, 10, "LAP 1/10"}, {9, 10, "LAP10/10"}, {12, 10, "LAP10/10"}, {-1, 3, "LAP 1/3"},
    };
    for (const Case& c : cases) {
        const std::string text = LapCounterText(c.lapsDone, c.totalLaps);
        EXPECT_EQ(text, c.text) << c.lapsDone << " of " << c.totalLaps;
        EXPECT_LE(text.size(), 8u);  // the panel's eight cells
    }
}

INSTANTIATE_TEST_SUITE_P(BothDisplayModes, RaceFrames, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Window" : "FullScreen"; });

// The blink rules of the messages, frame by frame.
TEST(RaceMessages, BlinkRules) {
    WindowFixture f(true);
    ASSERT_TRUE(f.ok);
    GameWindow& w = f.w();
    // Runs one draw call on a cleared back buffer and tells whether it left a pixel other than 0;
    // no present is needed.
    auto drawn = [&](auto draw) {
        w.graphics.ClearBackBuffer();
        draw();
        const Surface& b = w.graphics.Back();
        return std::any_of(b.pixels.begin(), b.pixels.end(), [](uint32_t v) { return v != 0; });
    };
    struct Case {
        int ticks;
        bool start, finish, timeUp;
    };
    // After a steady time a message shows while ticks / 10 is even. START is steady below 40 and
    // ends at 240, FINISH is steady up to 60, TIME UP up to 120. So 61 (6, even) shows all three,
    // 70 (7, odd) only TIME UP, and 240 (24, even) all but START.
    const Case cases[] = {
        {0, true, true, true},      {39, true, true, true},     {40, true, true, true},
        {50, false, true, true},    {55, false, true, true},    {60, true, true, true},     {61, true, true, true},
        {35, true, true, true},
        {70, false, false, true},   {120, true, true, true},    {130, false, false, false},
        {239, false, false, false}, {238, false, false, false}, {229, true, true, true},
        {240, false, true, true},   {500, false, true, true},   {510, false, false, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(drawn([&] { DrawStartMessage(k.ticks); }), k.start) << "START at " << k.ticks;
        EXPECT_EQ(drawn([&] { DrawTimeUpMessage(k.ticks); }), k.timeUp) << "TIME UP at " << k.ticks;
        // FINISH alone: a race of no laps draws only "0:00:000" besides it.
        w.graphics.ClearBackBuffer();
        DrawFinishMessage(k.ticks, 0);
        std::vector<uint32_t> fr = w.graphics.Back().pixels;
        // The total line does not blink, so a test for any pixel would hold even while FINISH is
        // dark; only the cells of FINISH are read.
        bool finish = !TextAbsent(w, fr, 208, 224, "FINISH", 7);
        EXPECT_EQ(finish, k.finish) << "FINISH at " << k.ticks;
    }
    // REMAIN: nothing at 100000 ms or more.
    EXPECT_FALSE(drawn([] { DrawRemain(100000); }));
    EXPECT_TRUE(drawn([] { DrawRemain(99999); }));
}
