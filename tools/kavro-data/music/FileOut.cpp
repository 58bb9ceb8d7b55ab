/*
 * Replaces a file on disk with a byte buffer, treating a short write or failed close as an error.
 */
#include "FileOut.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    const std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "kavro-data: cannot write %s\n", path.c_str());
        return -1;
    }
    // An empty vector skips fwrite, so n is 0, matches the size and leaves an empty file.
    const size_t n = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    const bool ok = n == bytes.size() && std::fclose(f) == 0;
    if (!ok) {
        std::fprintf(stderr, "kavro-data: cannot write %s\n", path.c_str());
        return -1;
    }
    return 0;
}
