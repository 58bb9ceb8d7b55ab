// The road mask file "msk1": the wall flag of every tile code.
#pragma once

constexpr const char* ROAD_MASK_FILE = "data/road_kvr.msk";
constexpr int ROAD_MASK_FILE_SIZE = 262;  // "msk1", 16, 16, 256 flags

// Loads installDir + "/" + path into CourseTable.roadMask. 0 on success;
// -1 with message 16007 (cannot open) or 16008 (wrong magic or sizes),
// followed by the file's path.
// A file that ends early keeps the previous values of the unread entries.
int LoadRoadMask(const char* path);
