/*
 * Reads the window's arguments, opens a course folder in the editor window and then either hands
 * control to Qt's event loop or takes one picture and quits. In picture mode questions are
 * answered with no and messages go to stderr, because nobody is there to close a dialog. That mode
 * waits for the driver's check before the window is grabbed.
 */
#include "EditorMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "EditorWindow.h"
#include "MapView.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "platform/Language.h"

const char* const EDITOR_WINDOW_USAGE =
    "usage: kavro-edit [Qt options] [DIR] [--round N] [--screenshot FILE]\n"
    "       kavro-edit --check DIR\n"
    "       kavro-edit --help | --version\n";

namespace {

// Parse fills this in; an empty dir means the program's own course set, an empty screenshot an
// ordinary session.
struct WindowOptions {
    std::string dir;
    int round = 1;
    std::string screenshot;
};

// Gives the complaint to print, or an empty string when the arguments are good.
std::string Parse(const QStringList& args, WindowOptions& o) {
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QStringLiteral("--round")) {
            bool ok = false;
            // A missing number leaves ok false, so "--round" as the last argument is refused just
            // like "--round x" or "--round 0".
            const int n = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || n < 1 || n > MAX_COURSES) return "--round needs a round number 1 to 16";
            o.round = n;
        } else if (a == QStringLiteral("--screenshot")) {
            if (i + 1 >= args.size()) return "--screenshot needs a file";
            o.screenshot = args[++i].toStdString();
        } else if (a.startsWith(QLatin1Char('-')) || !o.dir.empty()) {
            // A second folder ends here too, since dir is already filled.
            return "unknown argument " + a.toStdString();
        } else {
            o.dir = a.toStdString();
        }
    }
    if (!o.screenshot.empty() && o.dir.empty()) return "--screenshot needs a folder DIR";
    return "";
}

// Runs the event loop until done() holds or ms have passed; false then.
template <typename Done>
bool WaitFor(Done done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        // Handles events for up to 50 ms at a time; the driver's report arrives as a queued event,
        // so sleeping alone would never see it.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace

int RunEditorWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallTranslations(QLocale::system(), TranslationsFolder());
    WindowOptions options;
    const std::string complaint = Parse(app.arguments().mid(1), options);
    if (!complaint.empty()) return tool::UsageError("kavro-edit", complaint, EDITOR_WINDOW_USAGE);

    // The race pictures of the program's own data set.
    SetupPaths();
    const std::string pictures = installDir;
    EditorWindow window(pictures);
    if (!options.screenshot.empty()) {
        // No dialog may wait for an answer.
        window.ask = [](const QString&) { return false; };
        window.tell = [](const QString& text) { std::fprintf(stderr, "kavro-edit: %s\n", text.toUtf8().constData()); };
    }
    window.show();
    const std::string dir = options.dir.empty() ? pictures : options.dir;
    const bool opened = window.OpenFolder(dir);
    // Rounds count from 1 here and from 0 in the window. A number past the set's last round is
    // ignored by SelectRound, and the first round stays shown.
    if (opened && options.round > 1) window.SelectRound(options.round - 1);
    if (options.screenshot.empty()) return app.exec();

    if (!opened) return 1;
    // The picture once the automatic driver's line is there.
    if (!WaitFor([&] { return window.DriverCheckDone(); }, 600000)) {
        std::fprintf(stderr, "kavro-edit: the automatic driver did not finish\n");
        return 1;
    }
    // The whole course in the picture.
    window.Map().ZoomToFit();
    // Lets the events that the zoom has queued run before the window is grabbed.
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    if (!shot.save(QString::fromStdString(options.screenshot), "PNG")) {
        std::fprintf(stderr, "kavro-edit: cannot write %s\n", options.screenshot.c_str());
        return 1;
    }
    return 0;
}
