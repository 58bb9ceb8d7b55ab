// Choosing the MIDI output, and the capture back-end for tests.
#include "MidiOut.h"

#include <cstdlib>
#include <mutex>

#include "TestApi.h"

namespace sekvo {

namespace {

bool gUseCapture = false;
bool gRefuseOpen = false;
// Guards gCaptured while messages are appended or cleared.
std::mutex gCaptureLock;
std::vector<CapturedMessage> gCaptured;

class CaptureOut : public MidiOut {
 public:
  bool Short(uint32_t message, uint32_t tick) override {
    CapturedMessage m{tick, false, {}};
    int n = MidiMessageLength(static_cast<uint8_t>(message));
    // Unpacks low byte first, status in front: 0x4090 has length 3 and is stored as 90 40 00.
    for (int i = 0; i < n; ++i) m.bytes.push_back(static_cast<uint8_t>(message >> (8 * i)));
    std::lock_guard<std::mutex> lock(gCaptureLock);
    gCaptured.push_back(std::move(m));
    return true;
  }
  bool Long(const uint8_t* data, int length, uint32_t tick) override {
    CapturedMessage m{tick, true, std::vector<uint8_t>(data, data + length)};
    std::lock_guard<std::mutex> lock(gCaptureLock);
    gCaptured.push_back(std::move(m));
    return true;
  }
};

}  // namespace

int MidiMessageLength(uint8_t status) {
  // The mask joins 0xC0 and 0xD0, program change and channel pressure, which carry one data byte;
  // 0xE0 stays apart and gets 3.
  if (status >= 0x80 && status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;
  if (status == 0xF1 || status == 0xF3) return 2;
  if (status == 0xF2) return 3;
  // Also the answer for 0xF0 and for values below 0x80, so SysEx has to go through Long.
  return 1;
}

MidiOut* MidiOutOpen(int device) {
  if (gUseCapture) {
    if (gRefuseOpen) return nullptr;
    std::lock_guard<std::mutex> lock(gCaptureLock);
    // Room for 65536 messages up front, so appending does not reallocate the list until that is
    // exceeded.
    gCaptured.reserve(1 << 16);
    return new CaptureOut;
  }
  // -1 is the default output: the port named in the environment, or the synth if the variable is
  // unset or empty. Other negative numbers are refused.
  if (device == -1) {
    const char* port = std::getenv("SEKVO_MIDI_PORT");
    if (port && *port) return AlsaOutOpen(-1, port);
    return SynthOutOpen();
  }
  if (device < 0) return nullptr;
  return AlsaOutOpen(device, nullptr);
}

void TestUseCapture(bool on) { gUseCapture = on; }
void TestCaptureRefuseOpen(bool refuse) { gRefuseOpen = refuse; }
const std::vector<CapturedMessage>& TestCaptured() { return gCaptured; }
void TestClearCaptured() {
  std::lock_guard<std::mutex> lock(gCaptureLock);
  gCaptured.clear();
}

}  // namespace sekvo
