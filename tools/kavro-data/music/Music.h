// The songs, song lists and sound effects of the data set.
#pragma once

#include <string>

// Writes the songs of the three sets and the song lists into outDir (the
// data folder). Returns 0, or -1 after a message on stderr.
int BuildMusic(const std::string& srcDir, const std::string& outDir);
// Writes the six effect WAVE files into outDir.
int BuildEffects(const std::string& srcDir, const std::string& outDir);
