/*
 * Runs shell tools on a library and picks names out of their text output, with library paths
 * quoted first.
 */
#include "PackagingFixture.h"

#include <cstdlib>
#include <sstream>

bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::set<std::string> ExportedSymbols(const std::string& library, const ScratchFolder& dir) {
    ToolRun r = RunCommand("nm -D --defined-only " + Quote(library), dir);
    std::set<std::string> names;
    std::istringstream lines(r.out);
    std::string address, type, name;
    while (lines >> address >> type >> name) names.insert(name);
    return names;
}

std::string Soname(const std::string& library, const ScratchFolder& dir) {
    ToolRun r = RunCommand("readelf -d " + Quote(library), dir);
    size_t at = r.out.find("Library soname: [");
    if (at == std::string::npos) return "";
    // Steps over the 17 characters of the text searched for.
    at += 17;
    return r.out.substr(at, r.out.find(']', at) - at);
}

std::string Quote(const std::string& word) {
    std::string quoted = "'";
    // A quote can't stand inside single quotes, so close, escape and reopen: it's becomes
    // 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
