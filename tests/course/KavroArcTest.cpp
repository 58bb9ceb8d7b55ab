/*
 * Runs the built kavro-arc tool through the shell and judges it by exit status, printed text and
 * the files it leaves. One test sends files through pack, list and extract and expects the same
 * bytes back; the other gives it bad arguments and damaged archives. Both work in a ScratchDir and
 * are skipped when the tool is not there.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <random>

#include "CourseTestUtil.h"

using namespace coursetest;

namespace {

const std::string tool = std::string(KAVRO_BINARY_DIR) + "/kavro-arc";

struct ToolRun {
    int status;
    std::string out, err;
};

// The shell splits the command at blanks, so the paths in args must hold no spaces. Each run
// overwrites out.txt and err.txt, which are read into the result before the next run. Status is -1
// when the shell did not exit normally.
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
    // A line holds the member number, its stream bytes and its decoded length: "abc" takes 5 bytes
    // for 3, and the empty file still takes 2 for the 9 bits of its single leaf.
    EXPECT_EQ(list.out.substr(0, 12), "1 5 3\n2 2 0\n");
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), long(files.size()));

    // Members count from 1. The output file x is reused, so the empty second file also shows that
    // extract drops older content.
    for (size_t i = 0; i < files.size(); ++i) {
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
    for (size_t i = 16; i < broken.size(); ++i) broken[i] = 0xFF;  // trees of inner nodes only
    WriteBytes(dir / "broken.kvr", broken);
    std::vector<uint8_t> cut = Bytes(ReadText(dir / "a.kvr"));
    cut.resize(cut.size() - 2);
    WriteBytes(dir / "cut.kvr", cut);

    const std::string a = dir / "a.kvr", x = dir / "x";
    // The archive has two members, so 0 and 3 lie just outside the valid numbers; the 20-digit
    // number is more than 64 bits can hold.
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
