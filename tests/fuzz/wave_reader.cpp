// Fuzz target: the WAVE reader on any bytes.
#include <cstddef>
#include <cstdint>

#include "WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sekvo::WaveData wave;
    if (sekvo::ParseWave(data, size, wave)) {
        // A parsed file is playable and its data holds whole frames.
        if (!sekvo::WaveFormatPlayable(wave.format)) __builtin_trap();
        if (wave.bytes.size() % wave.format.blockAlign != 0) __builtin_trap();
    }
    return 0;
}
