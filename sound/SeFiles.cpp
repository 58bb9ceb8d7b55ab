// GameApp's effect loader: the six effect files by slot, from the data folder.
#include <string>

#include "app/GameWindow.h"
#include "app/SoundStart.h"
#include "course/CourseModel.h"

void LoadSeFiles() {
    static const char* const files[6] = {"gtr22.wav", "cdl22.wav", "cdh22.wav",
                                         "hit22.wav", "glmu22.wav", "glsc22.wav"};
    if (!theGameWindow) return;
    for (int slot = 0; slot < 6; ++slot) {
        std::string path = installDir + "/data/" + files[slot];
        theGameWindow->LoadSe(path.c_str(), slot);
    }
}
