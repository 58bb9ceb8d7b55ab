// A platform double for the application shell: an in-memory settings store,
// scripted dialogs, headless displays, and the test thread as the window
// thread with a queue of posted calls that Pump runs.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/AppLifecycle.h"
#include "base/WindowHost.h"
#include "gfx/HeadlessDisplay.h"

class TestPlatform;

class TestHost : public WindowHost {
public:
    TestHost(TestPlatform& platform, bool isWindowed) : windowed(isWindowed), platform_(platform) {}
    void PostCommand(int commandId) override;
    void PostQuitKey() override;
    void TeardownAndQuit() override;
    void EnableKeyConfigMenu(bool on) override { keyMenuEnabled = on; }
    void CheckKeyConfigMenu(int n) override { keyMenuChecked = n; }
    void DestroyWindow() override { destroyed = true; }

    const bool windowed;
    std::atomic<bool> keyMenuEnabled{true};
    std::atomic<int> keyMenuChecked{-1};
    std::atomic<bool> destroyed{false};

private:
    TestPlatform& platform_;
};

class TestPlatform : public AppPlatform {
public:
    explicit TestPlatform(std::string programDir) : dir(std::move(programDir)) {}
    ~TestPlatform() override;

    SettingsStore& Store() override { return store; }
    void SetupFolders() override;
    bool RecordFolderDialog(std::string& path) override;
    bool RaiseOtherInstance() override { return otherInstance; }
    bool OpenWindow(bool windowed, WindowHost** host, DisplayBackend** display) override;
    void CloseWindow() override { ++windowsClosed; }
    void PostQuit() override { quitPosted = true; }
    void PostClose() override;
    void ShowAbout() override { ++aboutShown; }

    // The window thread's queue.
    void Post(std::function<void()> call);
    // Runs posted calls until done() holds or timeoutMs pass; done() result.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
    // Waits (pumping) until the current display has shown count more frames.
    bool WaitFrames(size_t count, int timeoutMs = 5000);
    // A key pressed and released on the window thread; each event is read by
    // the game thread's keyboard poll before the next is sent.
    void Tap(int key);
    // Pumps until the game thread has polled every key event sent so far.
    bool KeyRead(int timeoutMs = 30000);

    HeadlessDisplay* Display() { return displays.empty() ? nullptr : displays.back().get(); }
    TestHost* Host() { return hosts.empty() ? nullptr : hosts.back().get(); }

    MemorySettingsStore store;
    std::string dir;
    std::string recordDialogAnswer;  // used when the dialog says OK
    bool recordDialogOk = false;
    int recordDialogShown = 0;
    std::string recordDialogPrefill;
    bool otherInstance = false;
    int windowsClosed = 0;
    int aboutShown = 0;
    std::atomic<bool> quitPosted{false};
    std::vector<std::unique_ptr<HeadlessDisplay>> displays;
    std::vector<std::unique_ptr<TestHost>> hosts;

private:
    std::mutex lock_;
    std::deque<std::function<void()>> queue_;
};

// Records every message shown while it lives.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    std::vector<int> Ids();
    std::vector<std::string> Texts();

private:
    std::mutex lock_;
    std::vector<std::pair<int, std::string>> seen_;
};
