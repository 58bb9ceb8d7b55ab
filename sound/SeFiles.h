// The game's six sound effects, by slot, from the data folder.
#pragma once

class SoundService;

// Slots 0-5 from installDir + "/data/gtr22.wav" and the five others, through
// the service's LoadSe.
void LoadSeFiles(SoundService& sound);
