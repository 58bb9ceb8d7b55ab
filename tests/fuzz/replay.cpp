// Fuzzes the replay file readers and the replay saver with any file contents.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "course/CourseLoader.h"
#include "course/Replays.h"

namespace {

// Gives the input to ParseReplayFile in memory, then stores it as the lap replay file of course 0
// for QueryReplays and LoadReplay, and ends by saving a made-up replay to that course. The paths
// and course table values these calls use are set once here.
void Prepare() {
    static bool done = [] {
        std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string d = base + "/kavro-fuzz-replay-" + std::to_string(getpid());
        std::filesystem::create_directories(d + "/record");
        SetupPaths(d);
        std::strcpy(CourseTable.coursePrefix, "FZ");
        CourseTable.raceLaps = 3;
        for (int k = 0; k < MAX_LAPS; ++k) CourseTable.lapTimes[k] = 1000u * uint32_t(k + 1);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    ReplayFileImage image;
    if (ParseReplayFile(data, size, image) == 0) {
        for (int i = 0; i < REPLAY_SLOTS; ++i) {
            // A slot's length includes four bytes for each lap. With 3 laps and length 100, 12 go
            // to the laps and 88 must fit in the file from the stream's offset. This check comes
            // first, or the subtraction below could wrap.
            if (image.length[i] < 4 * image.lapCount || image.lapCount > MAX_LAPS) std::abort();
            if (image.stream[i] != nullptr) {
                size_t offset = size_t(image.stream[i] - data);
                if (offset + (image.length[i] - 4 * image.lapCount) > size) std::abort();
            }
        }
    }

    std::string path = ReplayPath(0, REPLAY_LAP);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    int flags[REPLAY_SLOTS];
    QueryReplays(0, REPLAY_LAP, flags);
    for (int p = 0; p < REPLAY_SLOTS; ++p) {
        if (LoadReplay(0, p, REPLAY_LAP) == 0) {
            if (replayLapCount > MAX_LAPS) std::abort();
            volatile uint8_t sum = 0;
            // Touches each loaded byte, so a replayLength beyond the buffer shows up.
            for (uint32_t i = 0; i < replayLength; ++i) sum = uint8_t(sum + ReplayBuffer[i]);
        }
    }
    FreeReplay();
    ReplayBuffer = new uint8_t[64];
    std::memset(ReplayBuffer, 0x5A, 64);
    replayLength = 64;
    // The input's size picks the slot, so different inputs reach different ones.
    SaveReplay(0, size % REPLAY_SLOTS, REPLAY_LAP);
    FreeReplay();
    return 0;
}
