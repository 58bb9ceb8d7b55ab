/*
 * Runs the sekvo-play program on a generated tone and checks the wave file it renders. The output
 * is parsed with the library's own reader, then judged by length and pitch instead of by exact
 * samples. The test exists only where the build defines SEKVO_PLAY_PATH.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <fstream>
#include <iterator>
#include <string>

#include "WaveFile.h"
#include "WaveTestUtil.h"

#ifdef SEKVO_PLAY_PATH

using namespace wavetest;

namespace {

int RunTool(const std::string& args) {
    std::string cmd = std::string(SEKVO_PLAY_PATH) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SekvoPlayWave, RendersAWaveFileThroughTheWavePlayer) {
    std::string in = WriteTemp("tool_in.wav", WaveImage(22050, 1, 16, Sine16(22050, 441, 22050)));
    std::string out = ::testing::TempDir() + std::to_string(::getpid()) + "_tool_out.wav";
    ASSERT_EQ(RunTool("--wave --render " + out + " " + in), 0);
    std::ifstream f(out, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    sekvo::WaveData w;
    ASSERT_TRUE(sekvo::ParseWave(bytes.data(), bytes.size(), w));
    EXPECT_EQ(w.format.channels, 2);
    // A frame is two channels of 16 bits, so four bytes.
    size_t frames = w.bytes.size() / 4;
    EXPECT_NEAR(double(frames) / w.format.samplesPerSec, 1.1, 0.02);  // the file and 0.1 s
    std::vector<int16_t> pcm(w.bytes.size() / 2);
    std::memcpy(pcm.data(), w.bytes.data(), w.bytes.size());
    // The pitch is measured at the output file's own rate, so it holds even if that differs from
    // the input's 22050 Hz.
    EXPECT_NEAR(Frequency(pcm, int(w.format.samplesPerSec)), 441.0, 1.5);
    EXPECT_EQ(RunTool("--wave /no/such.wav"), 1);
    EXPECT_EQ(RunTool("--wave --capture " + in), 1);
}

#endif
