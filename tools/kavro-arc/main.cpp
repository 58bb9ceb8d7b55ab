// kavro-arc: the course archive tool.
//
//   kavro-arc list ARCHIVE                 index (from 1), S and N of every member
//   kavro-arc extract ARCHIVE INDEX OUT    the decoded bytes of member INDEX
//   kavro-arc pack ARCHIVE FILE...         a new archive, one member per file
//
// Bad input gives one line on stderr and exit status 1.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "course/Archive.h"

namespace {

// Returns the exit status, so a caller can print and leave with one return statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "kavro-arc: %s\n", message.c_str());
    return 1;
}

const char* const SYNOPSIS = "usage: kavro-arc list ARCHIVE | extract ARCHIVE INDEX OUTFILE | pack ARCHIVE FILE...\n";
const char* const HELP =
    "usage: kavro-arc list ARCHIVE\n"
    "       kavro-arc extract ARCHIVE INDEX OUTFILE\n"
    "       kavro-arc pack ARCHIVE FILE...\n"
    "       kavro-arc --help | --version\n"
    "The course archive tool.\n"
    "  list      one line per member: its index (from 1), stream bytes S, decoded bytes N\n"
    "  extract   writes the decoded bytes of member INDEX to OUTFILE\n"
    "  pack      makes a new archive with one member per FILE, in order\n";

// A usage error prints the one-line synopsis alone.
int Usage() { return tool::UsageError("kavro-arc", "", SYNOPSIS); }

