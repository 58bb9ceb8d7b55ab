// The RIFF WAVE reader of the wave player and WavKey.
//
// RIFF form "WAVE", then the whole "fmt " chunk, then the "data" chunk. A
// file that is cut short, a chunk that claims more than the file holds, a
// "fmt " chunk larger than the reader's buffer or a format the mixer cannot
// play gives no data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sekvo {

struct WaveFormat {
    uint16_t formatTag = 0;      // 1: PCM
    uint16_t channels = 0;       // 1 or 2
    uint32_t samplesPerSec = 0;
    uint32_t bytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;  // 8 or 16
};

struct WaveData {
    WaveFormat format;
    std::vector<uint8_t> bytes;  // the "data" chunk
};

// Largest "fmt " chunk the reader takes (a WAVEFORMATEX with room for its
// extension bytes).
constexpr uint32_t WAVE_FMT_MAX = 64;

// True when the mixer can play the format: PCM, 1 or 2 channels, 8 or 16
// bits, a rate between 1000 and 192000 and a matching block alignment.
bool WaveFormatPlayable(const WaveFormat& f);

// Parses a whole file image; false (and no data) on any fault.
bool ParseWave(const uint8_t* file, size_t size, WaveData& out);
// Reads and parses a file.
bool ReadWaveFile(const char* path, WaveData& out);

}  // namespace sekvo
