// The song list of the current music type: 32 full paths, read from the
// type's list file (32 records of 32 bytes, names relative to installDir).
#pragma once

#include <string>

constexpr int BGM_LIST_ENTRIES = 32;
constexpr int BGM_LIST_RECORD = 32;
constexpr int BGM_LIST_BYTES = BGM_LIST_ENTRIES * BGM_LIST_RECORD;

extern std::string BgmList[BGM_LIST_ENTRIES];

// The list file of a music type relative to installDir, or nullptr for NONE.
const char* BgmListFile(int musicType);

// Empties the list, then fills it from the list file of musicType.
void LoadBgmList(int musicType);
