// Placeholder until the songs and effects are written.
#include "Music.h"

int BuildMusic(const std::string&, const std::string&) { return 0; }
int BuildEffects(const std::string&, const std::string&) { return 0; }
