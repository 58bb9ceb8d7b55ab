// A small data set written by the tests: course archive and records
// template, road mask and the four start-up bitmaps.
#pragma once

#include <string>

struct FixtureOptions {
    int courses = 3;
    bool bitmaps = true;
    bool totalsEverywhere = false;  // every course holds a total record
    bool bonusMember = false;       // archive member 17: more course blocks
};

// A fresh empty folder below the system's temporary folder.
std::string MakeTempDir();
// Points HOME, the XDG config, data and runtime folders at a fresh folder of
// their own, so settings, locks and sockets never touch the user's; false
// when it cannot be made.
bool UsePrivateHome();
// Writes dir/data/...; false when a file cannot be written.
bool WriteFixtureDataSet(const std::string& dir, const FixtureOptions& options);
// Writes a 24-bit BMP of width x height in one colour.
bool WriteBmp(const std::string& path, int width, int height, uint32_t rgb);
// Writes an 8-bit BMP whose table is black and rgb, every pixel rgb: the
// colour reaches the full-screen palette too.
bool WriteBmp8(const std::string& path, int width, int height, uint32_t rgb);
bool WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
