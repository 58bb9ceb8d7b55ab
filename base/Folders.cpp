/*
 * Defines the shared folder strings, empty until something sets them.
 */
#include "base/Folders.h"

std::string installDir;
std::string recordDir;
std::string recordPath;
