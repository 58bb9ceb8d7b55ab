// Writing whole generated files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Creates the parent folders and writes the bytes. Returns 0, or -1 after a
// message on stderr.
int WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