// Replaces data with the whole file, read in chunks. An empty file succeeds with empty data; a
// read error is told from the end of the file by ferror, and data then holds what came before it.
bool ReadFile(const char* path, std::vector<uint8_t>& data) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    data.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool WriteFile(const char* path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    // An empty member may have a null data pointer, so fwrite is skipped for size 0.
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the condition so that it runs even after a failed write; it also
    // flushes the buffer, so a full disk may show up only here.
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

// OpenArchive gives no reason for a failure, so a plain fopen afterwards separates a file that
// cannot be opened, reported through errno, from one that opens but is refused as an archive.
// error is set on failure only.
ArchiveHandle Open(const char* path, std::string& error) {
    ArchiveHandle archive = OpenArchive(path);
    if (archive == INVALID_ARCHIVE) {
        FILE* probe = std::fopen(path, "rb");
        if (probe == nullptr) {
            error = std::string(path) + ": " + std::strerror(errno);
        } else {
            std::fclose(probe);
            error = std::string(path) + ": not a course archive";
        }
    }
    return archive;
}

// Every member is read as extract reads it, so a member that extract calls
// malformed fails the listing too; the members before the first fault are
// listed. The members are walked one at a time: nothing is kept for them, so
// a file of any size is listed in the same little memory.
int List(const char* path) {
    std::string error;
    ArchiveHandle archive = Open(path, error);
    if (archive == INVALID_ARCHIVE) return Fail(error);
    struct stat info;
    if (fstat(archive, &info) != 0) {
        CloseArchive(archive);
        return Fail(std::string(path) + ": " + std::strerror(errno));
    }
    // The members must fill the file exactly: the last one may be cut short,
    // or a few bytes too few for a member header may follow it.
    const uint64_t fileSize = uint64_t(info.st_size);
    uint64_t end = ARCHIVE_HEADER_SIZE;
    uint64_t count = 0;
    std::string problem;
    ArchiveEntry entry;
    while (problem.empty() && PeekArchiveMember(archive, entry)) {
        const std::string member = std::string(path) + ": member " + std::to_string(count + 1);
        end += MEMBER_HEADER_SIZE + uint64_t(entry.size);
        if (end > fileSize) {
            problem = member + " is cut short (" + std::to_string(fileSize - (end - entry.size)) + " of " +
                      std::to_string(entry.size) + " stream bytes)";
        } else if (!ReadArchiveMember(archive, READ_NEXT_MEMBER)) {
            problem = member + " is malformed";
        } else {
            std::printf("%llu %u %u\n", static_cast<unsigned long long>(++count), entry.size, entry.length);
        }
    }
    CloseArchive(archive);
    if (problem.empty() && end < fileSize) {
        problem = std::string(path) + ": " + std::to_string(fileSize - end) + " stray bytes after member " +
                  std::to_string(count);
    }
    bool written = tool::FinishStdout("kavro-arc");
    if (!problem.empty()) return Fail(problem);
    return written ? 0 : 1;
}

// The number of member headers from the start, counting no further than
// limit; the position is left anywhere.
uint64_t CountMembers(ArchiveHandle archive, uint64_t limit) {
    uint64_t count = 0;
    ArchiveEntry entry;
    if (lseek(archive, ARCHIVE_HEADER_SIZE, SEEK_SET) < 0) return 0;
    while (count < limit && PeekArchiveMember(archive, entry)) {
        ++count;
        if (lseek(archive, off_t(MEMBER_HEADER_SIZE) + off_t(entry.size), SEEK_CUR) < 0) break;
    }
    return count;
}

int Extract(const char* path, const char* indexText, const char* outPath) {
    char* end = nullptr;
    errno = 0;
    unsigned long index = std::strtoul(indexText, &end, 10);
    if (indexText[0] < '0' || indexText[0] > '9' || *end != '\0' || errno != 0 || index < 1 || index >= READ_NEXT_MEMBER) {
        return Fail(std::string("bad member index: ") + indexText);
    }
    std::string error;
    ArchiveHandle archive = Open(path, error);
    if (archive == INVALID_ARCHIVE) return Fail(error);
    const uint64_t count = CountMembers(archive, index);
    if (index > count) {
        CloseArchive(archive);
        return Fail(std::string(path) + ": no member " + indexText + " (the archive has " + std::to_string(count) + ")");
    }
    std::optional<ByteBlock> data = ReadArchiveMember(archive, uint32_t(index));
    CloseArchive(archive);
    if (!data) return Fail(std::string(path) + ": member " + indexText + " is malformed");
    if (!WriteFile(outPath, data->data(), data->size())) return Fail(std::string(outPath) + ": " + std::strerror(errno));
    return 0;
}

// Builds the archive under a .part name beside the target and renames it at the end, so an archive
// already at path stays whole until the new one is complete. With no files it makes an archive
// without members.
int Pack(const char* path, int fileCount, char** files) {
    std::string temp = std::string(path) + ".part";
    ArchiveHandle archive = CreateArchive(temp.c_str());
    if (archive == INVALID_ARCHIVE) return Fail(temp + ": " + std::strerror(errno));
    for (int i = 0; i < fileCount; ++i) {
        std::vector<uint8_t> data;
        std::string error;
        if (!ReadFile(files[i], data)) {
            error = std::string(files[i]) + ": " + std::strerror(errno);
        } else if (data.size() > 0xFFFFFFF0u) {
            // Tested before the size is narrowed to uint32_t below, where a larger value would
            // lose its upper bits.
            error = std::string(files[i]) + ": too large for an archive member";
        } else if (WriteArchiveMember(archive, data.data(), uint32_t(data.size())) == 0) {
            error = temp + ": cannot write the member of " + files[i];
        }
        if (!error.empty()) {
            CloseArchive(archive);
            unlink(temp.c_str());
            return Fail(error);
        }
    }
    // The archive must be closed before the rename, and a failed close skips the rename; either
    // failure removes the .part file.
    if (CloseArchive(archive) != 0 || std::rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return Fail(std::string(path) + ": " + std::strerror(errno));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A negative result means no --help or --version was handled; otherwise it is the exit status.
    int info = tool::InfoOption(argc, argv, "kavro-arc", HELP);
    if (info >= 0) return info;
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "extract" && argc == 5) return Extract(argv[2], argv[3], argv[4]);
    // The files start at argv[3]: pack A x y has argc 5 and so passes two.
    if (command == "pack" && argc >= 3) return Pack(argv[2], argc - 3, argv + 3);
    return Usage();
}
