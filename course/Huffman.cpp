// Static Huffman coder of the course archive members.
//
// The encoder follows one fixed recipe (a 1-based min-heap built by sifting
// down, equal counts resolved towards the left child, the removed minimum as
// left child), so that the same input always gives the same bytes.
// The decoder reads the tree with bounds checks and then decodes through a
// lookup table of the first TABLE_BITS bits of every code.
#include <cstring>
#include <memory>
#include <new>

#include "course/Archive.h"

namespace {

constexpr int SYMBOLS = 256;
constexpr int FIRST_INNER = 256;
constexpr int MAX_INNER = 255;               // nodes 256..510
constexpr int MAX_NODES = FIRST_INNER + MAX_INNER;

uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// ---- encoder -------------------------------------------------------------

struct EncoderState {
    uint32_t count[MAX_NODES] = {};
    uint16_t left[MAX_NODES] = {};
    uint16_t right[MAX_NODES] = {};
    uint16_t parent[MAX_NODES] = {};
    uint8_t isRight[MAX_NODES] = {};
    uint16_t heap[SYMBOLS + 1] = {};  // positions 1..heapSize
    int heapSize = 0;
    uint8_t codeLen[SYMBOLS] = {};
    uint64_t shortCode[SYMBOLS] = {};          // codes of up to 56 bits
    uint8_t longCode[SYMBOLS][MAX_INNER] = {};  // every code, one bit per byte

    void SiftDown(int p) {
        uint16_t node = heap[p];
        for (;;) {
            int child = 2 * p;
            if (child > heapSize) break;
            if (child < heapSize && count[heap[child]] > count[heap[child + 1]]) ++child;
            if (count[node] <= count[heap[child]]) break;
            heap[p] = heap[child];
            p = child;
        }
        heap[p] = node;
    }
};

// Bits MSB first into out, from out's current end; out keeps its size
// until Finish.
struct BitWriter {
    ByteBlock& out;
    size_t pos;
    uint64_t acc = 0;
    int pending = 0;  // bits in acc not yet stored, below 32

    explicit BitWriter(ByteBlock& o) : out(o), pos(o.size()) { out.resize(out.capacity()); }

    // len <= 32
    void Put(uint32_t value, int len) {
        acc = (acc << len) | value;
        pending += len;
        if (pending >= 32) {
            pending -= 32;
            if (pos + 4 > out.size()) out.resize(out.size() * 2 + 8);
            uint32_t word = uint32_t(acc >> pending);
            out[pos] = uint8_t(word >> 24);
            out[pos + 1] = uint8_t(word >> 16);
            out[pos + 2] = uint8_t(word >> 8);
            out[pos + 3] = uint8_t(word);
            pos += 4;
        }
    }
    void PutLong(uint64_t value, int len) {
        if (len > 32) {
            Put(uint32_t(value >> 32), len - 32);
            len = 32;
        }
        Put(uint32_t(value), len);
    }
    // Writes seven 0 bits: completes a started byte, writes nothing otherwise.
    void Finish() {
        Put(0, 7);
        while (pending >= 8) {
            pending -= 8;
            if (pos + 1 > out.size()) out.resize(out.size() + 8);
            out[pos++] = uint8_t(acc >> pending);
        }
        out.resize(pos);
    }
};

void WriteTree(const EncoderState& st, BitWriter& w, int node) {
    if (node >= FIRST_INNER) {
        w.Put(1, 1);
        WriteTree(st, w, st.left[node]);
        WriteTree(st, w, st.right[node]);
    } else {
        w.Put(uint32_t(node), 9);  // a 0 bit, then the symbol
    }
}

// ---- decoder -------------------------------------------------------------

constexpr int TABLE_BITS = 12;
constexpr int TABLE_SIZE = 1 << TABLE_BITS;

struct DecoderState {
    const uint8_t* stream = nullptr;
    uint32_t size = 0;       // stream bytes
    uint64_t bitPos = 0;     // bits taken so far
    int nextInner = FIRST_INNER;
    uint16_t left[MAX_NODES] = {};
    uint16_t right[MAX_NODES] = {};

