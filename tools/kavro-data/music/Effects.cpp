#include "Music.h"
int BuildEffects(const std::string&, const std::string&) { return 0; }
