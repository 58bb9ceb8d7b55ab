// What every program of the project does alike on its command line (the
// tools and the game): --help and --version, the usage on a bad argument,
// and the check that what was written really reached its file.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef KAVRO_VERSION
#define KAVRO_VERSION "unknown"
#endif

namespace tool {

// --help (the usage on stdout) or --version anywhere among the arguments:
// prints and returns 0 (the exit status); otherwise -1 and nothing printed.
// A program may give more lines for --version after "name version".
inline int InfoOption(int argc, char** argv, const char* name, const char* usage,
                      std::string (*moreVersionLines)() = nullptr) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", name, KAVRO_VERSION);
            if (moreVersionLines) std::fputs(moreVersionLines().c_str(), stdout);
        } else {
            continue;
        }
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return -1;
}

// A bad argument: "name: complaint" and the usage on stderr; returns 1.
inline int UsageError(const char* name, const std::string& complaint, const char* usage) {
    if (!complaint.empty()) std::fprintf(stderr, "%s: %s\n", name, complaint.c_str());
    std::fputs(usage, stderr);
    return 1;
}

// Closes a file the tool wrote. On a lost write (a full disk, a device that
// takes nothing) it says so on stderr and returns false.
inline bool CloseOutput(std::FILE* file, const char* name, const std::string& path) {
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    int saved = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) std::fprintf(stderr, "%s: cannot write %s: %s\n", name, path.c_str(), std::strerror(saved));
    return ok;
}

// Standard output at the end of the tool: false (and a line on stderr) when
// part of it was lost.
inline bool FinishStdout(const char* name) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", name, std::strerror(errno));
    return false;
}

}  // namespace tool