    // A bit beyond the stream reads as 1.
    int Bit() {
        uint64_t byte = bitPos >> 3;
        int bit = byte < size ? (stream[byte] >> (7 - (bitPos & 7))) & 1 : 1;
        ++bitPos;
        return bit;
    }
    bool TreeBitsLeft(int n) const { return bitPos + uint64_t(n) <= uint64_t(size) * 8; }

    // Reads a subtree in pre-order; -1 when the stream ends inside the tree
    // or it declares more inner nodes than the tables hold.
    int ReadTree(int depth) {
        if (!TreeBitsLeft(1)) return -1;
        if (Bit() == 0) {
            if (!TreeBitsLeft(8)) return -1;
            int symbol = 0;
            for (int i = 0; i < 8; ++i) symbol = symbol << 1 | Bit();
            return symbol;
        }
        if (nextInner >= MAX_NODES || depth > MAX_INNER) return -1;
        int node = nextInner++;
        int l = ReadTree(depth + 1);
        if (l < 0) return -1;
        int r = ReadTree(depth + 1);
        if (r < 0) return -1;
        left[node] = uint16_t(l);
        right[node] = uint16_t(r);
        return node;
    }
};

bool Allocate(ByteBlock& out, uint32_t length) {
    try {
        out.resize(length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Splits the member header, reads the tree (its root into root) and sizes
// out to the member's length; the decoder state, or nullptr when the member
// is malformed or memory runs out.
std::unique_ptr<DecoderState> StartDecode(const uint8_t* member, size_t size, ByteBlock& out, int& root) {
    if (member == nullptr || size < MEMBER_HEADER_SIZE) return nullptr;
    uint32_t streamSize = Load32(member);
    uint32_t length = Load32(member + 4);
    if (streamSize > size - MEMBER_HEADER_SIZE || length > MAX_MEMBER_LENGTH) return nullptr;
    auto st = std::unique_ptr<DecoderState>(new (std::nothrow) DecoderState());
    if (!st) return nullptr;
    st->stream = member + MEMBER_HEADER_SIZE;
    st->size = streamSize;
    root = st->ReadTree(0);
    if (root < 0 || !Allocate(out, length)) return nullptr;
    return st;
}

// Table entry for the next TABLE_BITS bits of the stream: up to
// ENTRY_CODES whole codes (their symbols in bytes 0 to 3, the bits they take
// in bits 32-39, their number in bits 40-47), or, when the first code is
// longer than the table, ENTRY_INNER with the inner node reached after
// TABLE_BITS bits.
constexpr int ENTRY_CODES = 4;
constexpr uint64_t ENTRY_INNER = uint64_t(1) << 63;

// One code per entry: the leaf (or, for a longer code, the inner node)
// reached by the top bits of the index, and the bits taken.
struct SingleEntry {
    uint16_t node;
    uint8_t bits;
};

void FillSingle(const DecoderState& st, SingleEntry* single, int node, uint32_t code, int depth) {
    if (node < FIRST_INNER || depth == TABLE_BITS) {
        int span = TABLE_BITS - depth;
        SingleEntry e{uint16_t(node), uint8_t(depth)};
        for (uint32_t i = 0; i < (1u << span); ++i) single[(code << span) + i] = e;
        return;
    }
    FillSingle(st, single, st.left[node], code << 1, depth + 1);
    FillSingle(st, single, st.right[node], code << 1 | 1, depth + 1);
}

// Chains single entries: the code after the first one starts at the bits
// that are left; the table's zero fill below them cannot change a code
// that ends within them, as no code is a prefix of another.
void FillTable(const DecoderState& st, int root, uint64_t* table) {
    SingleEntry single[TABLE_SIZE];
    FillSingle(st, single, root, 0, 0);
    for (uint32_t code = 0; code < TABLE_SIZE; ++code) {
        SingleEntry first = single[code];
        if (first.node >= FIRST_INNER) {
            table[code] = ENTRY_INNER | first.node;
            continue;
        }
        uint64_t entry = first.node;
        int total = first.bits, count = 1;
        while (count < ENTRY_CODES && total < TABLE_BITS) {
            SingleEntry next = single[(code << total) & (TABLE_SIZE - 1)];
            if (next.node >= FIRST_INNER || total + next.bits > TABLE_BITS) break;
            entry |= uint64_t(next.node) << (8 * count);
            total += next.bits;
            ++count;
        }
        table[code] = entry | uint64_t(total) << 32 | uint64_t(count) << 40;
    }
}

// Bits MSB-aligned in a 64-bit word; bytes beyond the stream read as 0xFF.
// Bits of buf below count are either zero or the stream's next bits.
struct BitBuffer {
    const uint8_t* stream;
    uint32_t size;
    uint32_t pos;  // next byte to load
    uint64_t buf = 0;
    int count = 0;

    // Afterwards at least 56 bits are held.
    void Refill() {
        if (uint64_t(pos) + 8 <= size) {
            uint64_t v;
            std::memcpy(&v, stream + pos, 8);
            v = __builtin_bswap64(v);
            buf |= v >> count;
            int bytes = (63 - count) >> 3;
            pos += uint32_t(bytes);
            count += bytes * 8;
            return;
        }
        while (count <= 56) {
            uint64_t byte = 0xFF;
            if (pos < size) byte = stream[pos++];
            buf |= byte << (56 - count);
            count += 8;
        }
    }
    void Consume(int n) {
        buf <<= n;
        count -= n;
    }
    // Finishes a code longer than the table from inner node.
    int WalkFrom(const DecoderState& st, int node) {
        while (node >= FIRST_INNER) {
            if (count == 0) Refill();
            int bit = int(buf >> 63);
            Consume(1);
            node = bit ? st.right[node] : st.left[node];
        }
        return node;
    }
};

}  // namespace

std::optional<ByteBlock> HuffmanEncode(const uint8_t* input, uint32_t length) {
    if (length > MAX_MEMBER_LENGTH) return std::nullopt;  // no reader would take it
    auto stp = std::unique_ptr<EncoderState>(new (std::nothrow) EncoderState());
    if (!stp) return std::nullopt;
    EncoderState& st = *stp;

    for (uint32_t i = 0; i < length; ++i) ++st.count[input[i]];
    for (int s = 0; s < SYMBOLS; ++s) {
        if (st.count[s] != 0) st.heap[++st.heapSize] = uint16_t(s);
    }
    for (int p = st.heapSize / 2; p >= 1; --p) st.SiftDown(p);

    int root = st.heapSize > 0 ? st.heap[1] : 0;
    int next = FIRST_INNER;
    while (st.heapSize > 1) {
        uint16_t i = st.heap[1];
        st.heap[1] = st.heap[st.heapSize--];
        st.SiftDown(1);
        uint16_t j = st.heap[1];
        uint16_t k = uint16_t(next++);
        st.count[k] = st.count[i] + st.count[j];
        st.heap[1] = k;
        st.SiftDown(1);
        st.left[k] = i;
        st.right[k] = j;
        st.parent[i] = k;
        st.isRight[i] = 0;
        st.parent[j] = k;
        st.isRight[j] = 1;
        root = k;
    }

    // Codes from the root down; at most 255 bits, kept as bytes of 0/1.
    uint8_t* codeLen = st.codeLen;
    uint64_t* shortCode = st.shortCode;
    auto& longCode = st.longCode;
    for (int s = 0; s < SYMBOLS; ++s) {
        if (st.count[s] == 0 || s == root) continue;
        uint8_t path[MAX_INNER];
        int len = 0;
        for (int n = s; n != root; n = st.parent[n]) path[len++] = st.isRight[n];
        codeLen[s] = uint8_t(len);
        for (int b = 0; b < len; ++b) {
            longCode[s][b] = path[len - 1 - b];
            if (len <= 56) shortCode[s] = shortCode[s] << 1 | path[len - 1 - b];
        }
    }

    // The stream fits in length + 520 bytes (a tree of at most 320 bytes,
    // codes no longer in all than 8 bits a byte); the writer grows the
    // buffer all the same should that ever be short.
    ByteBlock out;
    try {
        out.reserve(size_t(length) + 520 + MEMBER_HEADER_SIZE);
        out.resize(MEMBER_HEADER_SIZE);
        BitWriter w(out);
        WriteTree(st, w, root);
        for (uint32_t i = 0; i < length; ++i) {
            uint8_t s = input[i];
            int len = codeLen[s];
            if (len <= 56) {
                w.PutLong(shortCode[s], len);
            } else {
                for (int b = 0; b < len; ++b) w.Put(longCode[s][b], 1);
            }
        }
        w.Finish();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    Store32(out.data(), uint32_t(out.size() - MEMBER_HEADER_SIZE));
    Store32(out.data() + 4, length);
    return out;
}

std::optional<ByteBlock> HuffmanDecodeBitwise(const uint8_t* member, size_t size) {
    ByteBlock out;
    int root = -1;
    auto st = StartDecode(member, size, out, root);
    if (!st) return std::nullopt;
    const uint32_t length = uint32_t(out.size());
    for (uint32_t i = 0; i < length; ++i) {
        int node = root;
        while (node >= FIRST_INNER) node = st->Bit() ? st->right[node] : st->left[node];
        out[i] = uint8_t(node);
    }
    return out;
}

std::optional<ByteBlock> HuffmanDecode(const uint8_t* member, size_t size) {
    ByteBlock out;
    int root = -1;
    auto st = StartDecode(member, size, out, root);
    if (!st) return std::nullopt;
    const uint32_t length = uint32_t(out.size());
    if (root < FIRST_INNER) {
        if (length != 0) std::memset(out.data(), root, length);
        return out;
    }

    auto table = std::unique_ptr<uint64_t[]>(new (std::nothrow) uint64_t[TABLE_SIZE]);
    if (!table) return std::nullopt;
    FillTable(*st, root, table.get());

    BitBuffer bits{st->stream, st->size, uint32_t(st->bitPos >> 3)};
    // The tree may end inside a byte: load that byte and drop the tree's bits.
    bits.Refill();
    bits.Consume(int(st->bitPos & 7));

    uint8_t* dst = out.data();
    uint8_t* end = dst + length;
    // Four table steps of at most TABLE_BITS bits fit in the 56 bits of a
    // refill; each step stores four bytes and moves on by one to four.
    static_assert(4 * TABLE_BITS <= 56);
    while (end - dst >= 4 * ENTRY_CODES) {
        bits.Refill();
        for (int step = 0; step < 4; ++step) {
            uint64_t e = table[bits.buf >> (64 - TABLE_BITS)];
            if (e & ENTRY_INNER) {
                bits.Consume(TABLE_BITS);
                *dst++ = uint8_t(bits.WalkFrom(*st, int(e & 0x1FF)));
                break;
            }
            dst[0] = uint8_t(e);
            dst[1] = uint8_t(e >> 8);
            dst[2] = uint8_t(e >> 16);
            dst[3] = uint8_t(e >> 24);
            dst += (e >> 40) & 0xFF;
            bits.Consume(int((e >> 32) & 0xFF));
        }
    }
    // The last few codes one bit at a time.
    while (dst < end) *dst++ = uint8_t(bits.WalkFrom(*st, root));
    return out;
}
