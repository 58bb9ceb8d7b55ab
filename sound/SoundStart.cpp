#include "sound/SoundStart.h"

#include "app/GameWindow.h"
#include "base/Settings.h"
#include "sound/BgmList.h"
#include "sound/SeFiles.h"

namespace {

void OpenDriverForMusicType(GameWindow& window) {
    int type = MusicType();
    if (type == MUSIC_GM) {
        window.OpenBgm(0);
    } else if (type == MUSIC_GS || type == MUSIC_XG) {
        window.OpenBgm(1);
    }
}

}  // namespace

void StartSoundService(GameWindow& window) {
    LoadBgmList(MusicType());
    OpenDriverForMusicType(window);
    window.OpenSe();
    LoadSeFiles(window);
}

void RegisterSongs(GameWindow& window) {
    for (int i = 0; i < BGM_LIST_ENTRIES; ++i) {
        if (!BgmList[i].empty()) window.SetBgmFile(BgmList[i].c_str(), i);
    }
}

void RestartSoundService(GameWindow& window) {
    window.CloseBgm();
    OpenDriverForMusicType(window);
    LoadBgmList(MusicType());
    RegisterSongs(window);
    window.OpenSe();
    LoadSeFiles(window);
}
