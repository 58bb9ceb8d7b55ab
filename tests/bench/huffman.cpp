// Speed of the archive coder on 1 MiB of tile-map-like data: 256 byte maps
// of 64 x 64 tiles, each a grass field with a winding road, its kerbs and
// walls, and scattered decoration, coded as four members of 64 maps (a
// member holds at most MAX_MEMBER_LENGTH bytes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "course/Archive.h"

namespace {

// 256 maps of 64 * 64 bytes make 1,048,576, exactly the reserved size, so the vector never has to
// grow.
std::vector<uint8_t> TileMaps() {
    std::vector<uint8_t> data;
    data.reserve(1 << 20);
    // The seed is fixed and the generator's sequence is set by the standard, so every run codes
    // the same bytes. Taking remainders directly avoids the library distributions, whose results
    // may differ between platforms.
    std::mt19937 rng(2024);
    for (int map = 0; map < 256; ++map) {
        double cx = 32, cy = 32, r = 18 + map % 9, wobble = 3 + map % 5;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                double a = std::atan2(y - cy, x - cx);
                // Signed distance from the road's centre line, negative inside the ring. The sine
                // bends the ring into three lobes, and the map number turns them. On map 0, x =
                // 50, y = 32 gives 18 - 18 = 0, which is road.
                double d = std::hypot(x - cx, y - cy) - (r + wobble * std::sin(3 * a + map));
                uint8_t t;
                if (std::fabs(d) < 2.5) {
                    t = uint8_t(0x20 + (int(a * 8) & 3));  // road
                } else if (std::fabs(d) < 3.5) {
                    t = uint8_t(0x30 + ((x + y) & 1));  // kerb
                } else if (std::fabs(d) < 4.5) {
                    t = uint8_t(0x40 + (int(a * 16) & 7));  // wall
                } else {
                    uint32_t roll = rng() % 100;
                    // 85 of 100 rolls give plain grass, ten give 0x11 to 0x14, and the last five
                    // draw again for one of 32 rarer codes.
                    t = roll < 85 ? 0x10 : roll < 95 ? uint8_t(0x11 + roll % 4) : uint8_t(0x60 + rng() % 32);
                }
                data.push_back(t);
            }
        }
    }
    return data;
}

// Built on first use and then shared, so the generator runs once per program.
const std::vector<uint8_t>& Input() {
    static const std::vector<uint8_t> input = TileMaps();
    return input;
}

constexpr size_t MEMBERS = 4;

// The input's quarters.
std::vector<std::vector<uint8_t>> Parts() {
    const std::vector<uint8_t>& in = Input();
    std::vector<std::vector<uint8_t>> parts;
    // The division is exact: 1,048,576 / 4 = 262,144 bytes, or 64 whole maps.
    size_t part = in.size() / MEMBERS;
    for (size_t i = 0; i < MEMBERS; ++i) parts.emplace_back(in.begin() + i * part, in.begin() + (i + 1) * part);
    return parts;
}

// The coded members are kept for the whole program, so both decoders work on the same bytes.
const std::vector<ByteBlock>& Members() {
    static const std::vector<ByteBlock> members = [] {
        std::vector<ByteBlock> out;
        for (const std::vector<uint8_t>& in : Parts()) {
            std::optional<ByteBlock> m = HuffmanEncode(in.data(), uint32_t(in.size()));
            // Both decoders must give the input back before anything is timed.
            if (!m || *HuffmanDecode(m->data(), m->size()) != in || *HuffmanDecodeBitwise(m->data(), m->size()) != in) {
                std::fprintf(stderr, "decoders disagree\n");
                std::abort();
            }
            out.push_back(*m);
        }
        return out;
    }();
    return members;
}

size_t MembersSize() {
    size_t size = 0;
    for (const ByteBlock& m : Members()) size += m.size();
    return size;
}

void BM_HuffmanEncode(benchmark::State& state) {
    // The quarters are copied out before the loop, so only the coding is timed.
    const std::vector<std::vector<uint8_t>> parts = Parts();
    for (auto _ : state) {
        for (const std::vector<uint8_t>& in : parts) {
            auto m = HuffmanEncode(in.data(), uint32_t(in.size()));
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Input().size()));
    // Coded size over plain size: the lower the figure, the better the packing.
    state.counters["ratio"] = double(MembersSize()) / double(Input().size());
}

void BM_HuffmanDecode(benchmark::State& state) {
    for (auto _ : state) {
        for (const ByteBlock& m : Members()) {
            auto out = HuffmanDecode(m.data(), m.size());
            benchmark::DoNotOptimize(out);
        }
    }
    // Counts the decoded bytes, not the coded ones, so the rate can be set beside the encoder's.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Input().size()));
}

void BM_HuffmanDecodeBitwise(benchmark::State& state) {
    for (auto _ : state) {
        for (const ByteBlock& m : Members()) {
            auto out = HuffmanDecodeBitwise(m.data(), m.size());
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Input().size()));
}

}  // namespace

BENCHMARK(BM_HuffmanEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecodeBitwise)->Unit(benchmark::kMillisecond);
