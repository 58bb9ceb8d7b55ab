/*
 * Runs the built kavro-arc program through the shell and judges it by its exit status, its two
 * output streams and the files it leaves. Good archives come from the tool's own pack command or
 * from WriteArchive; bad ones are good archives whose bytes are then changed at known offsets.
 * Each test works in its own ScratchDir and is skipped when the program has not been built. Both
 * output streams go to fixed file names in that folder, so a run's output has to be read before
 * the next run starts.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <random>

#include "CourseTestUtil.h"

using namespace coursetest;

namespace {

const std::string tool = std::string(KAVRO_BINARY_DIR) + "/kavro-arc";

// status is the exit code, or -1 when the shell did not exit normally.
struct ToolRun {
    int status;
    std::string out, err;
};

// The arguments reach the shell unquoted, so paths must hold no spaces or shell characters.
// std::system returns a wait status, which has to be unpacked before it can be compared with an
// exit code.
ToolRun Arc(const ScratchDir& dir, const std::string& args) {
    std::string cmd = tool + " " + args + " >" + (dir / "out.txt") + " 2>" + (dir / "err.txt");
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(dir / "out.txt"), ReadText(dir / "err.txt")};
}

}  // namespace

TEST(KavroArc, PackThenExtractGivesEveryFileBack) {
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "kavro-arc is not built";
    ScratchDir dir;
    std::mt19937 rng(3);
    std::vector<uint8_t> random(100000);
    for (auto& b : random) b = uint8_t(rng());
    // An empty member, and random data whose stream length needs more than 16 bits, stand beside
    // the plain cases.
    std::vector<std::vector<uint8_t>> files = {Bytes("abc"), {}, random, MapMember({}), std::vector<uint8_t>(5000, 7)};
    std::string names;
    for (size_t i = 0; i < files.size(); ++i) {
        WriteBytes(dir / ("in" + std::to_string(i)), files[i]);
        names += " " + (dir / ("in" + std::to_string(i)));
    }
    ToolRun pack = Arc(dir, "pack " + (dir / "a.kvr") + names);
    ASSERT_EQ(pack.status, 0) << pack.err;

    ToolRun list = Arc(dir, "list " + (dir / "a.kvr"));
    ASSERT_EQ(list.status, 0);
    // Each line is member number, stream bytes, decoded bytes: "abc" packs into 5 bytes, and the
    // empty file still takes 2 for its one-leaf tree.
    EXPECT_EQ(list.out.substr(0, 12), "1 5 3\n2 2 0\n");
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), long(files.size()));

    for (size_t i = 0; i < files.size(); ++i) {
        // Members are numbered from 1, hence i + 1.
        ToolRun x = Arc(dir, "extract " + (dir / "a.kvr") + " " + std::to_string(i + 1) + " " + (dir / "x"));
        ASSERT_EQ(x.status, 0) << x.err;
        EXPECT_EQ(Bytes(ReadText(dir / "x")), files[i]) << i;
    }
}

TEST(KavroArc, BadInputGivesOneLineAndStatusOne) {
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "kavro-arc is not built";
    ScratchDir dir;
    WriteArchive(dir / "a.kvr", {Bytes("hello"), Bytes("world")});
    WriteText(dir / "notarc", "this is not an archive");
    std::vector<uint8_t> broken = Bytes(ReadText(dir / "a.kvr"));
    // Offset 16 skips the 8-byte archive header and member 1's 8-byte header, so its lengths stay
    // valid and only the tree is bad.
    for (size_t i = 16; i < broken.size(); ++i) broken[i] = 0xFF;  // trees of inner nodes only
    WriteBytes(dir / "broken.kvr", broken);
    std::vector<uint8_t> cut = Bytes(ReadText(dir / "a.kvr"));
    // Member 2 now claims a stream that runs past the end of the file.
    cut.resize(cut.size() - 2);
    WriteBytes(dir / "cut.kvr", cut);

    const std::string a = dir / "a.kvr", x = dir / "x";
    // The member numbers cover one past the last, zero, trailing text, a negative and a value too
    // large for 64 bits.
    const std::string cases[] = {
        "list " + (dir / "missing.kvr"),
        "list " + (dir / "notarc"),
        "extract " + a + " 3 " + x,
        "extract " + a + " 0 " + x,
        "extract " + a + " 1x " + x,
        "extract " + a + " -1 " + x,
        "extract " + a + " 99999999999999999999 " + x,
        "extract " + (dir / "broken.kvr") + " 1 " + x,
        "extract " + (dir / "cut.kvr") + " 2 " + x,
        "extract " + a + " 1 " + (dir / "no/such/folder"),
        "pack " + (dir / "b.kvr") + " " + (dir / "missing"),
        "frobnicate",
    };
    for (const std::string& c : cases) {
        ToolRun r = Arc(dir, c);
        EXPECT_EQ(r.status, 1) << c;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "b.kvr"));  // a failed pack leaves nothing
    EXPECT_FALSE(std::filesystem::exists(dir / "b.kvr.part"));
}

// list and extract give a member the same verdict: a decoded length the
// reader refuses, or a stream that is no code tree, fails both with one line
// naming the member, and list still shows the members before it.
TEST(KavroArc, ListAndExtractRefuseTheSameMembers) {
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "kavro-arc is not built";
    ScratchDir dir;
    WriteArchive(dir / "a.kvr", {Bytes("hello"), Bytes("world")});
    const std::vector<uint8_t> good = Bytes(ReadText(dir / "a.kvr"));
    // "hello" takes 49 bits (39 for the tree, 10 for the codes), so 7 bytes, which puts member 2
    // at 23. Two length bytes are enough for so short a stream.
    const size_t second = 8 + 8 + (good[8] | good[9] << 8);  // member 2's header
    auto withLength = [&](uint32_t n) {
        std::vector<uint8_t> b = good;
        // The decoded length is the second little-endian word of the header; the stream length
        // before it stays valid, so only the decoded length can cause the refusal.
        for (int i = 0; i < 4; ++i) b[second + 4 + i] = uint8_t(n >> (8 * i));
        return b;
    };
    std::vector<uint8_t> noTree = good;
    for (size_t i = second + 8; i < noTree.size(); ++i) noTree[i] = 0xFF;  // inner nodes only
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"N 2147483647", withLength(2147483647u)},
        {"N 2147483648", withLength(2147483648u)},
        {"N one above the largest member", withLength(MAX_MEMBER_LENGTH + 1)},
        {"no code tree", noTree},
    };
    for (const auto& c : cases) {
        WriteBytes(dir / "bad.kvr", c.bytes);
        ToolRun list = Arc(dir, "list " + (dir / "bad.kvr"));
        EXPECT_EQ(list.status, 1) << c.name;
        // second - 16 is member 1's stream length again, giving "1 7 5".
        EXPECT_EQ(list.out, "1 " + std::to_string(second - 16) + " 5\n") << c.name;
        EXPECT_EQ(std::count(list.err.begin(), list.err.end(), '\n'), 1) << c.name << ": " << list.err;
        EXPECT_NE(list.err.find("member 2 is malformed"), std::string::npos) << c.name << ": " << list.err;
        ToolRun extract = Arc(dir, "extract " + (dir / "bad.kvr") + " 2 " + (dir / "x"));
        EXPECT_EQ(extract.status, 1) << c.name;
        EXPECT_NE(extract.err.find("member 2 is malformed"), std::string::npos) << c.name << ": " << extract.err;
    }
}

// The tool's memory does not grow with the file: an archive of 17 GiB (sparse
// here; more member headers than an int counts) is judged by its first
// member, within a limit of 1 GiB of address space. Under AddressSanitizer,
// which needs far more address space of its own, the limit is left off.
TEST(KavroArc, AHugeArchiveIsJudgedWithoutMemoryOfItsSize) {
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "kavro-arc is not built";
    ScratchDir dir;
    const std::string huge = dir / "huge.kvr";
    WriteArchive(huge, {});
    // At 8 bytes a header, 17 GiB has room for 2281701376 of them, above the int maximum of
    // 2147483647.
    std::filesystem::resize_file(huge, 17ull << 30);  // zeros: member 1 has no stream
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit;
#else
    // ulimit counts in KiB and applies only to the shell started for this command, not to the test
    // process.
    const std::string limit = "ulimit -v 1048576; ";
#endif
    for (const std::string& command : {"list " + huge, "extract " + huge + " 1 " + (dir / "x")}) {
        const std::string cmd = "(" + limit + tool + " " + command + ") >" + (dir / "out.txt") + " 2>" + (dir / "err.txt");
        const int raw = std::system(cmd.c_str());
        const std::string err = ReadText(dir / "err.txt");
        EXPECT_TRUE(WIFEXITED(raw)) << command;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << command << ": " << err;
        // The exact text tells a refusal of the member from a failed allocation, which could also
        // end in a nonzero status.
        EXPECT_EQ(err, "kavro-arc: " + huge + ": member 1 is malformed\n") << command;
        EXPECT_EQ(ReadText(dir / "out.txt"), "") << command;
    }
}
