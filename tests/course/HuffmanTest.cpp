#include <gtest/gtest.h>

#include <random>

#include "course/Archive.h"
#include "CourseTestUtil.h"

using coursetest::Bytes;

namespace {

// Builds a member by hand: bits MSB first, then the header words.
struct BitBuilder {
    std::vector<uint8_t> bytes;
    int used = 8;
    void Bit(int b) {
        if (used == 8) {
            bytes.push_back(0);
            used = 0;
        }
        if (b) bytes.back() |= uint8_t(0x80 >> used);
        ++used;
    }
    void Bits(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) Bit((v >> i) & 1);
    }
    void Leaf(int symbol) { Bits(uint32_t(symbol), 9); }
    std::vector<uint8_t> Member(uint32_t length, size_t streamBytes) const {
        std::vector<uint8_t> m(8);
        uint32_t s = uint32_t(streamBytes);
        for (int i = 0; i < 4; ++i) {
            m[i] = uint8_t(s >> (8 * i));
            m[4 + i] = uint8_t(length >> (8 * i));
        }
        m.insert(m.end(), bytes.begin(), bytes.begin() + std::min(streamBytes, bytes.size()));
        return m;
    }
    std::vector<uint8_t> Member(uint32_t length) const { return Member(length, bytes.size()); }
};

// A right comb: inner node i has leaf i on the left; the last right child is
// the leaf `inner`. Symbol i has the code of i ones and a zero.
BitBuilder Comb(int inner) {
    BitBuilder b;
    for (int i = 0; i < inner; ++i) {
        b.Bit(1);
        b.Leaf(i & 0xFF);
    }
    b.Leaf(inner & 0xFF);
    return b;
}

std::optional<ByteBlock> Decode(const std::vector<uint8_t>& m) { return HuffmanDecode(m.data(), m.size()); }
std::optional<ByteBlock> DecodeBitwise(const std::vector<uint8_t>& m) { return HuffmanDecodeBitwise(m.data(), m.size()); }

std::vector<uint8_t> Encode(const std::vector<uint8_t>& in) {
    std::optional<ByteBlock> m = HuffmanEncode(in.data(), uint32_t(in.size()));
    EXPECT_TRUE(m.has_value());
    return m ? *m : std::vector<uint8_t>{};
}

}  // namespace

