// KAVRO for Linux: start-up, the message loop, the orderly stop.
#include <cstdio>
#include <cstring>

#include <QStringList>

#include "platform/GameApp.h"

#ifndef KAVRO_VERSION
#define KAVRO_VERSION "unknown"
#endif

namespace {

const char* const USAGE =
    "usage: kavro [Qt options]\n"
    "       kavro --help | --version\n";
const char* const HELP_TEXT =
    "KAVRO, a top-down drift racing game. It takes no arguments of its own:\n"
    "the settings are made in the game (SETTING) and in its menu bar.\n"
    "  F4    switch between window and full screen\n"
    "  F12   quit\n"
    "Qt's own options, such as -platform NAME, are accepted.\n";

// --help and --version need no display: they are answered before the
// application object exists. Returns the exit status, or -1 to go on.
int InfoOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s%s", USAGE, HELP_TEXT);
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kavro %s\n", KAVRO_VERSION);
        } else {
            continue;
        }
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int info = InfoOption(argc, argv);
    if (info >= 0) return info;
    GameApp app(argc, argv);
    // Qt has taken its own options out of the list; anything left is not ours.
    const QStringList rest = app.arguments().mid(1);
    if (!rest.isEmpty()) {
        std::fprintf(stderr, "kavro: unknown argument %s\n%s", rest.first().toLocal8Bit().constData(), USAGE);
        return 1;
    }
    int result = app.InitInstance() ? app.exec() : 1;
    // A start-up that ended with a fatal message gives a non-zero status.
    int stopped = app.ExitInstance();
    return result != 0 ? result : stopped;
}
