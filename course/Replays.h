// Replay files: per course a lap-time file ("LP") and a total-time file
// ("TT"), five slots each, following the places of the matching ranking.
// File (little-endian words): 0, N = 5, V, L[0..4], then per slot V lap
// times and L - 4V bytes of replay stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "course/CourseModel.h"
#include "course/ReplaceFile.h"

constexpr uint32_t REPLAY_CAPACITY = 108000;  // bytes of the race's recording buffer
constexpr int REPLAY_SLOTS = 5;
constexpr int REPLAY_LAP = 0;    // kind: lap-time ranking, "LP"
constexpr int REPLAY_TOTAL = 1;  // kind: total-time ranking, "TT"
// The largest replay file: the header, then five slots of ten lap times and
// a full recording each. A larger file is refused unread.
constexpr size_t MAX_REPLAY_FILE_SIZE = 12 + 4 * REPLAY_SLOTS + REPLAY_SLOTS * (4 * MAX_LAPS + REPLAY_CAPACITY);
constexpr const char* BAD_REPLAY_SUFFIX = ".bad";  // an unusable file moved aside by SaveReplay

// The current replay: the race records into it, LoadReplay fills it for
// playback. The buffer is allocated with new uint8_t[] (new (std::nothrow)
// uint8_t[REPLAY_CAPACITY] by the race) and released by FreeReplay.
extern uint8_t* ReplayBuffer;
extern uint32_t replayLength;
extern int replayLapCount;                 // V of the loaded replay
extern uint32_t replayLapTimes[MAX_LAPS];  // its lap times

// Where a course set keeps its replay files: its record folder, the prefix
// of their names, and the laps of a new file.
struct ReplayFiles {
    std::string recordDir;
    std::string prefix;  // coursePrefix
    int raceLaps = 1;    // the set's raceLaps; a new file holds it kept to 1..MAX_LAPS
};
// The game's: recordDir, CourseTable.coursePrefix and CourseTable.raceLaps.
ReplayFiles GameReplayFiles();
// What a save stores: a stream and the first V of the race's lap times.
struct ReplayRecording {
    const uint8_t* stream = nullptr;
    uint32_t length = 0;
    const uint32_t* lapTimes = nullptr;  // MAX_LAPS entries
};

// Each function below that takes no ReplayFiles works on the game's, and
// SaveReplay stores the current replay with CourseTable.lapTimes.

// recordDir + "/record/" + prefix + "LP"/"TT" + round as %02d + ".REP".
std::string ReplayPath(const ReplayFiles& files, int course, int kind);
std::string ReplayPath(int course, int kind);

// flags[i] = 1 when slot i holds a stream. 0 when the file was read; -1 and
// all flags 0 when it is missing or unusable.
int QueryReplays(const ReplayFiles& files, int course, int kind, int flags[REPLAY_SLOTS]);
int QueryReplays(int course, int kind, int flags[REPLAY_SLOTS]);
// Releases the current replay and loads slot position. 0, or -1 when the
// file is missing or unusable.
int LoadReplay(int course, int position, int kind);
// Stores ReplayBuffer and the first V lapTimes into slot position, moving
// the later slots down. The file is written to a temporary file in the same
// folder and renamed over the old one. An existing file that cannot be used
// is renamed to its name plus ".bad". A new file starts from five empty
// slots of V = RaceLapCount() lap times. 0, or -1 (the old file unchanged).
int SaveReplay(int course, int position, int kind);
// SaveReplay in two steps, for a race's saves that must land together:
// PrepareReplay writes the new file beside the old one and puts it on disk
// (0, or -1 with nothing left behind); CommitReplay renames it into place,
// moving an unusable old file aside first (0, or -1 with the old file
// unchanged); AbandonReplay drops it.
struct PendingReplay {
    ReplaceFile file;
    bool moveAside = false;  // the old file is unusable: it becomes <name>.bad
};
int PrepareReplay(const ReplayFiles& files, const ReplayRecording& recording, int course, int position, int kind,
                  PendingReplay& pending);
int PrepareReplay(int course, int position, int kind, PendingReplay& pending);
int CommitReplay(PendingReplay& pending);
void AbandonReplay(PendingReplay& pending);
// Releases ReplayBuffer; replayLength = 0.
void FreeReplay();
// Copies slot position of a replay file (its stream and its V lap times)
// without touching the current replay. 0, or -1 when the file is missing or
// unusable; an empty slot gives 0 with an empty stream.
int ReadReplaySlot(const ReplayFiles& files, int course, int position, int kind, std::vector<uint8_t>& stream,
                   uint32_t lapTimes[MAX_LAPS], int& lapCount);
int ReadReplaySlot(int course, int position, int kind, std::vector<uint8_t>& stream,
                   uint32_t lapTimes[MAX_LAPS], int& lapCount);

// True when a replay with these lap times belongs to ranking entry (kind
// REPLAY_LAP or REPLAY_TOTAL): the entry holds a time, and it is the best
// of the lap times (lap-time ranking) or their sum (total-time ranking). A
// replay that does not belong to the entry at its place is not shown or
// driven: it was left by a save that stopped half-way, or its ranking was
// cleared.
bool ReplayMatchesEntry(int kind, const RankEntry& entry, const uint32_t* lapTimes, int lapCount);

// A replay file parsed in memory; stream pointers point into the parsed bytes.
struct ReplayFileImage {
    uint32_t lapCount = 0;                       // V
    uint32_t length[REPLAY_SLOTS] = {};          // L, 4V or more
    uint32_t lapTimes[REPLAY_SLOTS][MAX_LAPS] = {};
    const uint8_t* stream[REPLAY_SLOTS] = {};    // L - 4V bytes, or null
};
// Checks and parses a whole replay file: format word 0, N = 5, V <= 10,
// every L >= 4V with at most REPLAY_CAPACITY stream bytes, and every slot
// inside the data. 0 or -1.
int ParseReplayFile(const uint8_t* data, size_t size, ReplayFileImage& image);
