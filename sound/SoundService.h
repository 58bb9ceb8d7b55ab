// The game's sound service: songs by number through SEKVO (GM) or XMIDI
// (GS, XG), effects by slot through SEKVO's wave player.
#pragma once

#include <string>

struct WindowFlags;

constexpr int BGM_SONG_FILES = 36;

// Wrapper of the XMIDI library; the fade state is process-wide.
class XmidiPlayer {
public:
    void Open();
    void Close();
    void Play(const char* path);
    void Stop();
    void FadeOut(int ms);
    void FadeIn(int ms);

    int opened = 0;
    int stopped = 0;
};

class SoundService {
public:
    explicit SoundService(WindowFlags& flags);

    int OpenBgm(int driver);
    void CloseBgm();
    int SetBgmFile(const char* path, int song);
    int PlayBgm(int song);
    int StopBgm();
    int FadeOutBgm(int ms);
    int FadeInBgm(int ms);
    int GetBgmTime();
    int OpenSe();
    int IsSoundReady();
    void LoadSe(const char* path, int slot);
    void PlaySe(int slot);
    void ControlSe(int slot, int volume, int pan);

    int BgmOpen = 0;
    int BgmDriver = 0;
    std::string songFiles[BGM_SONG_FILES];
    XmidiPlayer xmidiPlayer;

protected:
    WindowFlags& soundFlags_;
};
