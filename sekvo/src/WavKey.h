// WavKey and wave-player hooks that the sequencer calls. Every hook except
// WaveSlotsClear runs with the sequencer lock held (SeqHooks.h), from the tick
// or from a state-changing call, so they need no lock of their own against
// the sequencer.
#pragma once

namespace sekvo {

// svInit, whenever its MIDI output opened: empty the 32 wave slots and reset
// the WavKey tables (the WavKey-on flag stays as it is).
void WaveSlotsClear();
void WavKeyReset();

// A program change on channel ch: true when WavKey is on and the program has
// a wave set; the channel then plays its notes as waves and the change is not
// sent. False makes the channel an ordinary one again.
bool WavKeyProgramChange(int ch, int program);

// Whether channel ch currently plays its notes as waves.
bool WavKeyChannelRouted(int ch);

// Notes on a routed channel. program is the channel's current program, pan its
// CC 10 value, level the sequencer's volume level.
void WavKeyNoteOn(int ch, int note, int velocity, int program, int pan, double level);
void WavKeyNoteOff(int ch, int note);

// Every 10th timer callback while the tick is enabled; nothing unless WavKey is on.
void WavKeyReleaseStep();
// Whether the release step has a voice to work on.
bool WavKeyReleasing();

// With every all-sound-off of the sequencer; nothing unless WavKey is on.
void WavKeyAllOff();

}  // namespace sekvo
