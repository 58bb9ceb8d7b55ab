// kavro-edit: the course editor. With --check it validates the course set
// of a program folder without a window.
#include <cstdio>
#include <cstring>
#include <string>

#include "CommandLine.h"
#include "model/CourseSet.h"
#include "model/Validation.h"

namespace {

const char* const USAGE =
    "usage: kavro-edit [DIR]\n"
    "       kavro-edit --check DIR\n"
    "       kavro-edit --help | --version\n"
    "Edits the course set of the program folder DIR (data/BSCRS.KVR and the\n"
    "records file).\n"
    "  --check DIR   validates every course of the set without a window: no\n"
    "                output and exit status 0 when all pass, else one line a\n"
    "                problem (\"round N: problem\") and status 1; status 2 when\n"
    "                the set cannot be read\n";

constexpr int EXIT_PROBLEMS = 1;
constexpr int EXIT_UNREADABLE = 2;

int Check(const std::string& dir) {
    CourseSet set;
    std::string error;
    if (!set.Open(dir, &error)) {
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
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        tool::UsageError("kavro-edit", std::string("unknown argument ") + argv[argc - 1], USAGE);
        return EXIT_UNREADABLE;
    }
    std::fprintf(stderr, "kavro-edit: the editor's window is not built in this version\n");
    return 1;
}
