/*
 * Takes the course-set option off the command line and tests whether a folder can serve as a
 * course set. CourseFolderProblem checks the folder, then its files, then write access, and
 * returns the sentence for the first failure; an empty string means every check passed.
 */
#include "platform/CourseFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/Messages.h"
#include "course/CourseLoader.h"
#include "course/RoadMask.h"

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Kept arguments move down over the taken ones: "game --courses d/ -x" leaves "game -x", argc 2
// and dir "d". After -1 argc is unchanged, but argv may already be partly moved.
int TakeCoursesOption(int& argc, char** argv, std::string& dir) {
    int found = 0;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool joined = std::strncmp(a, "--courses=", 10) == 0;
        if (!joined && std::strcmp(a, "--courses") != 0) {
            argv[out++] = argv[i];
            continue;
        }
        if (found++ > 0) return -1;
        if (joined) {
            dir = a + 10;
        } else if (i + 1 < argc) {
            dir = argv[++i];
        } else {
            return -1;
        }
        if (dir.empty()) return -1;
    }
    argv[out] = nullptr;
    argc = out;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return found > 0 ? 1 : 0;
}

std::string CourseFolderProblem(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dir + " is not a folder";
    for (const char* name : {ARCHIVE_FILE, ROAD_MASK_FILE})
        if (!IsFile(dir + "/" + name)) return dir + " holds no course set: " + name + " is missing";
    if (!IsFile(dir + "/" + RECORD_FILE) && !IsFile(dir + "/data/RECORD.DA_"))
        return dir + " holds no course set: neither " + RECORD_FILE + " nor data/RECORD.DA_ is there";
    if (IsFile(dir + "/" + LoadStringResource(IDS_CD_MARKER_FILE)))
        return dir + " is an installed program folder; save the set into a folder of your own first";
    // Creating files in a folder needs both write and search permission on it.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return dir + " cannot be written, and the records and replays of its set are kept there";
    return {};
}
