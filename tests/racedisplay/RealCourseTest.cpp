// The race display through the whole race run on the game's own courses:
// the automatic driver races three laps, and after every presented frame the
// playfield must equal a full redraw of the map apart from the car and the
// centre messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AutoDriver.h"
#include "DisplayFixture.h"
#include "PlayfieldCheck.h"
#include "app/AppLifecycle.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "course/CourseLoader.h"
#include "course/Replays.h"
#include "course/RoadMask.h"
#include "race/Race.h"
#include "race/RaceProbe.h"
#include "tests/support/GameGlobals.h"

using namespace racedisplay;

namespace {

// Plays complete races and compares the playfield as they run. LoadGameCourses fills the global
// course table, and RaceCourse sets up settings, clock and window, then lets RunRace drive while
// CheckingProbe is called back for the drawn frames. The probe knows from the phase which boxes
// may differ and adds up the mismatches; RaceCourse copies its counts out before probe and window
// go away, and puts the global settings back.
bool LoadGameCourses() {
    // Loaded courses are reused; a shorter table, such as one of 5 test courses, is loaded afresh.
    if (CourseTable.courseCount >= 10 && CourseTable.courses[0].tiles) return true;
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path records = fs::temp_directory_path() / ("kavro-racedisplay-rec-" + std::to_string(::getpid()));
    fs::create_directories(records);
    SetMessageSink([](int, const char*) {});
    SetupPaths(KAVRO_BINARY_DIR);
    recordDir = records.string();
    // Both loaders return 0 on success, and a failure stops the chain.
    bool ok = LoadRoadMask(ROAD_MASK_FILE) == 0 && LoadCourses(RECORD_FILE) == 0 && CourseTable.courseCount >= 10;
    SetMessageSink({});
    fs::remove_all(records);
    return ok;
}

// Checks every frame the race presents, by its phase.
class CheckingProbe : public AutoDriverProbe {
public:
    CheckingProbe(AutoDriver& d, GameWindow& w, const MapImage& m) : AutoDriverProbe(d), w_(w), map_(m) {}
    void FrameDrawn(const RaceRun& run, uint32_t frameStart) override {
        AutoDriverProbe::FrameDrawn(run, frameStart);
        ++frames;
        // The countdown counts 4 down to 0; the first racing frame has -1.
        if (run.raceTicks < 0) racing_ = true;
        // racing_ stays set through the finish phase, so that phase is tested first.
        std::vector<Box> boxes = finishPhase_ ? FinishExclusions(run)
                                 : racing_    ? RacingExclusions(run)
                                              : CountdownExclusions(run);
        // Comparing stops once three pixels differ; each bad frame reports one failure, so a
        // broken race gives at most three messages.
        if (bad < 3) bad += PlayfieldMismatches(w_, map_, run, boxes, "frame " + std::to_string(frames));
    }
    void RacingFrameDone(const RaceRun& run) override {
        AutoDriverProbe::RacingFrameDone(run);
        racing_ = true;
    }
    void FinishPhaseBegins(const RaceRun& run) override {
        AutoDriverProbe::FinishPhaseBegins(run);
        finishPhase_ = true;
    }
    int frames = 0;
    int bad = 0;

private:
    GameWindow& w_;
    const MapImage& map_;
    // Both only ever turn true. After -1, raceTicks counts up through 0 again, so its sign alone
    // would take later racing frames for the countdown.
    bool racing_ = false, finishPhase_ = false;
};

// result stays -2 when the set-up fails, so the check for 0 catches a race that was never run.
struct RealRace {
    int result = -2, frames = 0, bad = 0, lapsDone = 0;
};

RealRace RaceCourse(int course, bool windowed) {
    RealRace out;
    // The automatic driver's own set-up: DRIFT at a fixed SpeedFactor.
    SettingsWord = MODE_DEFAULT;
    SetModeField(MODE_GRAPHIC_SHIFT, 3, GRAPHIC_NO_WAIT);
    SetModeField(MODE_TUNE_SHIFT, 3, TUNE_DRIFT);
    HintsOn = false;  // the frames as described
    TestClock clock(0);
    RecordingDisplay display;
    display.keep = false;
    WindowHost host;
    {
        GameWindow window(&display, &host, windowed);
        GameGlobals globals(&window, &clock, nullptr, SettingsWord.load());
        BitmapSet set = StartupBitmapSet();
        if (window.graphics.CreateSurfaces() == 1 && window.graphics.LoadBitmapSet(&set) == 1) {
            // Needs the bitmaps loaded above, since its pixels come from slot 0.
            MapImage map(window, CourseTable.courses[course]);
            AutoDriver driver;
            if (driver.Prepare(CourseTable.courses[course], CourseTable.roadMask, CarTune())) {
                CheckingProbe probe(driver, window, map);
                SetRaceProbe(&probe);
                out.result = RunRace(course, TimeAttack);
                // The probe is local to this block, so it is taken out before the block ends.
                SetRaceProbe(nullptr);
                out.frames = probe.frames;
                out.bad = probe.bad;
                out.lapsDone = probe.last.lapsDone;
            }
        }
        window.graphics.ReleaseSurfaces();
    }
    FreeReplay();
    SettingsWord = MODE_DEFAULT;
    HintsOn = true;
    return out;
}

class RealCourse : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(RealCourse, RepairHoldsOverAWholeRaceOnCourseOne) {
    ASSERT_TRUE(LoadGameCourses()) << "data set under " << KAVRO_BINARY_DIR << "/data";
    RealRace r = RaceCourse(0, GetParam());
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.lapsDone, 3);
    // Shows that frames were really presented to the probe; bad alone would be 0 without any.
    EXPECT_GT(r.frames, 1000);
    EXPECT_EQ(r.bad, 0);
}

INSTANTIATE_TEST_SUITE_P(BothDisplayModes, RealCourse, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Window" : "FullScreen"; });

TEST(RealCourse, RepairHoldsOnEveryCourse) {
    ASSERT_TRUE(LoadGameCourses());
    // Starts at 1 because course one has its own test above.
    for (int c = 1; c < CourseTable.courseCount; ++c) {
        RealRace r = RaceCourse(c, true);
        EXPECT_EQ(r.result, 0) << "course " << c + 1;
        EXPECT_EQ(r.bad, 0) << "course " << c + 1;
    }
}
