/*
 * Loads six wave files into slots 0 to 5; a name's position in the array is its slot, so
 * reordering the names changes what PlaySe plays.
 */
#include "sound/SeFiles.h"

#include <string>

#include "base/Folders.h"
#include "sound/SoundService.h"

void LoadSeFiles(SoundService& sound) {
    static const char* const files[6] = {"gtr22.wav", "cdl22.wav", "cdh22.wav",
                                         "hit22.wav", "glmu22.wav", "glsc22.wav"};
    for (int slot = 0; slot < 6; ++slot) {
        std::string path = installDir + "/data/" + files[slot];
        sound.LoadSe(path.c_str(), slot);
    }
}
