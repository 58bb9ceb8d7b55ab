/*
 * Rebuilds the global list of song paths from a fixed-size list file chosen by music type. The
 * list is emptied before anything can fail, so an unknown type or a file that does not open leaves
 * 32 empty strings, not the previous type's songs.
 */
#include "sound/BgmList.h"

#include <cstdio>
#include <cstring>

#include "base/Settings.h"
#include "base/Folders.h"

std::string BgmList[BGM_LIST_ENTRIES];

const char* BgmListFile(int musicType) {
    switch (musicType) {
    case MUSIC_GM: return "data/bgm_gm.bgm";
    case MUSIC_GS: return "data/bgm_gs.bgm";
    case MUSIC_XG: return "data/bgm_xg.bgm";
    default: return nullptr;
    }
}

void LoadBgmList(int musicType) {
    for (std::string& entry : BgmList) entry.clear();
    const char* name = BgmListFile(musicType);
    if (!name) return;
    std::string path = installDir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    char records[BGM_LIST_BYTES] = {};  // bytes the file does not cover are zero
    size_t got = std::fread(records, 1, sizeof records, f);
    (void)got;
    std::fclose(f);
    for (int n = 0; n < BGM_LIST_ENTRIES; ++n) {
        // Record n starts at byte n * 32: entry 3 covers bytes 96 to 127, and byte 127 is never
        // part of the name.
        const char* rec = records + n * BGM_LIST_RECORD;
        size_t len = strnlen(rec, BGM_LIST_RECORD - 1);  // at most 31 characters
        std::string rel(rec, len);
        for (char& c : rel) {
            if (c == '\\') c = '/';  // lists written on the other system use backslashes
        }
        BgmList[n] = installDir + "/" + rel;
    }
}
