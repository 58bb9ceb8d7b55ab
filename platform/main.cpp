// KAVRO for Linux: start-up, the message loop, the orderly stop.
#include <cstdio>
#include <string>
#include <vector>

#include <QStringList>

#include "CommandLine.h"
#include "QtOptions.h"
#include "platform/GameApp.h"
#include "platform/Language.h"
#include "platform/LibraryVersions.h"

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

}  // namespace

int main(int argc, char** argv) {
    // --help and --version need no display: they are answered before the
    // application object exists.
    int info = tool::InfoOption(argc, argv, "kavro", (std::string(USAGE) + HELP_TEXT).c_str(), LibraryVersionLines);
    if (info >= 0) return info;
    // So is a bad argument: Qt's own options set aside, nothing may be left.
    const std::vector<std::string> ours = tool::ProgramArguments(argc, argv);
    if (!ours.empty()) return tool::UsageError("kavro", "unknown argument " + ours.front(), USAGE);
    GameApp app(argc, argv);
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
