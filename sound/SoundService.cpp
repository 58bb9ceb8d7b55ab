/*
 * Routes song calls to one of two music libraries by BgmDriver, which OpenBgm sets and the later
 * calls read, and passes effect calls to the wave player. Playing, stopping, fading and reading
 * the time need BgmOpen to be 1, while the effect calls depend on GraphicsAlive instead.
 */
#include "sound/SoundService.h"

#include "base/WindowFlags.h"
#include "sekvo.h"

SoundService::SoundService(WindowFlags& flags) : soundFlags_(flags) {}

SoundService::~SoundService() = default;

int SoundService::OpenBgm(int driver) {
    if (GraphicsAlive.load() == 0) return 0;
    BgmDriver = driver;
    if (driver == BGM_DRIVER_SEKVO) {
        svInit(SV_DEVICE_MAPPER);
        svEnableLoop(1);
    } else if (driver == BGM_DRIVER_XMIDI) {
        xmidiPlayer.Open();
    }
    BgmOpen = 1;
    return 1;
}

void SoundService::CloseBgm() {
    // Chosen by BgmDriver alone, without a look at BgmOpen: the driver starts as 0, so a close
    // before any open still calls svEnd.
    if (BgmDriver == BGM_DRIVER_SEKVO) {
        svEnd();
    } else if (BgmDriver == BGM_DRIVER_XMIDI) {
        xmidiPlayer.Close();
    }
    BgmOpen = 0;
}

int SoundService::SetBgmFile(const char* path, int song) {
    // The path is kept because XMIDI is given it only at PlayBgm, while SEKVO loads it here under
    // its number. Song 36 is past the array and is not stored, yet still reaches svLoadMID.
    if (song >= 0 && song < BGM_SONG_FILES) songFiles[song] = path ? path : "";
    if (BgmOpen == 1 && BgmDriver == BGM_DRIVER_SEKVO) svLoadMID(path, song);
    return 1;
}

int SoundService::PlayBgm(int song) {
    if (!soundFlags_.Active.load() || BgmOpen != 1) return 1;
    if (BgmDriver == BGM_DRIVER_SEKVO) {
        svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(SEKVO_LOOP_MARK));
        svPlay(song);
        svSetVolumeLevel(100);
    } else if (BgmDriver == BGM_DRIVER_XMIDI) {
        if (song >= 0 && song < BGM_SONG_FILES) xmidiPlayer.Play(songFiles[song].c_str());
    }
    return 1;
}

int SoundService::StopBgm() {
    if (BgmOpen != 1) return 1;
    if (BgmDriver == BGM_DRIVER_SEKVO) svStop();
    else if (BgmDriver == BGM_DRIVER_XMIDI) xmidiPlayer.Stop();
    return 1;
}

int SoundService::FadeOutBgm(int ms) {
    if (BgmOpen != 1) return 1;
    if (BgmDriver == BGM_DRIVER_SEKVO) svFadeControl(1, ms);
    else if (BgmDriver == BGM_DRIVER_XMIDI) xmidiPlayer.FadeOut(ms);
    return 1;
}

int SoundService::FadeInBgm(int ms) {
    if (BgmOpen != 1) return 1;
    if (BgmDriver == BGM_DRIVER_SEKVO) {
        // The XMIDI branch has no such line because XmidiPlayer::FadeIn sets volume 0 itself.
        svSetVolumeLevel(0);
        svFadeControl(2, ms);
    } else if (BgmDriver == BGM_DRIVER_XMIDI) {
        xmidiPlayer.FadeIn(ms);
    }
    return 1;
}

int SoundService::GetBgmTime() {
    if (BgmOpen != 1) return -1;
    if (BgmDriver == BGM_DRIVER_SEKVO) return svGetSpentTime(1);
    if (BgmDriver == BGM_DRIVER_XMIDI) return xmidiPlayer.Time();
    return -1;
}

int SoundService::OpenSe() {
    if (GraphicsAlive.load() == 0) return 0;
    // Quality 0 takes svInitWave's default divisor 2, a primary rate of 44100 / 2 = 22050. Calling
    // this again keeps an open player open.
    svInitWave(nullptr, 0);
    return 1;
}

int SoundService::IsSoundReady() { return GraphicsAlive.load() != 0 ? 1 : 0; }

void SoundService::LoadSe(const char* path, int slot) {
    if (GraphicsAlive.load() != 0) svLoadWaveFile(slot, path);
}

void SoundService::PlaySe(int slot) {
    if (GraphicsAlive.load() != 0) svPlayWave(slot);
}

void SoundService::ControlSe(int slot, int volume, int pan) {
    if (GraphicsAlive.load() != 0) svControlWave(slot, volume, pan);
}
