// Fuzzes the archive member decoder: both decoders must agree on any input,
// the archive reader must stay inside the file, and any input must encode
// into a member that decodes back to it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "course/Archive.h"

namespace {

uint32_t Load32(const uint8_t* p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoders refuse a decoded length no member can have by themselves.
    if (size >= 8) {
        auto fast = HuffmanDecode(data, size);
        auto slow = HuffmanDecodeBitwise(data, size);
        Check(fast.has_value() == slow.has_value());
        if (fast) Check(*fast == *slow && fast->size() == Load32(data + 4) && fast->size() <= MAX_MEMBER_LENGTH);
    }

    auto member = HuffmanEncode(data, uint32_t(size));
    Check(member.has_value() == (size <= MAX_MEMBER_LENGTH));
    if (!member) return 0;
    auto back = HuffmanDecode(member->data(), member->size());
    Check(back && back->size() == size && std::equal(back->begin(), back->end(), data));

    // The input as the members of an archive file, walked and listed.
    int fd = memfd_create("archive", 0);
    if (fd < 0) return 0;
    const uint8_t header[8] = {0x01, 0x00, 0x28, 0x91, 1, 0, 0, 0};
    bool written = write(fd, header, 8) == 8 && (size == 0 || write(fd, data, size) == ssize_t(size));
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    ArchiveHandle archive = written ? OpenArchive(path.c_str()) : INVALID_ARCHIVE;
    close(fd);
    if (archive == INVALID_ARCHIVE) return 0;
    ArchiveEntry table[8];
    int listed = ListArchiveMembers(archive, table, 8);
    for (int i = 0; i < 8; ++i) {
        auto m = ReadArchiveMember(archive, READ_NEXT_MEMBER);
        if (!m) break;
        Check(i < listed && m->size() == table[i].length);
    }
    ReadArchiveMember(archive, 3);
    CloseArchive(archive);
    return 0;
}
