// Placeholder bodies until the sound service is written.
#include "sound/SoundService.h"

#include "app/WindowFlags.h"

void XmidiPlayer::Open() {}
void XmidiPlayer::Close() {}
void XmidiPlayer::Play(const char*) {}
void XmidiPlayer::Stop() {}
void XmidiPlayer::FadeOut(int) {}
void XmidiPlayer::FadeIn(int) {}

SoundService::SoundService(WindowFlags& flags) : soundFlags_(flags) {}
int SoundService::OpenBgm(int driver) { BgmDriver = driver; BgmOpen = 1; return 1; }
void SoundService::CloseBgm() { BgmOpen = 0; }
int SoundService::SetBgmFile(const char* path, int song) {
    if (song >= 0 && song < BGM_SONG_FILES) songFiles[song] = path ? path : "";
    return 1;
}
int SoundService::PlayBgm(int) { return 1; }
int SoundService::StopBgm() { return 1; }
int SoundService::FadeOutBgm(int) { return 1; }
int SoundService::FadeInBgm(int) { return 1; }
int SoundService::GetBgmTime() { return BgmOpen ? 0 : -1; }
int SoundService::OpenSe() { return GraphicsAlive.load() ? 1 : 0; }
int SoundService::IsSoundReady() { return GraphicsAlive.load() ? 1 : 0; }
void SoundService::LoadSe(const char*, int) {}
void SoundService::PlaySe(int) {}
void SoundService::ControlSe(int, int, int) {}
