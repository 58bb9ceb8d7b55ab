#include "AppHarness.h"

#include <chrono>
#include <thread>

#include "app/GameWindow.h"
#include "base/Messages.h"
#include "course/CourseLoader.h"

void TestHost::PostCommand(int commandId) {
    platform_.Post([commandId] { HandleCommand(commandId); });
}

void TestHost::PostQuitKey() {
    platform_.Post([] {
        if (theGameWindow) theGameWindow->input.OnKeyDown(KEY_F12);
    });
}

void TestHost::TeardownAndQuit() { ::TeardownAndQuit(); }

TestPlatform::~TestPlatform() = default;

void TestPlatform::SetupFolders() { SetupPaths(dir); }

bool TestPlatform::RecordFolderDialog(std::string& path) {
    ++recordDialogShown;
    recordDialogPrefill = path;
    if (!recordDialogOk) return false;
    path = recordDialogAnswer;
    return true;
}

bool TestPlatform::OpenWindow(bool windowed, WindowHost** host, DisplayBackend** display) {
    auto d = std::make_unique<HeadlessDisplay>(4);
    HeadlessDisplay* raw = d.get();
    // The refresh wait ends with the game thread: point it at the window's flag.
    d->onFrame = [raw](const uint32_t*) {
        if (!raw->endFlag && theGameWindow) raw->endFlag = &theGameWindow->flags.EndRequested;
    };
    displays.push_back(std::move(d));
    hosts.push_back(std::make_unique<TestHost>(*this, windowed));
    *host = hosts.back().get();
    *display = raw;
    return true;
}

void TestPlatform::PostClose() {
    Post([this] {
        OnCloseWindow();
        quitPosted = true;
    });
}

void TestPlatform::Post(std::function<void()> call) {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back(std::move(call));
}

bool TestPlatform::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (queue_.empty()) break;
                call = std::move(queue_.front());
                queue_.pop_front();
            }
            call();
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool TestPlatform::WaitFrames(size_t count, int timeoutMs) {
    HeadlessDisplay* d = Display();
    if (!d) return false;
    size_t target = d->FrameCount() + count;
    return PumpUntil([d, target] { return d->FrameCount() >= target; }, timeoutMs);
}

bool TestPlatform::KeyRead(int timeoutMs) {
    return PumpUntil([] { return !theGameWindow || !theGameWindow->input.KeyEventsPending(); }, timeoutMs);
}

void TestPlatform::Tap(int key) {
    // The press must be polled before the release is sent: a down and an up
    // drained by the same poll leave no trace. Under load the game thread
    // may take a while to come round, so wait for the poll, not for a time.
    if (theGameWindow) theGameWindow->input.OnKeyDown(key);
    KeyRead();
    PumpUntil([] { return false; }, 20);
    if (theGameWindow) theGameWindow->input.OnKeyUp(key);
    KeyRead();
    WaitFrames(3, 1000);
}

MessageLog::MessageLog() {
    SetMessageSink([this](int id, const char* text) {
        std::lock_guard<std::mutex> guard(lock_);
        seen_.emplace_back(id, text ? text : "");
    });
}

MessageLog::~MessageLog() { SetMessageSink(nullptr); }

std::vector<int> MessageLog::Ids() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<int> ids;
    for (auto& s : seen_) ids.push_back(s.first);
    return ids;
}

std::vector<std::string> MessageLog::Texts() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> texts;
    for (auto& s : seen_) texts.push_back(s.second);
    return texts;
}

// SDL keeps a few bytes of its audio set-up (hints, driver list) until an
// SDL_Quit that a library user of SDL never calls; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }
