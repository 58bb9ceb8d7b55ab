/*
 * Writes small archives into a scratch folder and reads them back through the archive handle, by
 * index and by "next member". The handle keeps a read position that indexed reads and listings
 * move, so the order of the calls in the first test matters. The other tests change or cut the
 * bytes of a good file and write it again, to pin down what opening refuses and what is refused
 * only when a member is read. Failures show as INVALID_ARCHIVE, an empty result or a count of 0.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "course/Archive.h"
#include "CourseTestUtil.h"

using namespace coursetest;

namespace {

// Member i is "member " and i + 1 copies of its own letter, 8 to 23 bytes long. No two share a
// length or content, so a read of the wrong member can't pass.
std::vector<std::vector<uint8_t>> SixteenMembers() {
    std::vector<std::vector<uint8_t>> members;
    for (int i = 0; i < 16; ++i) members.push_back(Bytes("member " + std::string(size_t(i + 1), char('A' + i))));
    return members;
}

}  // namespace

TEST(Archive, WritesAndReadsMembersByIndexAndInOrder) {
    ScratchDir dir;
    std::string path = dir / "a.kvr";
    auto members = SixteenMembers();
    WriteArchive(path, members);

    std::vector<uint8_t> file = Bytes(ReadText(path));
    ASSERT_GE(file.size(), 8u);
    // The file header is 8 bytes: the four magic bytes, then a second word that is 1 here.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8), (std::vector<uint8_t>{1, 0, 0x28, 0x91, 1, 0, 0, 0}));

    ArchiveHandle a = OpenArchive(path.c_str());
    ASSERT_NE(a, INVALID_ARCHIVE);
    // Walking from the start with "next member" reads them in file order.
    for (const auto& m : members) {
        auto got = ReadArchiveMember(a, READ_NEXT_MEMBER);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, m);
    }
    EXPECT_FALSE(ReadArchiveMember(a, READ_NEXT_MEMBER));
    // 0 and 1 both give the first member; 17 of 16 fails.
    EXPECT_EQ(*ReadArchiveMember(a, 0), members[0]);
    EXPECT_EQ(*ReadArchiveMember(a, 1), members[0]);
    EXPECT_EQ(*ReadArchiveMember(a, 16), members[15]);
    EXPECT_FALSE(ReadArchiveMember(a, 17));
    // After an indexed read the position is at the next member.
    EXPECT_EQ(*ReadArchiveMember(a, 5), members[4]);
    EXPECT_EQ(*ReadArchiveMember(a, READ_NEXT_MEMBER), members[5]);

    ArchiveEntry table[20];
    EXPECT_EQ(ListArchiveMembers(a, table, 20), 16);
    // A table smaller than the archive is filled to its end, and the count returned is that of the
    // entries written.
    EXPECT_EQ(ListArchiveMembers(a, table, 3), 3);
    for (int i = 0; i < 3; ++i) {
        auto encoded = HuffmanEncode(members[i].data(), uint32_t(members[i].size()));
        // An encoded member starts with 8 bytes, the stream's size and the decoded length. The
        // entry's size counts the stream alone, hence the + 8.
        EXPECT_EQ(table[i].size + 8, encoded->size());
        EXPECT_EQ(table[i].length, members[i].size());
        EXPECT_EQ(table[i].name[0], '\0');
    }
    // The listing puts the position back before member 1.
    EXPECT_EQ(*ReadArchiveMember(a, READ_NEXT_MEMBER), members[0]);
    EXPECT_EQ(CloseArchive(a), 0);
}

TEST(Archive, OpenChecksOnlyTheMagic) {
    ScratchDir dir;
    std::string path = dir / "a.kvr";
    WriteArchive(path, {Bytes("x")});
    std::vector<uint8_t> file = Bytes(ReadText(path));

    std::vector<uint8_t> otherWord = file;
    otherWord[4] = 7;  // the second header word is not checked
    WriteBytes(path, otherWord);
    ArchiveHandle a = OpenArchive(path.c_str());
    ASSERT_NE(a, INVALID_ARCHIVE);
    EXPECT_EQ(*ReadArchiveMember(a, 1), Bytes("x"));
    CloseArchive(a);

    for (int byte = 0; byte < 4; ++byte) {
        std::vector<uint8_t> bad = file;
        // Flips one bit in each magic byte in turn, so a check that skips one of the four would
        // show.
        bad[byte] ^= 0x10;
        WriteBytes(path, bad);
        EXPECT_EQ(OpenArchive(path.c_str()), INVALID_ARCHIVE) << byte;
    }
    WriteBytes(path, {1, 0, 0x28});
    EXPECT_EQ(OpenArchive(path.c_str()), INVALID_ARCHIVE);
    EXPECT_EQ(OpenArchive((dir / "missing.kvr").c_str()), INVALID_ARCHIVE);
}

TEST(Archive, MembersCutShortAreRefused) {
    ScratchDir dir;
    std::string path = dir / "a.kvr";
    std::vector<uint8_t> big(5000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * i >> 3);
    WriteArchive(path, {Bytes("first"), big});
    std::vector<uint8_t> file = Bytes(ReadText(path));
    // Cut inside the second member's header, and inside its stream.
    size_t secondHeader = 8 + 8 + (file[8] | file[9] << 8);
    // The cuts fall in the size field, in the length field, after one byte of the stream, and one
    // byte before its end. The archive must still open and give member 1 each time, since the
    // damage lies behind it.
    for (size_t cut : {secondHeader + 2, secondHeader + 6, secondHeader + 9, file.size() - 1}) {
        WriteBytes(path, std::vector<uint8_t>(file.begin(), file.begin() + long(cut)));
        ArchiveHandle a = OpenArchive(path.c_str());
        ASSERT_NE(a, INVALID_ARCHIVE);
        EXPECT_EQ(*ReadArchiveMember(a, 1), Bytes("first")) << cut;
        EXPECT_FALSE(ReadArchiveMember(a, 2)) << cut;
        CloseArchive(a);
    }
    // A header that claims a stream of 4 GiB is refused without reading it.
    std::vector<uint8_t> huge = {1, 0, 0x28, 0x91, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0x30};
    WriteBytes(path, huge);
    ArchiveHandle a = OpenArchive(path.c_str());
    EXPECT_FALSE(ReadArchiveMember(a, 1));
    CloseArchive(a);
}

// A bad handle is answered with a plain failure value by both writer and reader, so callers can
// pass on the result of a failed open or create.
TEST(Archive, WriterFailsOnABadHandle) {
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(WriteArchiveMember(INVALID_ARCHIVE, data, 3), 0u);
    EXPECT_EQ(CreateArchive("/nonexistent-folder/x.kvr"), INVALID_ARCHIVE);
    EXPECT_FALSE(ReadArchiveMember(INVALID_ARCHIVE, 1));
}
