#include "app/AppLifecycle.h"

#include <atomic>

#include "base/Messages.h"
#include "app/PlayerSettings.h"
#include "base/Settings.h"
#include "sound/SoundStart.h"
#include "base/WindowHost.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/Replays.h"
#include "course/RoadMask.h"
#include "base/RecordFolder.h"
#include "screens/MainMenu.h"
#include "sekvo.h"

namespace {

AppPlatform* thePlatform = nullptr;
// The framework's main window is set: cleared during a display switch.
bool hasMainWindow = false;
// A start-up step failed after its message: the program's exit status is 1.
std::atomic<bool> startupFailed{false};

// Kept: every start clears GraphicConfig, so a GRAPHIC CFG chosen in SETTING
// lasts until the program ends although the whole word is stored.
constexpr uint32_t MODE_START_CLEAR = 0x20030;  // GraphicConfig and bit 17
constexpr uint32_t MODE_WINDOW_BIT = 0x10000;
constexpr uint32_t MODE_CD_AUDIO_BITS = 0x300;
constexpr uint32_t MODE_CREATED_BIT = 0x20000;

// The read-only program folder: records go to the folder stored as
// "RECORD", asked for when it is missing or unusable.
void ApplyRecordFolderRule(AppPlatform& platform) {
    if (!InstallFileExists(LoadStringResource(IDS_CD_MARKER_FILE))) return;
    SettingsStore& store = platform.Store();
    recordDir = store.ReadString("RECORD", "");
    if (Utf8Length(recordDir) <= RECORD_DIR_CHARS && IsWritableDirectory(recordDir)) return;
    std::string chosen = recordDir;
    if (platform.RecordFolderDialog(chosen)) {
        recordDir = chosen;
        store.WriteString("RECORD", recordDir);
    } else if (platform.StopRequested()) {
        return;  // the question was closed by the stop, not answered
    } else if (recordDir.empty()) {
        // "Do not save" with no folder at all: the records file would be
        // made at the filesystem root. This run keeps its records in a
        // private temporary folder instead, which is not stored.
        recordDir = TemporaryRecordFolder();
    }
    if (InstallFileExists(LoadStringResource(IDS_CDDALIST_FILE))) {
        SettingsWord = (SettingsWord.load() & 0xFC) | 0x102;
    }
}

bool AllTenCoursesHoldTotals() {
    if (CourseTable.courseCount != 10) return false;
    for (int c = 0; c < 10; ++c) {
        if (CourseTable.courses[c].totalRanking[0].IsEmpty()) return false;
    }
    return true;
}

void DestroyGameWindow() {
    if (theGameWindow) {
        theGameWindow->Teardown();
        delete theGameWindow;
        theGameWindow = nullptr;
    }
    if (thePlatform) thePlatform->CloseWindow();
}

}  // namespace

void AppPlatform::SetupFolders() { SetupPaths(); }

BitmapSet StartupBitmapSet() {
    static const struct {
        const char* name;
        int width, height;
    } files[4] = {
        {"data/kavro.bmp", 256, 400},
        {"data/font1.bmp", 256, 96},
        {"data/road5.bmp", 640, 480},
        {"data/medal_d.bmp", 128, 128},
    };
    BitmapSet set;
    for (int i = 0; i < 4; ++i) {
        set.entries[i].path = installDir + "/" + files[i].name;
        set.entries[i].width = files[i].width;
        set.entries[i].height = files[i].height;
    }
    set.count = 4;
    return set;
}

bool InitInstance(AppPlatform& platform) {
    thePlatform = &platform;
    hasMainWindow = false;
    startupFailed = false;
    SettingsWord = platform.Store().ReadDword("Mode", MODE_DEFAULT);
    GhostCarOn = platform.Store().ReadDword(GHOST_CAR_VALUE, 1) != 0;
    LoadPlayerSettings(platform.Store());
    // Every start is in a window with the NORMAL graphic configuration.
    SettingsWord = (SettingsWord.load() & ~MODE_START_CLEAR) | MODE_WINDOW_BIT;
    platform.SetupFolders();
    // A stop asked for from outside (it also closes the dialog or message
    // box of the moment) ends start-up at the next step: the quit request
    // ends the program the orderly way.
    auto stopped = [&platform] {
        if (!platform.StopRequested()) return false;
        platform.PostQuit();
        return true;
    };
    ApplyRecordFolderRule(platform);
    if (stopped()) return true;
    SettingsWord = SettingsWord.load() & ~MODE_CD_AUDIO_BITS;

    LoadRoadMask(ROAD_MASK_FILE);
    if (stopped()) return true;
    if (LoadCourses(RECORD_FILE) == -1) {
        startupFailed = true;
        return false;
    }
    if (AllTenCoursesHoldTotals()) AddCourses();
    FreeReplay();
    if (stopped()) return true;

    SettingsWord = SettingsWord.load() | MODE_CREATED_BIT;
    if (!CreateGameWindow(WindowMode() != 0)) return true;  // the quit request is posted
    hasMainWindow = true;
    StartSoundService(theGameWindow->sound);
    theGameWindow->ResumeGameThread();
    return true;
}

