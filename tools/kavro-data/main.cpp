// kavro-data OUTDIR: builds the game's data set into OUTDIR/data.
// kavro-data --preview DIR: writes a picture of every course map into DIR
// and a contact sheet of all of them (DIR/courses.png).
// --src DIR chooses the source folder (default: the project's data-src).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Courses.h"
#include "Pictures.h"
#include "music/LevelSongs.h"
#include "music/Music.h"

static const char* const USAGE =
    "usage: kavro-data [--src DIR] OUTDIR\n"
    "       kavro-data [--src DIR] --preview DIR\n"
    "       kavro-data --help | --version\n";
static const char* const HELP_TEXT =
    "Builds the game's data set (pictures, course archive, road mask, records\n"
    "template, songs, song lists and effects) into OUTDIR/data, or with\n"
    "--preview writes a picture of every course map and a contact sheet into DIR.\n"
    "  --src DIR   the data sources (default: the project's data-src)\n";

static int Usage() { return tool::UsageError("kavro-data", "", USAGE); }

int main(int argc, char** argv) {
    const std::string help = std::string(USAGE) + HELP_TEXT;
    int info = tool::InfoOption(argc, argv, "kavro-data", help.c_str());
    if (info >= 0) return info;
    std::string srcDir = KAVRO_DATA_SRC;
    std::string outDir, previewDir;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--src") && i + 1 < argc) {
            srcDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--preview") && i + 1 < argc) {
            previewDir = argv[++i];
        } else if (argv[i][0] == '-' || !outDir.empty()) {
            return Usage();
        } else {
            outDir = argv[i];
        }
    }
    if (outDir.empty() == previewDir.empty()) return Usage();

    std::vector<BuiltCourse> courses;
    if (!LoadCourseSources(srcDir, courses)) return 1;

    std::error_code ec;
    if (!previewDir.empty()) {
        std::filesystem::create_directories(previewDir, ec);
        Canvas sheet = DrawTileSheet(srcDir);
        return WriteCoursePreviews(previewDir, srcDir, courses, sheet) == 0 ? 0 : 1;
    }

    const std::string dataDir = outDir + "/data";
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "kavro-data: cannot create %s\n", dataDir.c_str());
        return 1;
    }
    if (BuildPictures(srcDir, dataDir) != 0) return 1;
    if (WriteCourseData(dataDir, courses) != 0) return 1;
    // The songs and effects take the folder that holds data/.
    if (BuildMusic(srcDir, outDir) != 0) return 1;
    // Every song is rendered and brought to one loudness.
    if (LevelSongs(outDir) != 0) return 1;
    if (BuildEffects(srcDir, outDir) != 0) return 1;
    return 0;
}
