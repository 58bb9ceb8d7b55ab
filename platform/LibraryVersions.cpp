/*
 * Builds the version report, ending with the SoundFont. LibraryVersionLines takes a path from
 * SoundFontInUse, reads the head of that file and hands the bytes to ReadSoundFontInfo, which
 * walks the chunk list inside the buffer. A missing, unreadable or foreign file changes only the
 * last line.
 */
#include "platform/LibraryVersions.h"

#include <SDL.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters; p needs
// four readable bytes.
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The INFO list is the first chunk of the file; this much covers it.
constexpr size_t kHeadBytes = 64 * 1024;

}  // namespace

SoundFontInfo ReadSoundFontInfo(const unsigned char* data, size_t size) {
    SoundFontInfo info;
    // "RIFF" size "sfbk" "LIST" size "INFO", then the INFO chunks.
    if (size < 24 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "sfbk", 4) != 0 ||
        std::memcmp(data + 12, "LIST", 4) != 0 || std::memcmp(data + 20, "INFO", 4) != 0) {
        return info;
    }
    // The list ends where it says or where the buffer does, whichever is first.
    size_t end = size;
    // The list size counts the 4-byte "INFO" tag, which lies before offset 24: a size of 104 puts
    // the end at 124. Below 4 the subtraction would wrap, so the buffer's end stands.
    const uint32_t listSize = Le32(data + 16);
    if (listSize >= 4 && listSize - 4 <= size - 24) end = 24 + size_t(listSize - 4);
    size_t at = 24;
    while (end - at >= 8) {
        const unsigned char* chunk = data + at;
        const uint32_t length = Le32(chunk + 4);
        const size_t body = at + 8;
        // Compared with what is left, as body + length could wrap with a 32-bit size_t; a cut-off
        // chunk ends the walk and keeps what was found.
        if (length > end - body) break;
        if (std::memcmp(chunk, "ifil", 4) == 0 && length >= 4) {
            // Two little-endian 16-bit numbers: bytes 02 00 01 00 give "2.1".
            const unsigned major = chunk[8] | chunk[9] << 8, minor = chunk[10] | chunk[11] << 8;
            info.version = std::to_string(major) + "." + std::to_string(minor);
        } else if (std::memcmp(chunk, "INAM", 4) == 0) {
            const char* text = reinterpret_cast<const char*>(data + body);
            info.name.assign(text, strnlen(text, length));
        }
        // Chunks are padded to an even length.
        const size_t next = size_t(length) + (length & 1);
        // The pad byte may lie past the end; stopping here keeps at <= end, without which end - at
        // would wrap.
        if (next > end - body) break;
        at = body + next;
    }
    return info;
}

std::string SoundFontInUse() {
    const char* chosen = std::getenv("SEKVO_SOUNDFONT");
    // Returned without a check, so an unreadable choice is reported as such instead of falling
    // back to the usual places.
    if (chosen && *chosen) return chosen;
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                             "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/soundfonts/default.sf2"}) {
        if (access(path, R_OK) == 0) return path;
    }
    return "";
}

std::string LibraryVersionLines() {
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    std::string lines = std::string("Qt ") + qVersion() + "\n";
    lines += "SDL " + std::to_string(sdl.major) + "." + std::to_string(sdl.minor) + "." + std::to_string(sdl.patch) + "\n";
    lines += std::string("FluidSynth ") + fluid_version_str() + "\n";
    const std::string font = SoundFontInUse();
    if (font.empty()) return lines + "SoundFont none\n";
    std::vector<unsigned char> head(kHeadBytes);
    size_t got = 0;
    std::FILE* file = std::fopen(font.c_str(), "rb");
    if (!file) return lines + "SoundFont " + font + " (cannot be read)\n";
    got = std::fread(head.data(), 1, head.size(), file);
    std::fclose(file);
    const SoundFontInfo info = ReadSoundFontInfo(head.data(), got);
    std::string described;
    if (!info.name.empty()) described += info.name + " ";
    if (!info.version.empty()) described += info.version + " ";
    return lines + "SoundFont " + described + "(" + font + ")\n";
}
