// KAVRO for Linux: start-up, the message loop, the orderly stop.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QStringList>

#include "CommandLine.h"
#include "QtOptions.h"
#include "platform/CourseFolder.h"
#include "platform/GameApp.h"
#include "platform/Language.h"
#include "platform/LibraryVersions.h"

namespace {

const char* const USAGE =
    "usage: kavro [--courses DIR] [Qt options]\n"
    "       kavro --help | --version\n";
const char* const HELP_TEXT =
    "KAVRO, a top-down drift racing game. The settings are made in the game\n"
    "(SETTING) and in its menu bar.\n"
    "  --courses DIR  play the course set of folder DIR (one saved by kavro-edit);\n"
    "                 its records and replays are kept in DIR\n"
    "  F4    switch between window and full screen\n"
    "  F12   quit\n"
    "Qt's own options, such as -platform NAME, are accepted.\n";

}  // namespace

int main(int argc, char** argv) {
    // A switch between window and full screen ends and starts the game
    // thread, the sequencer's timer, the audio thread and the SoundFont's
    // loader again; each new thread would otherwise be given a fresh
    // allocator arena and leave it holding memory when it ends. Two arenas
    // are shared by all threads instead.
    mallopt(M_ARENA_MAX, 2);
    // --help and --version need no display: they are answered before the
    // application object exists.
    int info = tool::InfoOption(argc, argv, "kavro", (std::string(USAGE) + HELP_TEXT).c_str(), LibraryVersionLines);
    if (info >= 0) return info;
    // A set of one's own.
    std::string courses;
    const int taken = TakeCoursesOption(argc, argv, courses);
    if (taken < 0) return tool::UsageError("kavro", "--courses needs a folder, once", USAGE);
    if (taken > 0) {
        const std::string problem = CourseFolderProblem(courses);
        if (!problem.empty()) return tool::UsageError("kavro", problem, USAGE);
    }
    // So is a bad argument: Qt's own options set aside, nothing may be left.
    const std::vector<std::string> ours = tool::ProgramArguments(argc, argv);
    if (!ours.empty()) return tool::UsageError("kavro", "unknown argument " + ours.front(), USAGE);
    GameApp app(argc, argv);
    if (taken > 0) app.SetCourseFolder(courses);
    // The texts in the player's language (the locale's, English when the
    // game has no translation for it).
    InstallTranslations(QLocale::system(), TranslationsFolder());
    // Qt has taken its own options out of the list; anything left is not ours.
    const QStringList rest = app.arguments().mid(1);
    if (!rest.isEmpty()) {
        return tool::UsageError("kavro", "unknown argument " + rest.first().toStdString(), USAGE);
    }
    int result = app.InitInstance() ? app.exec() : 1;
    // A start-up that ended with a fatal message gives a non-zero status.
    int stopped = app.ExitInstance();
    return result != 0 ? result : stopped;
}
