// The cost of the course editor's checks: the quick part (run after every
// edit, on the window's thread) on the largest course of the shipped set and
// on a 511 x 511 word map, and the driver part (traps and the two drives) on
// the first round.
#include <benchmark/benchmark.h>

#include <string>

#include "CourseSet.h"
#include "Validation.h"

namespace {

const CourseSet& Shipped() {
    static CourseSet set = [] {
        CourseSet s;
        s.Open(KAVRO_BINARY_DIR);
        return s;
    }();
    return set;
}

// A ring road 24 tiles wide round the largest map there can be.
CourseMap LargestRing(uint8_t mask[256]) {
    mask[1] = 1;
    CourseMap m;
    m.form = MapForm::Words;
    m.width = m.height = MAX_MAP_SIZE;
    m.tiles.assign(size_t(m.width) * size_t(m.height), 1);
    for (int r = 2; r < m.height - 2; ++r)
        for (int c = 2; c < m.width - 2; ++c)
            if (c < 26 || r < 26 || c >= m.width - 26 || r >= m.height - 26) m.tiles[size_t(r) * size_t(m.width) + size_t(c)] = 0;
    m.gates[0] = Gate{2, 250, 26, 251, 0, -1};
    m.gates[1] = Gate{int16_t(m.width - 26), 250, int16_t(m.width - 2), 251, 0, 1};
    m.checkGate = 1;
    m.startColumn = 10;
    m.startRow = 255;
    return m;
}

void BM_CheckCourseShippedLargest(benchmark::State& state) {
    const CourseSet& s = Shipped();
    int largest = 0;
    for (int i = 0; i < s.CourseCount(); ++i)
        if (s.CourseAt(i).Map().tiles.size() > s.CourseAt(largest).Map().tiles.size()) largest = i;
    for (auto _ : state) benchmark::DoNotOptimize(CheckCourse(s.CourseAt(largest).Map(), s.RoadMask()));
    state.SetLabel("round " + std::to_string(largest + 1));
}
BENCHMARK(BM_CheckCourseShippedLargest)->Unit(benchmark::kMillisecond);

void BM_CheckCourse511(benchmark::State& state) {
    uint8_t mask[256] = {};
    const CourseMap m = LargestRing(mask);
    for (auto _ : state) benchmark::DoNotOptimize(CheckCourse(m, mask));
}
BENCHMARK(BM_CheckCourse511)->Unit(benchmark::kMillisecond);

void BM_CheckWithDriverRoundOne(benchmark::State& state) {
    const CourseSet& s = Shipped();
    for (auto _ : state) benchmark::DoNotOptimize(CheckWithDriver(s.CourseAt(0).Map(), s.RoadMask()));
}
BENCHMARK(BM_CheckWithDriverRoundOne)->Unit(benchmark::kMillisecond);

}  // namespace
