// The one MIDI output of the sequencer and its back-ends: the built-in
// synthesizer, ALSA sequencer ports, and a capture for tests.
#pragma once
#include <cstdint>

namespace sekvo {

class MidiOut {
 public:
  virtual ~MidiOut() = default;
  // One packed message (status | data1 << 8 | data2 << 16), sent by the
  // callback count `tick`. False when the output refuses it.
  virtual bool Short(uint32_t message, uint32_t tick) = 0;
  // One long message: a SysEx, or a run of channel messages.
  virtual bool Long(const uint8_t* data, int length, uint32_t tick) = 0;
  // Returns once the output can sound (the built-in synthesizer loads its
  // SoundFont in the background); songs wait here before they start.
  virtual void WaitReady() {}
  // The master volume level (0 .. 1.5) that the channel volumes sent by
  // callback `tick` were scaled with. An output that sounds by itself may
  // follow it with its own volume law; the others ignore it.
  virtual void Level(double level, uint32_t tick) { (void)level, (void)tick; }
};

// Opens device -1 (the built-in synthesizer, or the ALSA port named by
// $SEKVO_MIDI_PORT) or ALSA output port 0..n; nullptr when it cannot be opened.
MidiOut* MidiOutOpen(int device);

// Back-end constructors (nullptr on failure).
MidiOut* SynthOutOpen();
MidiOut* AlsaOutOpen(int index, const char* address);

// Names of the ALSA output ports in device order ("client:port  name");
// returns how many there are (at most max are filled in).
int AlsaOutList(char (*names)[128], int max);

// The message bytes that a status byte carries (1, 2 or 3).
int MidiMessageLength(uint8_t status);

}  // namespace sekvo
