// What the editor window tests share: waits for a state with the event
// loop running, key events, and the shipped courses loaded into the game's
// course table with a scratch records folder (the build's program folder is
// never written).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "course/CourseLoader.h"
#include "course/CourseModel.h"

inline const std::string BUILD = KAVRO_BINARY_DIR;
// Bounds of the state waits: only a hang takes this long.
constexpr int HANG_MS = 300000;

template <typename Done>
bool WaitFor(Done done, int ms = HANG_MS) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

inline void SendKey(QWidget* w, QEvent::Type type, int key) {
    QKeyEvent e(type, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The shipped courses in CourseTable while it lives; released after.
class ShippedCourses {
public:
    ShippedCourses() {
        char pattern[] = "/tmp/kavro-editwindow-records-XXXXXX";
        if (!mkdtemp(pattern)) return;
        records_ = pattern;
        SetupPaths(BUILD);
        recordDir = records_;
        loaded_ = LoadCourses(RECORD_FILE) == 0;
    }
    ~ShippedCourses() {
        FreeCourses();
        std::error_code ec;
        std::filesystem::remove_all(records_, ec);
    }
    bool Loaded() const { return loaded_; }

private:
    std::string records_;
    bool loaded_ = false;
};
