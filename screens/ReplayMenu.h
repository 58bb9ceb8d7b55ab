// The replay menu of a ranking and the playback of a stored replay.
#pragma once

#include <cstddef>
#include <cstdint>

class Graphics;

// Runs the menu of ranking kind on course c until the player goes back.
void ReplayMenu(int course, int kind);
// flags[i] = 1 when slot i of the course's replay file of kind holds a
// replay that belongs to place i of the ranking (ReplayMatchesEntry).
void RankedReplayFlags(int course, int kind, int flags[5]);
// Loads the replay of place position into ReplayBuffer when it belongs to
// that place; otherwise the current replay is released (replayLength 0).
void LoadRankedReplay(int course, int position, int kind);

// Plays the stream in ReplayBuffer on course c. 0 when it played to its end
// and the end frame was closed, -1 when stopped or a present failed.
int PlayReplay(int course);

// Called with the car's map position after every played frame (tests).
extern void (*onReplayFrame)(int x, int y);

// The blinking "REPLAY" (shown while T div 5 is even).
void DrawReplayLabel(Graphics& g, int t);
// The recorded lap times, the current lap's row blinking.
void DrawReplayLapPanel(Graphics& g, int lap, int t, int count);
