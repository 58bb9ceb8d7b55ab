// The built data folder loaded through the game's own loaders: the road
// mask, the ten courses of the records template and the six bonus courses.
#pragma once

#include <gtest/gtest.h>

#include <string>

class DataSet : public ::testing::Environment {
public:
    // installDir = the build folder (it holds data/), records in a fresh
    // temporary folder; loads all 16 courses. The result is kept.
    static bool Load();
    static std::string DataDir() { return std::string(KAVRO_BINARY_DIR) + "/data"; }
    static std::string loadError;
};
