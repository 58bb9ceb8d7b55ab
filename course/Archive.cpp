// Archive files: reading members for the course loader, and writing them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "course/Archive.h"

namespace {

// Joins single bytes, so neither the host's byte order nor the alignment of p matters.
uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads up to size bytes; returns the number read (less only at the end).
size_t ReadFully(int fd, void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, static_cast<uint8_t*>(data) + done, size - done);
        // A signal can interrupt the call before a byte has moved; that is retried, not taken as
        // the end.
        if (n < 0 && errno == EINTR) continue;
        // A read error also ends the loop, so callers see it as a short count and must compare the
        // result with size.
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

bool WriteFully(int fd, const void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, static_cast<const uint8_t*>(data) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool ReadWord(int fd, uint32_t& value) {
    uint8_t bytes[4];
    if (ReadFully(fd, bytes, 4) != 4) return false;
    value = Load32(bytes);
    return true;
}

}  // namespace

ArchiveHandle OpenArchive(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return INVALID_ARCHIVE;
    uint8_t header[ARCHIVE_HEADER_SIZE];
    if (ReadFully(fd, header, sizeof header) != sizeof header || Load32(header) != ARCHIVE_MAGIC) {
        close(fd);
        return INVALID_ARCHIVE;
    }
    return fd;
}

std::optional<ByteBlock> ReadArchiveMember(ArchiveHandle archive, uint32_t index) {
    if (archive < 0) return std::nullopt;
    if (index != READ_NEXT_MEMBER) {
        if (lseek(archive, ARCHIVE_HEADER_SIZE, SEEK_SET) < 0) return std::nullopt;
        // Counting from 1 makes indexes 0 and 1 skip nothing, while index 3 skips two members.
        for (uint32_t i = 1; i < index; ++i) {
            uint32_t skip;
            if (!ReadWord(archive, skip)) return std::nullopt;
            // Only S has been read so far, so the extra 4 steps over the N word: with S = 100 the
            // seek is 104 bytes.
            if (lseek(archive, off_t(skip) + 4, SEEK_CUR) < 0) return std::nullopt;
        }
    }
    uint32_t streamSize, length;
    if (!ReadWord(archive, streamSize) || !ReadWord(archive, length)) return std::nullopt;

    // A member cut short by the end of the file is refused before anything
    // is allocated for it.
    struct stat info;
    // lseek may move past the end of the file without failing, so pos can exceed st_size. That
    // case is tested before the subtraction, which would otherwise turn negative and pass as a
    // huge unsigned number.
    off_t pos = lseek(archive, 0, SEEK_CUR);
    if (fstat(archive, &info) != 0 || pos < 0 || info.st_size < pos ||
        uint64_t(info.st_size - pos) < streamSize) {
        return std::nullopt;
    }
    ByteBlock member;
    try {
        member.resize(size_t(streamSize) + MEMBER_HEADER_SIZE);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // HuffmanDecode expects the header in front of the stream, so the two words already read are
    // put back in little-endian order.
    for (int i = 0; i < 4; ++i) {
        member[i] = uint8_t(streamSize >> (8 * i));
        member[4 + i] = uint8_t(length >> (8 * i));
    }
    if (ReadFully(archive, member.data() + MEMBER_HEADER_SIZE, streamSize) != streamSize) return std::nullopt;
    // The whole stream has been read by now, so the position is at the next member even when
    // decoding fails.
    return HuffmanDecode(member.data(), member.size());
}

int ListArchiveMembers(ArchiveHandle archive, ArchiveEntry* table, int max) {
    if (archive < 0) return 0;
    int filled = 0;
    if (lseek(archive, ARCHIVE_HEADER_SIZE, SEEK_SET) >= 0) {
        while (filled < max) {
            uint32_t streamSize, length;
            if (!ReadWord(archive, streamSize) || !ReadWord(archive, length)) break;
            table[filled] = ArchiveEntry{};
            table[filled].size = streamSize;
            table[filled].length = length;
            ++filled;
            // A seek past the end succeeds, so a last member cut short is still listed; the next
            // ReadWord then ends the loop.
            if (lseek(archive, off_t(streamSize), SEEK_CUR) < 0) break;
        }
    }
    lseek(archive, ARCHIVE_HEADER_SIZE, SEEK_SET);
    return filled;
}

bool PeekArchiveMember(ArchiveHandle archive, ArchiveEntry& entry) {
    if (archive < 0) return false;
    off_t pos = lseek(archive, 0, SEEK_CUR);
    if (pos < 0) return false;
    uint8_t header[MEMBER_HEADER_SIZE];
    size_t got = ReadFully(archive, header, sizeof header);
    // The seek back runs before got is tested, so a short read also leaves the position unchanged.
    // entry is written only on success.
    if (lseek(archive, pos, SEEK_SET) < 0 || got != sizeof header) return false;
    entry = ArchiveEntry{};
    entry.size = Load32(header);
    entry.length = Load32(header + 4);
    return true;
}

ArchiveHandle CreateArchive(const char* path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return INVALID_ARCHIVE;
    // ARCHIVE_MAGIC with its lowest byte first, then the word 1.
    const uint8_t header[ARCHIVE_HEADER_SIZE] = {0x01, 0x00, 0x28, 0x91, 1, 0, 0, 0};
    if (!WriteFully(fd, header, sizeof header)) {
        close(fd);
        return INVALID_ARCHIVE;
    }
    return fd;
}

uint32_t WriteArchiveMember(ArchiveHandle archive, const uint8_t* data, uint32_t length) {
    if (archive < 0) return 0;
    std::optional<ByteBlock> member = HuffmanEncode(data, length);
    // Encoding finishes in memory before the first write, so refused data leaves the file as it
    // was.
    if (!member) return 0;
    if (!WriteFully(archive, member->data(), member->size())) return 0;
    return uint32_t(member->size());
}

int CloseArchive(ArchiveHandle archive) {
    if (archive < 0) return -1;
    return close(archive) == 0 ? 0 : -1;
}