TEST(Huffman, EncoderGivesTheBytesOfTheWrittenAlgorithm) {
    struct Case {
        std::string input;
        std::vector<uint8_t> member;
    } cases[] = {
        {"abc", {5, 0, 0, 0, 3, 0, 0, 0, 0x98, 0xA6, 0x13, 0x1C, 0xC0}},
        {"aaaa", {2, 0, 0, 0, 4, 0, 0, 0, 0x30, 0x80}},
        {"", {2, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
        // b and c tie after the first removal: the sifted c stays on top and
        // becomes the right child of a, as in "abc".
        {"abbcc", {5, 0, 0, 0, 5, 0, 0, 0, 0x98, 0xA6, 0x13, 0x1C, 0x78}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(Bytes(c.input)), c.member) << c.input;
        std::optional<ByteBlock> back = Decode(c.member);
        ASSERT_TRUE(back) << c.input;
        EXPECT_EQ(*back, Bytes(c.input));
    }
}

TEST(Huffman, RoundTripsAndBothDecodersAgree) {
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> inputs;
    std::vector<uint8_t> v(70000);
    for (auto& b : v) b = uint8_t(rng());
    inputs.push_back(v);
    for (auto& b : v) b = uint8_t(std::min<uint32_t>(rng() % 64, rng() % 64));  // skewed
    inputs.push_back(v);
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    inputs.push_back(all);
    inputs.push_back(std::vector<uint8_t>(MAX_MEMBER_LENGTH, 'x'));  // the longest member
    inputs.push_back({0});
    inputs.push_back({0xFF, 0});
    // Fibonacci counts give codes far longer than the decoder's table.
    std::vector<uint8_t> fib;
    uint32_t a = 1, b = 1;
    for (int s = 0; s < 26; ++s) {
        fib.insert(fib.end(), a, uint8_t(s * 7));
        uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(fib.begin(), fib.end(), rng);
    inputs.push_back(fib);

    for (const auto& in : inputs) {
        std::vector<uint8_t> m = Encode(in);
        ASSERT_GE(m.size(), 10u);
        EXPECT_LE(m.size(), in.size() + 520 + 8);
        std::optional<ByteBlock> fast = Decode(m), slow = DecodeBitwise(m);
        ASSERT_TRUE(fast && slow);
        EXPECT_TRUE(*fast == in) << "input of " << in.size() << " bytes";
        EXPECT_TRUE(*slow == in);
    }
}

TEST(Huffman, BitsBeyondTheStreamReadAsOne) {
    // "abc" with N raised to 10: after a b c the fill zeros give six b
    // (code 0), then the bits past the end give c (code 11).
    std::vector<uint8_t> m = Encode(Bytes("abc"));
    m[4] = 10;
    EXPECT_EQ(*Decode(m), Bytes("abcbbbbbbc"));
    EXPECT_EQ(*DecodeBitwise(m), Bytes("abcbbbbbbc"));

    // Deep codes that run past the end, and every cut of a deep stream:
    // the table decoder returns what the bit-by-bit walk returns.
    BitBuilder comb = Comb(255);
    for (int s : {254, 255, 3, 0, 255, 17, 200}) {
        for (int i = 0; i < s; ++i) comb.Bit(1);
        if (s < 255) comb.Bit(0);
    }
    for (size_t cut = 0; cut <= comb.bytes.size(); ++cut) {
        std::vector<uint8_t> member = comb.Member(12, cut);
        std::optional<ByteBlock> fast = Decode(member), slow = DecodeBitwise(member);
        ASSERT_EQ(fast.has_value(), slow.has_value()) << cut;
        if (fast) {
            EXPECT_EQ(*fast, *slow) << cut;
        }
    }
    std::optional<ByteBlock> full = Decode(comb.Member(7));
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (std::vector<uint8_t>{254, 255, 3, 0, 255, 17, 200}));
}

TEST(Huffman, MalformedMembersAreRefused) {
    BitBuilder leafCut;  // a leaf bit and only 7 bits of its symbol
    leafCut.Bits(0x41, 8);
    BitBuilder ones;  // nothing but inner nodes
    for (int i = 0; i < 100; ++i) ones.Bits(0xFF, 8);
    BitBuilder treeCut = Comb(40);
    std::vector<uint8_t> abc = Encode(Bytes("abc"));
    std::vector<uint8_t> abcLongS = abc;
    abcLongS[0] = 6;  // S says one byte more than the member holds

    struct Case {
        const char* what;
        std::vector<uint8_t> member;
    } cases[] = {
        {"shorter than the header", {5, 0, 0, 0, 3, 0, 0}},
        {"stream past the member", abcLongS},
        {"no stream at all", BitBuilder().Member(1, 0)},
        {"leaf cut short", leafCut.Member(1)},
        {"inner nodes to the end", ones.Member(1)},
        {"tree cut short", treeCut.Member(1, treeCut.bytes.size() - 1)},
        {"256 inner nodes", Comb(256).Member(0)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Decode(c.member)) << c.what;
        EXPECT_FALSE(DecodeBitwise(c.member)) << c.what;
    }
    EXPECT_FALSE(HuffmanDecode(nullptr, 0));
    // The largest tree the tables hold is accepted.
    EXPECT_TRUE(Decode(Comb(255).Member(0)));
}

TEST(Huffman, ADecodedLengthNoMemberCanHaveIsRefused) {
    // The longest member: the map header and a 511 x 511 word map.
    ASSERT_EQ(MAX_MEMBER_LENGTH, 234u + 511 * 511 * 2);
    BitBuilder leaf;  // one leaf: every byte has the empty code
    leaf.Leaf('q');
    BitBuilder comb = Comb(3);  // codes of up to 3 bits, the data bits read as 1 past the end
    for (const BitBuilder* tree : {&leaf, &comb}) {
        std::optional<ByteBlock> longest = Decode(tree->Member(MAX_MEMBER_LENGTH));
        ASSERT_TRUE(longest);
        EXPECT_EQ(longest->size(), MAX_MEMBER_LENGTH);
        EXPECT_TRUE(DecodeBitwise(tree->Member(MAX_MEMBER_LENGTH)));
        // One more, and lengths that would allocate gigabytes or loop for
        // billions of codes, are refused before anything is allocated.
        for (uint32_t n : {MAX_MEMBER_LENGTH + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            ASSERT_FALSE(Decode(tree->Member(n))) << n;
            ASSERT_FALSE(DecodeBitwise(tree->Member(n))) << n;
        }
    }
    // The encoder makes no member that the decoder would refuse.
    std::vector<uint8_t> tooLong(MAX_MEMBER_LENGTH + 1, 'x');
    EXPECT_FALSE(HuffmanEncode(tooLong.data(), uint32_t(tooLong.size())));
    EXPECT_TRUE(HuffmanEncode(tooLong.data(), MAX_MEMBER_LENGTH));
}
