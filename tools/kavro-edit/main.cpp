// kavro-edit: the course editor. With --check it validates the course set
// of a program folder without a window.
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "QtOptions.h"
#include "EditorMain.h"
#include "model/CourseSet.h"
#include "model/Validation.h"
#include "course/CourseModel.h"

namespace {

const char* const USAGE =
    "usage: kavro-edit [Qt options] [DIR] [--round N] [--screenshot FILE]\n"
    "       kavro-edit --check DIR\n"
    "       kavro-edit --help | --version\n"
    "Edits the course set of the program folder DIR (data/BSCRS.KVR and the\n"
    "records file), or of the program's own folder when DIR is not given.\n"
    "  --round N     shows round N first\n"
    "  --screenshot FILE\n"
    "                opens DIR, waits for the automatic driver's check of the\n"
    "                round shown and writes the window as a PNG picture, then\n"
    "                ends (with -platform offscreen it needs no display)\n"
    "  --check DIR   validates every course of the set without a window: no\n"
    "                output and exit status 0 when all pass, else one line a\n"
    "                problem (\"round N (column C, row R): problem\", or\n"
    "                \"round N: problem\" for one without a place) and status 1;\n"
    "                status 2 when the set cannot be read\n"
    "In the window: F5 starts a test drive (FREE RUN) of the course shown,\n"
    "Escape ends it; Ctrl+Z undoes, Ctrl+Shift+Z or Ctrl+Y redoes; the mouse\n"
    "wheel or + and - zoom.\n";

constexpr int EXIT_PROBLEMS = 1;
// Also the status for a wrong number of arguments after --check, so status 1 keeps its one
// meaning: the set was read and has problems.
constexpr int EXIT_UNREADABLE = 2;

// Opens the set, runs ValidateCourse on each round's map with the set's own road mask and prints a
// line for each problem. The problems go to standard output and a failed open to standard error,
// so a caller can tell them apart.
int Check(const std::string& dir) {
    CourseSet set;
    std::string error;
    // The false opens the set without asking for the editing lock, so a check does not compete
    // with a running editor or game.
    if (!set.Open(dir, &error, false)) {
        std::fprintf(stderr, "kavro-edit: cannot read the course set of %s: %s\n", dir.c_str(), error.c_str());
        return EXIT_UNREADABLE;
    }
    int problems = 0;
    for (int i = 0; i < set.CourseCount(); ++i)
        for (const Problem& p : ValidateCourse(set.CourseAt(i).Map(), set.RoadMask())) {
            if (p.placed)
                std::printf("round %d (column %d, row %d): %s\n", CourseSet::RoundOf(i), p.place.column, p.place.row,
                            p.text.c_str());
            else
                std::printf("round %d: %s\n", CourseSet::RoundOf(i), p.text.c_str());
            ++problems;
        }
    // Output that could not be finished outranks the count of problems: a cut list must not pass
    // as a full result.
    if (!tool::FinishStdout("kavro-edit")) return EXIT_UNREADABLE;
    return problems ? EXIT_PROBLEMS : 0;
}

// What is wrong with the window's arguments ([DIR] [--round N]
// [--screenshot FILE], Qt's own set aside), or "" when nothing is.
std::string WindowArgumentComplaint(const std::vector<std::string>& args) {
    bool haveDir = false, haveShot = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--round") {
            // end stays null when --round is the last argument, which the test below takes as a
            // fault. It also refuses "7x", where strtol stops at the x, and an empty text, where
            // it stops at the start.
            char* end = nullptr;
            const long n = i + 1 < args.size() ? std::strtol(args[++i].c_str(), &end, 10) : 0;
            if (!end || *end != '\0' || end == args[i].c_str() || n < 1 || n > MAX_COURSES)
                return "--round needs a round number 1 to 16";
        } else if (a == "--screenshot") {
            if (i + 1 >= args.size()) return "--screenshot needs a file";
            ++i;
            // An empty argument has '\0' as its first character, so it counts as the folder and
            // not as an option.
            haveShot = true;
        } else if (a[0] == '-' || haveDir) {
            return "unknown argument " + a;
        } else {
            haveDir = true;
        }
    }
    // Tested after the loop, so --screenshot may stand before or after DIR.
    if (haveShot && !haveDir) return "--screenshot needs a folder DIR";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    int info = tool::InfoOption(argc, argv, "kavro-edit", USAGE);
    if (info >= 0) return info;
    // --check is recognised as the first argument only; anywhere else it goes to the window's
    // arguments and is refused there as unknown.
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        if (argc != 3) {
            tool::UsageError("kavro-edit", argc < 3 ? "--check needs a folder" : "too many arguments", USAGE);
            return EXIT_UNREADABLE;
        }
        return Check(argv[2]);
    }
    // The window's arguments are read before the platform starts, so a bad
    // one gives the usage also where no display can be opened.
    const std::string complaint = WindowArgumentComplaint(tool::ProgramArguments(argc, argv));
    if (!complaint.empty()) return tool::UsageError("kavro-edit", complaint, USAGE);
    return RunEditorWindow(argc, argv);
}
