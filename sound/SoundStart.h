// The sound start of a game window and its restart, in the order the shell
// uses them: at start-up, after a display switch and when SETTING is left.
#pragma once

class GameWindow;

// LoadBgmList(MusicType), the music driver for MusicType (GM: SEKVO, GS and
// XG: XMIDI, NONE: none), the effect player and the six effects.
void StartSoundService(GameWindow& window);
// SetBgmFile for every non-empty entry of the song list, with its index.
void RegisterSongs(GameWindow& window);
// Leaving SETTING: the music driver closed, then opened again for the
// current MusicType with its song list registered, the effects reloaded.
void RestartSoundService(GameWindow& window);
