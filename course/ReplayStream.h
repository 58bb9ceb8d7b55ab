// The replay stream of a TIME ATTACK race, written and read in one place.
//
// Current form (the race writes it): a 13-byte head -- 1, FF FF FF, the
// speed word, the start x and y big-endian, 0 -- then one 3-byte record per
// racing frame: dx and dy as sign and magnitude (bit 7 negative, bits 0-6
// magnitude), then the heading sector in bits 0-4 and a completed lap in
// bit 7. Older form (read for playback only): a 9-byte head with the start
// at bytes 4-7 and 2-byte frames.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int REPLAY_HEAD_SIZE = 13;
constexpr int REPLAY_RECORD_SIZE = 3;
constexpr int OLD_REPLAY_HEAD_SIZE = 9;
constexpr int OLD_REPLAY_RECORD_SIZE = 2;
// Frame records that fit behind the head in the race's recording buffer.
constexpr int REPLAY_MAX_RECORDS = 35995;
// The speed word holds trunc(SpeedFactor * REPLAY_SPEED_SCALE).
constexpr double REPLAY_SPEED_SCALE = 100000;

// Writing (the race).

// The head for a start position (x, y truncated), with the speed word 0
// until the finish writes it.
void WriteReplayHead(uint8_t* head, int startX, int startY);
// Bytes 4-7 of the head: trunc(speedFactor * 100000), little-endian.
void WriteReplaySpeed(uint8_t* head, double speedFactor);
// The three bytes of a frame record for a move from (lastX, lastY) to
// (x, y) with heading sector and lap mark.
void EncodeReplayRecord(uint8_t out[REPLAY_RECORD_SIZE], int lastX, int lastY, int x, int y, int sector, bool lap);

// Reading (playback, the ghost). Decoding never reads past length; a frame
// cut by the end of the stream is not decoded.
struct ReplayCursor {
    bool current = true;  // 3-byte frames; false: the older 2-byte form
    int startX = 0, startY = 0;
    size_t offset = 0;    // of the next frame
};
struct ReplayFrame {
    int dx = 0, dy = 0;
    int sector = 0;
    bool lap = false;
};
// False when the stream is shorter than its head.
bool ReadReplayHead(const uint8_t* stream, size_t length, ReplayCursor& cursor);
// False at the end of the stream (no whole frame left).
bool ReadReplayFrame(const uint8_t* stream, size_t length, ReplayCursor& cursor, ReplayFrame& frame);
// The SpeedFactor in a current-form head's speed word; 1.0 for the older
// form or a value that no race can have written.
double RecordedSpeedFactor(const uint8_t* stream, size_t length);
