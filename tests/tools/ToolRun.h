// Runs a program of the build as a separate process through the shell and
// keeps its exit status, standard output and standard error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out, err;
};

// A fresh folder below the system's temporary folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The program's path in the build tree ("kavro-sim", "kavro", ...).
std::string BuiltProgram(const std::string& name);
// Runs command in /bin/sh; stdout goes to a file unless the command itself
// redirects it ("> /dev/full").
ToolRun RunCommand(const std::string& command, const ScratchFolder& dir);

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::string ReadWhole(const std::string& path);
