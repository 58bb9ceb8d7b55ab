// A gain for one song file, carried by its controller values: every
// expression (CC 11) value is scaled, and where expression cannot rise far
// enough, every channel volume (CC 7) too. The synthesizer's volume curve is
// 40 log10(value / 127) dB, so scaling the values by k changes the level by
// 40 log10 k dB. Nothing else in the file changes, not even its length.
#pragma once

#include <cstdint>
#include <vector>

// Scales the file's controller values for gainDb. Returns 0 and the gain the
// new values give (less than asked when a value reaches 127), or -1 for a
// file that is not a Standard MIDI File (it is then left as it was).
int ApplySongGain(std::vector<uint8_t>& smf, double gainDb, double& appliedDb);
