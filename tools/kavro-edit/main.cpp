// kavro-edit: the course editor. With --check it validates the course set
// of a program folder without a window.
#include <cstdio>
#include <cstring>
#include <string>

#include "CommandLine.h"
#include "EditorMain.h"
#include "model/CourseSet.h"
#include "model/Validation.h"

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
    "                problem (\"round N: problem\") and status 1; status 2 when\n"
    "                the set cannot be read\n"
    "In the window: F5 starts a test drive (FREE RUN) of the course shown,\n"
    "Escape ends it; Ctrl+Z undoes, Ctrl+Shift+Z or Ctrl+Y redoes; the mouse\n"
    "wheel or + and - zoom.\n";

constexpr int EXIT_PROBLEMS = 1;
constexpr int EXIT_UNREADABLE = 2;

int Check(const std::string& dir) {
    CourseSet set;
    std::string error;
    if (!set.Open(dir, &error, false)) {
        std::fprintf(stderr, "kavro-edit: cannot read the course set of %s: %s\n", dir.c_str(), error.c_str());
        return EXIT_UNREADABLE;
    }
    int problems = 0;
    for (int i = 0; i < set.CourseCount(); ++i)
        for (const Problem& p : ValidateCourse(set.CourseAt(i).Map(), set.RoadMask())) {
            std::printf("round %d: %s\n", CourseSet::RoundOf(i), p.text.c_str());
            ++problems;
        }
    if (!tool::FinishStdout("kavro-edit")) return EXIT_UNREADABLE;
    return problems ? EXIT_PROBLEMS : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int info = tool::InfoOption(argc, argv, "kavro-edit", USAGE);
    if (info >= 0) return info;
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        if (argc != 3) {
            tool::UsageError("kavro-edit", argc < 3 ? "--check needs a folder" : "too many arguments", USAGE);
            return EXIT_UNREADABLE;
        }
        return Check(argv[2]);
    }
    return RunEditorWindow(argc, argv);
}
