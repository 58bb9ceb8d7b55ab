// The course archive: a container of independently Huffman-coded members.
//
// Archive file (little-endian): magic 0x91280001, the word 1, then members
// one after another. Member: S (stream bytes), N (decoded bytes), then the
// S-byte bit stream: the code tree in pre-order, then the N codes, MSB first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

constexpr uint32_t ARCHIVE_MAGIC = 0x91280001;
constexpr uint32_t ARCHIVE_HEADER_SIZE = 8;
constexpr uint32_t MEMBER_HEADER_SIZE = 8;
constexpr uint32_t READ_NEXT_MEMBER = 0xFFFFFFFF;  // index: the member at the file position
// The longest decoded member there can be: a map member's 234-byte header and
// the largest word map, 511 x 511 two-byte tiles. The coder refuses longer
// data, so a damaged length never makes the reader allocate or loop for it.
constexpr uint32_t MAX_MEMBER_LENGTH = 234 + 511 * 511 * 2;

using ByteBlock = std::vector<uint8_t>;

// An open archive file (a file descriptor); INVALID_ARCHIVE on failure.
using ArchiveHandle = int;
constexpr ArchiveHandle INVALID_ARCHIVE = -1;

// One entry of ListArchiveMembers (40 bytes, as the table the file tool keeps).
struct ArchiveEntry {
    char name[32] = {};    // always empty
    uint32_t size = 0;     // S
    uint32_t length = 0;   // N
};

// Opens an archive for reading and checks its magic; the position is then
// just before member 1.
ArchiveHandle OpenArchive(const char* path);
// Reads and decodes member index (1-based; 0 also means the first member;
// READ_NEXT_MEMBER reads the member at the current position). Afterwards the
// position is at the next member. Empty on failure: no member left, a member
// cut short, or a malformed stream.
std::optional<ByteBlock> ReadArchiveMember(ArchiveHandle archive, uint32_t index);
// Fills up to max entries with the S and N of the members from the start;
// returns the number filled and sets the position back to member 1.
int ListArchiveMembers(ArchiveHandle archive, ArchiveEntry* table, int max);
// The S and N of the member at the current position, which stays where it
// is (so ReadArchiveMember with READ_NEXT_MEMBER reads that member next).
// False when fewer than the 8 header bytes are left.
bool PeekArchiveMember(ArchiveHandle archive, ArchiveEntry& entry);

// Creates (or truncates) an archive and writes its 8-byte header.
ArchiveHandle CreateArchive(const char* path);
// Compresses length bytes and appends them as a member; returns the bytes
// written (S + 8), or 0 on failure (also for more than MAX_MEMBER_LENGTH).
uint32_t WriteArchiveMember(ArchiveHandle archive, const uint8_t* data, uint32_t length);

// Closes a handle of OpenArchive or CreateArchive; returns 0, or -1 when the
// file could not be finished (a write error shows here).
int CloseArchive(ArchiveHandle archive);

// Encodes length bytes into a complete member: the header words S and N,
// then the stream. The bytes are exactly those of the written algorithm, so
// every build produces the same archive. Empty when length is above
// MAX_MEMBER_LENGTH or memory runs out.
std::optional<ByteBlock> HuffmanEncode(const uint8_t* input, uint32_t length);
// Decodes a member held in memory (size bytes from member, header first).
// Empty when the header or the stream does not fit in size bytes, N is above
// MAX_MEMBER_LENGTH, or the tree is malformed (cut short, or more than 255
// inner nodes). Data bits
// beyond the end of the stream read as 1. Table-driven.
std::optional<ByteBlock> HuffmanDecode(const uint8_t* member, size_t size);
// The same result by walking the tree one bit at a time (the reference the
// table-driven decoder is checked against).
std::optional<ByteBlock> HuffmanDecodeBitwise(const uint8_t* member, size_t size);
