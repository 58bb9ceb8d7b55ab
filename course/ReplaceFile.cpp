#include "course/ReplaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int MakeTemp(std::string& tempPath) {
    std::vector<char> name(tempPath.begin(), tempPath.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd >= 0) tempPath = name.data();
    return fd;
}

}  // namespace

bool BeginReplace(const std::string& path, ReplaceFile& replace) {
    replace = ReplaceFile{};
    replace.path = path;
    std::string temp = path + ".XXXXXX";
    int fd = MakeTemp(temp);
    if (fd < 0 && errno == ENOENT) {
        mkdir(ParentOf(path).c_str(), 0777);
        temp = path + ".XXXXXX";
        fd = MakeTemp(temp);
    }
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced.
    struct stat old;
    fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    replace.tempPath = temp;
    replace.file = fdopen(fd, "wb");
    if (replace.file == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

int FinishReplace(ReplaceFile& replace) {
    if (replace.file == nullptr) return -1;
    bool ok = fflush(replace.file) == 0 && !ferror(replace.file);
    ok = ok && fsync(fileno(replace.file)) == 0;
    ok = (fclose(replace.file) == 0) && ok;
    replace.file = nullptr;
    ok = ok && rename(replace.tempPath.c_str(), replace.path.c_str()) == 0;
    if (!ok) unlink(replace.tempPath.c_str());
    return ok ? 0 : -1;
}

void AbandonReplace(ReplaceFile& replace) {
    if (replace.file != nullptr) fclose(replace.file);
    replace.file = nullptr;
    if (!replace.tempPath.empty()) unlink(replace.tempPath.c_str());
}
