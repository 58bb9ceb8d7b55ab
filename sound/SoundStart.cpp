/*
 * Runs the sound set-up steps in a fixed order around the global song list. A restart closes the
 * old driver first, while BgmDriver still names it, because OpenBgm overwrites that field.
 */
#include "sound/SoundStart.h"

#include "base/Settings.h"
#include "sound/BgmList.h"
#include "sound/SeFiles.h"
#include "sound/SoundService.h"

namespace {

void OpenDriverForMusicType(SoundService& sound) {
    int type = MusicType();
    if (type == MUSIC_GM) {
        sound.OpenBgm(0);
    } else if (type == MUSIC_GS || type == MUSIC_XG) {
        sound.OpenBgm(1);
    }
}

}  // namespace

void StartSoundService(SoundService& sound) {
    LoadBgmList(MusicType());
    OpenDriverForMusicType(sound);
    sound.OpenSe();
    LoadSeFiles(sound);
}

void RegisterSongs(SoundService& sound) {
    for (int i = 0; i < BGM_LIST_ENTRIES; ++i) {
        if (!BgmList[i].empty()) sound.SetBgmFile(BgmList[i].c_str(), i);
    }
}

void RestartSoundService(SoundService& sound) {
    sound.CloseBgm();
    OpenDriverForMusicType(sound);
    LoadBgmList(MusicType());
    // Must follow both the driver's opening and the list's loading: SetBgmFile hands a song to
    // SEKVO only while BgmOpen is 1.
    RegisterSongs(sound);
    sound.OpenSe();
    LoadSeFiles(sound);
}
