#include "course/Replays.h"

uint8_t* ReplayBuffer = nullptr;
uint32_t replayLength = 0;
int replayLapCount = 0;
uint32_t replayLapTimes[MAX_LAPS] = {};

void FreeReplay() {
    delete[] ReplayBuffer;
    ReplayBuffer = nullptr;
    replayLength = 0;
}
