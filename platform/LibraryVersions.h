// The versions of the libraries the program runs with, for --version and
// the about dialog: Qt, SDL and FluidSynth as loaded, and the General MIDI
// SoundFont the sound libraries pick.
#pragma once

#include <cstddef>
#include <string>

// The name and format version a SoundFont file gives in its INFO list
// (INAM, ifil); empty where the file has none or is not a SoundFont.
struct SoundFontInfo {
    std::string name;
    std::string version;  // "major.minor"
};

// Reads the INFO list at the start of a SoundFont file of size bytes.
// Reads nothing outside the buffer, whatever sizes the file gives.
SoundFontInfo ReadSoundFontInfo(const unsigned char* data, size_t size);

// The SoundFont file the sound libraries load: $SEKVO_SOUNDFONT, or the
// first readable of the usual places; "" when there is none.
std::string SoundFontInUse();

// One line a library: "Qt 6.4.2", "SDL 2.26.5", "FluidSynth 2.3.1",
// "SoundFont TimGM6mb 2.1 (/usr/share/sounds/sf2/TimGM6mb.sf2)" or
// "SoundFont PATH (cannot be read)" or "SoundFont none"; each line ends
// with a newline.
std::string LibraryVersionLines();
