// One copy of the program per user: a lock file decides, a local socket lets
// a second copy bring the first one's window to the front.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <functional>
#include <memory>

class SingleInstance {
public:
    // raise runs (GUI thread) when another copy asks for the window.
    explicit SingleInstance(std::function<void()> raise);
    ~SingleInstance();

    // True when another copy runs: it has been asked to come to the front.
    // The first call decides; later calls (a display switch) return false.
    bool OtherCopyRaised();
    // Lets go of the lock file and the socket now (at the end they go too).
    void Release();

private:
    std::function<void()> raise_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    bool decided_ = false;
    bool other_ = false;
};

// The per-user folder of the lock file and socket.
QString SingleInstanceFolder();
