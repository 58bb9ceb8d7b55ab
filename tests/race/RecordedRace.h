// A recorded race: the course map, the settings, the frame lengths and the
// input of every racing frame, with the outcome the race core gave when it
// was recorded (result, lap times, total, frame count, replay stream).
// Stored as a small text file, one per race, in tests/fixtures/race/.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "course/CourseModel.h"
#include "input/Input.h"
#include "race/RaceRun.h"

struct RecordedRace {
    // The race.
    RaceMode mode = TimeAttack;
    int laps = 3;  // the course set's laps (TIME ATTACK) or freeRunLaps
    int tune = 0, music = 0, graphic = 0;
    std::vector<uint32_t> countdownMs{17}, racingMs{17};  // frame lengths, cycled
    // The course: walls only (the race uses nothing else of a tile).
    int width = 0, height = 0;
    std::vector<uint8_t> walls;  // width * height, 1 = wall
    int startColumn = 0, startRow = 0;
    Gate start, checkpoint;
    int timeLimit = 0, lapExtension = 0;
    std::vector<InputBits> inputs;  // racing frame k; 0 after the last

    // The outcome.
    int result = 0;
    std::vector<uint32_t> lapTimes;  // the completed laps
    uint32_t total = 0;              // sum of the lap times of a finished race
    int frames = 0;                  // racing frames
    uint32_t jams = 0;               // FrameStats.jamCount after the race
    std::vector<uint8_t> replay;     // the stream left in ReplayBuffer (TIME ATTACK)
};

// False with a message when the file cannot be read or is malformed.
bool ReadRecordedRace(const std::string& path, RecordedRace& race, std::string& error);
bool WriteRecordedRace(const std::string& path, const RecordedRace& race, const std::string& comment);

// Puts the race's course into CourseTable as course 0 (walls as code 1).
void InstallRecordedCourse(const RecordedRace& race);

// Runs the race through RunRace with its settings, frame lengths and input,
// in a full-screen harness on the test clock, and fills the outcome fields
// of out (the other fields are copied from race). With drive, the input of
// racing frame k comes from drive(k, the car as frame k - 1 left it) instead,
// and out.inputs receives what was read.
using RaceDriver = std::function<InputBits(int k, const CarState& car)>;
void ReplayRecordedRace(const RecordedRace& race, RecordedRace& out, const RaceDriver& drive = nullptr);
