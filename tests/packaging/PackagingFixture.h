// Helpers of the packaging tests.
#pragma once

#include <set>
#include <string>

#include "ToolRun.h"

// The command is on PATH.
bool HaveTool(const std::string& name);
// The symbols a shared library defines for others (nm -D --defined-only).
std::set<std::string> ExportedSymbols(const std::string& library, const ScratchFolder& dir);
// The SONAME of a shared library, "" when it has none.
std::string Soname(const std::string& library, const ScratchFolder& dir);
// Shell quoting of one word.
std::string Quote(const std::string& word);
