// The song list files: 32 records of 32 bytes, each a zero-terminated file
// name relative to the program folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SONG_LIST_RECORDS = 32;
constexpr int SONG_LIST_RECORD_SIZE = 32;

// names[n] is the file of song n; missing or empty names give empty records.
// Returns false if a name does not fit a record (31 characters at most).
bool MakeSongList(const std::vector<std::string>& names, std::vector<uint8_t>& out);
