/*
 * Hands a command to the shell with its two output streams sent to files in a scratch folder, then
 * reads both files back whole. Their names are fixed, so a second run in the same folder
 * overwrites the first, whose ToolRun keeps its own copies.
 */
#include "ToolRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavro-tools-XXXXXX").string();
    // mkdtemp fills in the X's in place; on failure path_ stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string BuiltProgram(const std::string& name) { return std::string(KAVRO_BINARY_DIR) + "/" + name; }

ToolRun RunCommand(const std::string& command, const ScratchFolder& dir) {
    const std::string out = dir / "run.out", err = dir / "run.err";
    // A redirection of the command's own comes after ours and wins.
    const std::string line = "exec >'" + out + "' 2>'" + err + "'; " + command;
    int raw = std::system(line.c_str());
    ToolRun run;
    // "exit 3" gives 3; a shell ended by a signal gives -1.
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadWhole(out);
    run.err = ReadWhole(err);
    return run;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
