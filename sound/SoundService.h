// The game's sound service: songs by number through SEKVO (GM) or XMIDI
// (GS, XG), effects by slot through SEKVO's wave player.
//
// Game thread, except StopBgm on window deactivation (window thread) and the
// XMIDI fade tick (its own 35 ms timer thread).
#pragma once

#include <string>

struct WindowFlags;

constexpr int BGM_SONG_FILES = 36;
constexpr int BGM_DRIVER_SEKVO = 0;
constexpr int BGM_DRIVER_XMIDI = 1;
constexpr int SEKVO_LOOP_MARK = 0x5800;

// Wrapper of the XMIDI library. The fade state is process-wide: one fade
// level, one step, one 35 ms timer, under one lock with the player calls.
class XmidiPlayer {
public:
    ~XmidiPlayer();
    void Open();
    void Close();
    void Play(const char* path);
    void Stop();
    void FadeOut(int ms);
    void FadeIn(int ms);
    int Time();

    int opened = 0;
    int stopped = 0;
};

// One step of the XMIDI fade (the 35 ms timer runs it; tests call it).
void XmidiFadeTick();
// Tests drive the fade tick themselves: false keeps the timer thread off.
void SetXmidiFadeTimerEnabled(bool enabled);

class SoundService {
public:
    explicit SoundService(WindowFlags& flags);
    ~SoundService();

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
