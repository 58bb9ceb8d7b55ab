// The start of the game's sound service and its restart, in the order the
// game uses them: at start-up, after a display switch and when SETTING is left.
#pragma once

class SoundService;

// LoadBgmList(MusicType), the music driver for MusicType (GM: SEKVO, GS and
// XG: XMIDI, NONE: none), the effect player and the six effects.
void StartSoundService(SoundService& sound);
// SetBgmFile for every non-empty entry of the song list, with its index.
void RegisterSongs(SoundService& sound);
// Leaving SETTING: the music driver closed, then opened again for the
// current MusicType with its song list registered, the effects reloaded.
void RestartSoundService(SoundService& sound);