int ExitInstance() {
    DestroyGameWindow();
    hasMainWindow = false;
    // With XMIDI music no svEnd closed the effect player: it ends with the
    // program.
    svEndWave();
    if (thePlatform) {
        thePlatform->Store().WriteDword("Mode", SettingsWord.load());
        thePlatform->Store().WriteDword(GHOST_CAR_VALUE, GhostCarOn.load() ? 1 : 0);
        StorePlayerSettings(thePlatform->Store());
    }
    FreeReplay();
    FreeCourses();
    thePlatform = nullptr;
    return startupFailed ? 1 : 0;
}

bool CreateGameWindow(bool windowed) {
    AppPlatform& platform = *thePlatform;
    // A second copy ends after its data loading, without a message.
    if (platform.RaiseOtherInstance()) {
        platform.PostQuit();
        return false;
    }
    WindowHost* host = nullptr;
    DisplayBackend* display = nullptr;
    if (!platform.OpenWindow(windowed, &host, &display)) {
        startupFailed = true;
        platform.PostQuit();
        return false;
    }
    GameWindow* window = new GameWindow(display, host, windowed);
    theGameWindow = window;
    if (!window->graphics.CreateSurfaces()) {
        startupFailed = true;
        platform.PostQuit();
        return false;
    }
    window->input.InitInput();
    if (window->input.SelectInputDevice(1)) {
        window->input.JoystickInUse = true;
    } else {
        window->input.SelectInputDevice(0);
        window->input.JoystickInUse = false;
    }
    window->graphics.DrawOffsetX = 0;
    window->graphics.DrawOffsetY = 20;
    window->flags.Active = true;
    window->CreateGameThread(GameThreadMain);
    GraphicsAlive = 1;
    window->input.SetKeyConfig(0);
    window->input.CheckKeyConfigMenu(0);
    return true;
}

void SwitchDisplay(bool toWindowed) {
    if (toWindowed) SetModeField(MODE_WINDOW_SHIFT, 1, 1);
    hasMainWindow = false;
    DestroyGameWindow();
    if (!CreateGameWindow(toWindowed)) return;
    hasMainWindow = true;
    if (!toWindowed) SetModeField(MODE_WINDOW_SHIFT, 1, 0);
    StartSoundService(theGameWindow->sound);
    theGameWindow->ResumeGameThread();
}

bool HandleCommand(int commandId) {
    if (!thePlatform) return false;
    switch (commandId) {
    case ID_QUIT_GAME:
        thePlatform->PostClose();
        return false;
    case ID_FULL_SCREEN:
        if (theGameWindow && theGameWindow->flags.Windowed && hasMainWindow) {
            SwitchDisplay(false);
            return true;
        }
        return false;
    case ID_WINDOW_MODE:
        if (theGameWindow && !theGameWindow->flags.Windowed && hasMainWindow) {
            SwitchDisplay(true);
            return true;
        }
        return false;
    case ID_KEYS_NORMAL:
    case ID_KEYS_REVERSE1:
    case ID_KEYS_REVERSE2: {
        int n = commandId - ID_KEYS_NORMAL;
        SetModeField(MODE_KEYS_SHIFT, 3, static_cast<uint32_t>(n));
        if (theGameWindow) theGameWindow->input.CheckKeyConfigMenu(n);
        return false;
    }
    case ID_ABOUT:
        thePlatform->ShowAbout();
        return true;
    case ID_GHOST_CAR:
        // Takes effect at the next race's set-up.
        GhostCarOn = !GhostCarOn.load();
        return false;
    default:
        return false;
    }
}

void OnCloseWindow() {
    if (theGameWindow) theGameWindow->Teardown();
}

void TeardownAndQuit() {
    if (theGameWindow) theGameWindow->Teardown();
    if (thePlatform) thePlatform->PostQuit();
}

void GameThreadMain(GameWindow& window) {
    try {
        BitmapSet set = StartupBitmapSet();
        if (!window.graphics.LoadBitmapSet(&set)) {
            // Its message has been shown; the program ends as after any
            // start-up failure.
            startupFailed = true;
            if (window.flags.host) window.flags.host->PostQuitKey();
            return;
        }
        RegisterSongs(window.sound);
        window.flags.EscapeRequested = false;
        MainMenu();
        window.Teardown();
    } catch (const GameThreadExit&) {
        // EndRequested was seen: the thread ends here, nothing more runs.
    }
}
