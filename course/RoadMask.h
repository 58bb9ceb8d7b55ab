// The road mask file "msk1": the wall flag of every tile code.
#pragma once

constexpr const char* ROAD_MASK_FILE = "data/road_kvr.msk";
constexpr int ROAD_MASK_FILE_SIZE = 262;  // "msk1", 16, 16, 256 flags

#include <cstdint>
#include <string>

// Loads installDir + "/" + path into roadMask. 0 on success; -1 with
// message 16007 (cannot open) or 16008 (wrong magic or sizes), followed by
// the file's path: shown, or stored into *fault when one is passed.
// A file that ends early keeps the previous values of the unread entries.
int LoadRoadMask(const std::string& installDir, const char* path, uint8_t roadMask[256], std::string* fault = nullptr);
// The same from the game's installDir into CourseTable.roadMask.
int LoadRoadMask(const char* path);
