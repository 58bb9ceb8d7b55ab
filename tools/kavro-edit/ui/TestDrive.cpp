#include "TestDrive.h"

#include <QMetaObject>
#include <QPointer>
#include <cstring>

#include "GameView.h"
#include "app/AppLifecycle.h"
#include "app/GameWindow.h"
#include "base/Settings.h"
#include "course/CourseModel.h"
#include "course/Replays.h"
#include "race/Race.h"
#include "race/RaceProbe.h"

// What the game thread and the GUI thread share about one test drive.
struct TestDrive::Shared : public RaceProbe {
    TestDriveSetup setup;
    GameCourse course;
    QPointer<GameView> view;
    int result = -1;

    mutable std::mutex lock;
    Progress progress;

    // The player's own input: the game window's keyboard, as without a probe.
    InputBits ReadInput() override { return theGameWindow->input.GetInput(); }
    uint8_t ReadTypedChar() override { return theGameWindow->input.GetTypedChar(); }
    void RacingFrameDone(const RaceRun& run) override {
        std::lock_guard<std::mutex> guard(lock);
        progress.racingFrames += 1;
        progress.x = run.car.x;
        progress.y = run.car.y;
        progress.lapsDone = run.lapsDone;
    }

    // Put back when the drive ends.
    CourseTableType savedTable;
    uint32_t savedMode = 0;
    std::string savedInstallDir;
};

namespace {

// The one test drive under way (the game thread's entry takes no argument
// but the window).
std::shared_ptr<TestDrive::Shared> current;
std::mutex currentLock;

void TestDriveThread(GameWindow& window) {
    std::shared_ptr<TestDrive::Shared> s;
    {
        std::lock_guard<std::mutex> guard(currentLock);
        s = current;
    }
    if (!s) return;
    try {
        BitmapSet set = StartupBitmapSet();
        if (window.graphics.LoadBitmapSet(&set)) {
            window.flags.EscapeRequested = false;
            s->result = RunRace(s->setup.index, FreeRun);
        }
        FreeReplay();
    } catch (const GameThreadExit&) {
        // The drive was stopped from the GUI thread.
        return;
    }
    QPointer<GameView> view = s->view;
    if (view) QMetaObject::invokeMethod(view, [view] {
        if (view && view->onQuit) view->onQuit();
    }, Qt::QueuedConnection);
}

}  // namespace

TestDrive::TestDrive(GameView& view) : view_(view) {}

TestDrive::~TestDrive() { Stop(); }

TestDrive::Progress TestDrive::Now() const {
    if (!shared_) return {};
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->progress;
}

bool TestDrive::Start(const TestDriveSetup& setup) {
    if (window_ || theGameWindow || setup.index < 0 || setup.index >= MAX_COURSES) return false;
    auto s = std::make_shared<Shared>();
    s->setup = setup;
    s->view = &view_;
    MakeGameCourse(setup.map, setup.allowance, s->course);
    s->progress.x = s->course.course.startColumn * 16 + 8;
    s->progress.y = s->course.course.startRow * 16 + 8;

    // The race reads its course, mask, settings and pictures from the
    // game's globals: the edited course goes into its round's place.
    s->savedTable = CourseTable;
    s->savedMode = SettingsWord.load();
    s->savedInstallDir = installDir;
    CourseTable.courseCount = setup.index + 1;
    CourseTable.courses[setup.index] = s->course.course;
    std::memcpy(CourseTable.roadMask, setup.roadMask, sizeof CourseTable.roadMask);
    installDir = setup.picturesDir;
    // The player's key layout and tune; the normal graphic pacing in a window.
    SettingsWord = setup.mode;
    SetModeField(MODE_GRAPHIC_SHIFT, 3, GRAPHIC_NORMAL);
    SetModeField(MODE_WINDOW_SHIFT, 1, 1);
    freeRunLaps = ClampLapCount(setup.laps);

    view_.Clear();
    view_.onQuit = [this] { Finish(); };
    GameWindow* w = new GameWindow(&view_, &view_, true);
    theGameWindow = w;
    if (!w->graphics.CreateSurfaces()) {
        delete w;
        theGameWindow = nullptr;
        CourseTable = s->savedTable;
        SettingsWord = s->savedMode;
        installDir = s->savedInstallDir;
        return false;
    }
    window_ = w;
    shared_ = s;
    {
        std::lock_guard<std::mutex> guard(currentLock);
        current = s;
    }
    w->input.InitInput();
    w->input.SelectInputDevice(0);
    w->input.JoystickInUse = false;
    w->graphics.DrawOffsetX = 0;
    w->graphics.DrawOffsetY = 20;
    w->flags.Active = true;
    SetRaceProbe(s.get());
    w->CreateGameThread(TestDriveThread);
    GraphicsAlive = 1;
    w->input.SetKeyConfig(KeyConfig());
    w->ResumeGameThread();
    return true;
}

void TestDrive::Stop() {
    if (!window_) return;
    Finish();
}

void TestDrive::Finish() {
    if (!window_) return;
    GameWindow* w = window_;
    window_ = nullptr;
    // Ends the game thread (if it still runs) and releases the window.
    w->Teardown();
    delete w;
    theGameWindow = nullptr;
    SetRaceProbe(nullptr);
    std::shared_ptr<Shared> s = shared_;
    {
        std::lock_guard<std::mutex> guard(currentLock);
        current.reset();
    }
    CourseTable = s->savedTable;
    SettingsWord = s->savedMode;
    installDir = s->savedInstallDir;
    view_.onQuit = nullptr;
    Progress p = Now();
    if (onEnded) onEnded(p.x, p.y, s->result);
}
