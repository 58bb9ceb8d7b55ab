// The wave player's exported functions: 32 wave slots on the library's mixer,
// and the switch for WavKey.
#include <cstdint>
#include <mutex>

#include "Mixer.h"
#include "SeqHooks.h"
#include "SoundBuffer.h"
#include "WavKey.h"
#include "WavKeyTables.h"
#include "WaveFile.h"
#include "WavePlayer.h"
#include "sekvo.h"

namespace sekvo {

namespace {

constexpr int DEVICE_RATE = 44100;

bool playerOpen = false;
int primaryRate = DEVICE_RATE / 2;
int slotBuffer[WAVE_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
std::mutex slotLock;  // the slot table against concurrent callers

int16_t Arg16(int v) { return static_cast<int16_t>(v); }
bool SlotInRange(int slot) { return slot >= 0 && slot < WAVE_SLOTS; }

void EmptySlotsLocked() {
    for (int& h : slotBuffer) {
        BufferRelease(h);
        h = -1;
    }
}

// The checks every slot function starts with: the player is open and the
// slot is one of the 32. Runs action on the slot's buffer handle (-1 when
// empty), which it may replace.
template <class Action>
int OnSlot(int slot, Action action) {
    if (!playerOpen) return SV_ERR_NO_TIMER;
    int s = Arg16(slot);
    if (!SlotInRange(s)) return SV_ERR_RANGE;
    std::lock_guard<std::mutex> g(slotLock);
    return action(slotBuffer[s]);
}

}  // namespace

bool WavePlayerOpen() { return playerOpen; }
int WavePrimaryRate() { return primaryRate; }

void WaveSlotsClear() {
    std::lock_guard<std::mutex> g(slotLock);
    EmptySlotsLocked();
}

}  // namespace sekvo

using namespace sekvo;

extern "C" {

int svInitWave(void* /*window*/, int quality) {
    int divisor;
    switch (Arg16(quality)) {
    case 1: divisor = 4; break;
    case 2: divisor = 2; break;
    case 3: divisor = 1; break;
    default: divisor = 2; break;
    }
    if (!SeqMidiOutputOpen()) WaveSlotsClear();
    if (!playerOpen) {
        // The mixer plays for the wave player as DirectSound's device did; it
        // falls back to SDL's dummy driver, so only a broken SDL refuses.
        if (!MixerOpen(DEVICE_RATE)) return SV_ERR_NO_TIMER;
        playerOpen = true;
    }
    primaryRate = DEVICE_RATE / divisor;
    return SV_OK;
}

int svEndWave(void) {
    if (!playerOpen) return SV_ERR_NO_TIMER;
    {
        std::lock_guard<std::mutex> seq(SekvoLock());
        WavKeyReset();
    }
    WaveSlotsClear();
    MixerClose();
    playerOpen = false;
    return SV_OK;
}

int svLoadWaveFile(int slot, const char* path) {
    return OnSlot(slot, [path](int& h) {
        BufferRelease(h);
        h = -1;
        WaveData wave;
        if (!ReadWaveFile(path, wave)) return SV_ERR_FILE;
        h = BufferCreate(wave);
        if (h < 0) return SV_ERR_NOT_SMF;
        return SV_OK;
    });
}

int svPlayWave(int slot) {
    return OnSlot(slot, [](int& h) {
        if (h >= 0) {
            BufferStop(h);
            BufferRewind(h);
            BufferPlay(h);
        }
        return SV_OK;
    });
}

int svControlWave(int slot, int volume, int pan) {
    int v = Arg16(volume), p = Arg16(pan);
    if (v < -10000 || v > 0 || p < -400 || p > 400) return SV_ERR_RANGE;
    return OnSlot(slot, [v, p](int& h) {
        if (h >= 0) {
            BufferSetVolume(h, v);
            BufferSetPan(h, p);
        }
        return SV_OK;
    });
}

int svStopWave(int slot) {
    return OnSlot(slot, [](int& h) {
        if (h >= 0) {
            BufferRewind(h);
            BufferStop(h);
        }
        return SV_OK;
    });
}

int svEnableWavKey(int flag, const char* path) {
    if (flag == 1) {
        if (!path || !*path) return SV_ERR_FILE;
        if (playerOpen) WavKeyEnable(path);
        return SV_OK;
    }
    if (playerOpen) {
        std::lock_guard<std::mutex> seq(SekvoLock());
        WavKeyReset();
    }
    return SV_OK;
}

}  // extern "C"
