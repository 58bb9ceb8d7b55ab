// Fuzz target: the WavKey definition loader on any text. File names in the
// text are kept inside a scratch folder (no '/' survives), so the loader only
// ever opens the few sample files made there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Mixer.h"
#include "WavKey.h"
#include "WavKeyTables.h"
#include "sekvo.h"

namespace {

void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    char dir[] = "/tmp/wavkey_fuzz_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    // One small valid sample, a.wav: 22050 Hz, 16-bit mono, 8 frames.
    const uint8_t wav[] = {'R', 'I', 'F', 'F', 52, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                           1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a',
                           16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::FILE* f = std::fopen("a.wav", "wb");
    std::fwrite(wav, 1, sizeof wav, f);
    std::fclose(f);
    sekvo::MixerSetOffline(true);
    svInitWave(nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) {
        if (c == '/') c = '_';
    }
    std::FILE* f = std::fopen("def.txt", "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    svEnableWavKey(1, "def.txt");
    for (int ch = 0; ch < 2; ++ch) {
        for (int p = 0; p < 4; ++p) {
            sekvo::WavKeyProgramChange(ch, p);
            for (int n = 0; n < 128; n += 13) sekvo::WavKeyNoteOn(ch, n, 100, p, 64, 0.5);
            sekvo::WavKeyReleaseStep();
            for (int n = 0; n < 128; n += 13) sekvo::WavKeyNoteOff(ch, n);
        }
    }
    sekvo::WavKeyReleaseStep();
    sekvo::WavKeyAllOff();
    return 0;
}
