/*
 * Turns a recorded race into text and back, and runs one again through the race core to collect a
 * fresh outcome. The reader takes one key per line, except that the map rows follow their "map"
 * line directly, and the writer puts out the same keys in an order the reader accepts, with the
 * size ahead of the map. A replay first installs the course in the global CourseTable, then hooks
 * input and frame lengths into a harness probe and calls RunRace. The outcome is gathered from the
 * probe, CourseTable, FrameStats and ReplayBuffer before the courses are freed.
 */
#include "RecordedRace.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "RaceFixture.h"
#include "base/Settings.h"
#include "course/Replays.h"
#include "race/Race.h"

namespace {

// Stops at the first token that is not a number and leaves the stream failed. The caller tells the
// two endings apart: "17 16" fails at the end of the line, "17 x" fails before it.
std::vector<uint32_t> ReadList(std::istringstream& in) {
    std::vector<uint32_t> v;
    uint32_t x;
    while (in >> x) v.push_back(x);
    return v;
}

// Puts a space before each number, so the writer adds the list straight after the key: "racing-ms"
// and {16, 17} give "racing-ms 16 17".
std::string List(const std::vector<uint32_t>& v) {
    std::string s;
    for (uint32_t x : v) s += " " + std::to_string(x);
    return s;
}

// Reads all six numbers before touching g, so a short line leaves the gate as it was. The order
// must match GateText.
bool ReadGate(std::istringstream& in, Gate& g) {
    int v[6];
    for (int& x : v)
        if (!(in >> x)) return false;
    g = Gate{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
             static_cast<int16_t>(v[3]), static_cast<int16_t>(v[4]), static_cast<int16_t>(v[5])};
    return true;
}

std::string GateText(const Gate& g) {
    char b[64];
    std::snprintf(b, sizeof b, "%d %d %d %d %d %d", g.left, g.top, g.right, g.bottom, g.dirX, g.dirY);
    return b;
}

}  // namespace

bool ReadRecordedRace(const std::string& path, RecordedRace& r, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    // Clears what an earlier read left, since walls, inputs, lap times and replay bytes are
    // appended below. A key that is absent keeps its default.
    r = RecordedRace{};
    std::string line;
    int lineNo = 0;
    // Returns false so that a branch can report and leave in one statement; the message reads like
    // "a.race:7: mode".
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(file, line)) {
        ++lineNo;
        // Map rows that begin with a wall also start with '#', but the "map" branch reads them
        // itself, so they are not taken for comments here.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "mode") {
            std::string m;
            in >> m;
            if (m != "time-attack" && m != "free-run") return fail("mode");
            r.mode = m == "free-run" ? FreeRun : TimeAttack;
        } else if (key == "laps") {
            in >> r.laps;
        } else if (key == "tune") {
            in >> r.tune;
        } else if (key == "music") {
            in >> r.music;
        } else if (key == "graphic") {
            in >> r.graphic;
        } else if (key == "countdown-ms") {
            r.countdownMs = ReadList(in);
        } else if (key == "racing-ms") {
            r.racingMs = ReadList(in);
        } else if (key == "size") {
            in >> r.width >> r.height;
        } else if (key == "start") {
            in >> r.startColumn >> r.startRow;
        } else if (key == "start-gate") {
            if (!ReadGate(in, r.start)) return fail("start-gate");
        } else if (key == "checkpoint") {
            if (!ReadGate(in, r.checkpoint)) return fail("checkpoint");
        } else if (key == "time") {
            in >> r.timeLimit >> r.lapExtension;
        } else if (key == "map") {
            // The row loop needs the dimensions, so "size" has to come earlier in the file.
            if (r.width <= 0 || r.height <= 0 || r.width > 256 || r.height > 256) return fail("size before map");
            for (int row = 0; row < r.height; ++row) {
                // Rows bypass the outer loop, so they are counted here to keep line numbers in
                // messages right.
                ++lineNo;
                if (!std::getline(file, line) || static_cast<int>(line.size()) != r.width) return fail("map row");
                for (char ch : line) r.walls.push_back(ch == '#' ? 1 : 0);
            }
        } else if (key == "input") {
            // count:bits pairs, bits in hex.
            std::string item;
            while (in >> item) {
                unsigned count = 0, bits = 0;
                if (std::sscanf(item.c_str(), "%u:%x", &count, &bits) != 2 || count > 100000) return fail("input");
                // Expands one run: "3:60 2:0" appends 0x60 three times and then 0 twice. Further
                // input lines continue the same sequence.
                r.inputs.insert(r.inputs.end(), count, static_cast<InputBits>(bits));
            }
        } else if (key == "result") {
            in >> r.result;
        } else if (key == "lap") {
            uint32_t t;
            if (!(in >> t)) return fail("lap");
            r.lapTimes.push_back(t);
        } else if (key == "total") {
            in >> r.total;
        } else if (key == "frames") {
            in >> r.frames;
        } else if (key == "jams") {
            in >> r.jams;
        } else if (key == "replay") {
            std::string hex;
            in >> hex;
            // Two digits make a byte, so "0dff" gives 13 and 255. An odd count would leave half a
            // byte at the end of the line.
            if (hex.size() % 2) return fail("replay");
            for (size_t i = 0; i < hex.size(); i += 2) {
                unsigned b;
                if (std::sscanf(hex.c_str() + i, "%2x", &b) != 1) return fail("replay");
                r.replay.push_back(static_cast<uint8_t>(b));
            }
        } else {
            return fail("unknown key " + key);
        }
        // The list and input loops run until extraction fails, which at the end of the line is
        // their normal finish. Only a failure with text still left counts as an error.
        if (in.fail() && !in.eof()) return fail("bad value for " + key);
    }
    if (r.walls.size() != static_cast<size_t>(r.width) * r.height) return fail("no map");
    if (r.countdownMs.empty() || r.racingMs.empty()) return fail("frame lengths");
    return true;
}

bool WriteRecordedRace(const std::string& path, const RecordedRace& r, const std::string& comment) {
    std::ofstream out(path);
    if (!out) return false;
    // The comment must be a single line, as text after a line break would be read back as a key.
    out << "# " << comment << "\n";
    out << "mode " << (r.mode == FreeRun ? "free-run" : "time-attack") << "\n";
    out << "laps " << r.laps << "\ntune " << r.tune << "\nmusic " << r.music << "\ngraphic " << r.graphic << "\n";
    out << "countdown-ms" << List(r.countdownMs) << "\nracing-ms" << List(r.racingMs) << "\n";
    out << "size " << r.width << " " << r.height << "\nstart " << r.startColumn << " " << r.startRow << "\n";
    out << "start-gate " << GateText(r.start) << "\ncheckpoint " << GateText(r.checkpoint) << "\n";
    out << "time " << r.timeLimit << " " << r.lapExtension << "\n";
    out << "map\n";
    for (int row = 0; row < r.height; ++row) {
        for (int col = 0; col < r.width; ++col) out << (r.walls[row * r.width + col] ? '#' : '.');
        out << "\n";
    }
    // Run-length encodes the input, at most twelve runs to a line. The inner loop moves i on to
    // the start of the next run, so the frames 60 60 0 become " 2:60 1:0".
    for (size_t i = 0; i < r.inputs.size();) {
        out << "input";
        for (int items = 0; items < 12 && i < r.inputs.size(); ++items) {
            size_t j = i;
            while (j < r.inputs.size() && r.inputs[j] == r.inputs[i]) ++j;
            char b[32];
            std::snprintf(b, sizeof b, " %zu:%x", j - i, static_cast<unsigned>(r.inputs[i]));
            out << b;
            i = j;
        }
        out << "\n";
    }
    out << "result " << r.result << "\n";
    for (uint32_t t : r.lapTimes) out << "lap " << t << "\n";
    out << "total " << r.total << "\nframes " << r.frames << "\njams " << r.jams << "\n";
    // Splits the stream into lines of 48 bytes, which the reader joins again: 100 bytes take lines
    // of 48, 48 and 4.
    for (size_t i = 0; i < r.replay.size(); i += 48) {
        out << "replay ";
        for (size_t j = i; j < i + 48 && j < r.replay.size(); ++j) {
            char b[4];
            std::snprintf(b, sizeof b, "%02x", r.replay[j]);
            out << b;
        }
        out << "\n";
    }
    return static_cast<bool>(out);
}

void InstallRecordedCourse(const RecordedRace& r) {
    Course& course = CourseTable.courses[0];
    // Frees the old tiles first, because the assignment below overwrites the pointer to them.
    delete[] course.tiles;
    course = Course{};
    course.width = r.width;
    course.height = r.height;
    // Allocates one row more than the map has; the second loop fills it with FILLER_TILE, starting
    // just past the last map cell.
    course.tiles = new uint16_t[r.width * (r.height + 1)];
    for (int i = 0; i < r.width * r.height; ++i) course.tiles[i] = r.walls[i] ? WALL : ROAD;
    for (int i = 0; i < r.width; ++i) course.tiles[r.width * r.height + i] = FILLER_TILE;
    course.startColumn = r.startColumn;
    course.startRow = r.startRow;
    course.gates[0] = r.start;
    course.gates[1] = r.checkpoint;
    course.checkGate = 1;
    course.timeLimit = r.timeLimit;
    course.lapExtension = r.lapExtension;
    CourseTable.courseCount = 1;
    // Clears the whole mask so that nothing from an earlier course remains, then marks the wall
    // code alone.
    for (uint8_t& m : CourseTable.roadMask) m = 0;
    CourseTable.roadMask[WALL] = 1;
    CourseTable.raceLaps = r.mode == TimeAttack ? r.laps : 3;
}

void ReplayRecordedRace(const RecordedRace& race, RecordedRace& out, const RaceDriver& drive) {
    out = race;
    out.lapTimes.clear();
    out.replay.clear();
    InstallRecordedCourse(race);
    RaceHarness h(false);
    SetModeField(MODE_TUNE_SHIFT, 3, race.tune);
    SetModeField(MODE_MUSIC_SHIFT, 3, race.music);
    SetModeField(MODE_GRAPHIC_SHIFT, 3, race.graphic);
    freeRunLaps = race.mode == FreeRun ? race.laps : 3;
    // Starts the counters afresh, so the jamCount read after the race belongs to this run.
    FrameStats = FrameStatsType{};
    SpeedFactor = 1.0;
    const std::vector<InputBits>& inputs = race.inputs;
    if (drive) {
        out.inputs.clear();
        CarState start;
        // The middle of a 16-unit cell: column 3 gives 56.
        start.x = race.startColumn * 16 + 8;
        start.y = race.startRow * 16 + 8;
        h.probe.input = [&](int k) -> InputBits {
            // A frame asked for again gets its stored answer, so drive runs once per frame.
            // Appending works as long as frames are first asked for in order from 0.
            if (static_cast<size_t>(k) < out.inputs.size()) return out.inputs[k];
            InputBits in = drive(k, k == 0 ? start : h.probe.last.car);
            out.inputs.push_back(in);
            return in;
        };
        // Ends a driven race that does not finish by itself, by requesting escape from frame 30001
        // on.
        h.probe.onRacingFrame = [&](const RaceRun&, int k) {
            if (k > 30000) h.window.flags.EscapeRequested = true;
        };
    } else {
        h.probe.input = [&inputs](int k) -> InputBits {
            return k >= 0 && static_cast<size_t>(k) < inputs.size() ? inputs[k] : 0;
        };
    }
    const std::vector<uint32_t>& cd = race.countdownMs;
    const std::vector<uint32_t>& rc = race.racingMs;
    // Cycles through the lists, so with {16, 17} frame 3 lasts 17 ms. Neither list may be empty,
    // as the modulo would divide by zero; ReadRecordedRace refuses such a file.
    h.probe.frameMs = [&cd, &rc](RacePhase p, int k) -> uint32_t {
        if (p == RacePhase::Countdown) return cd[k % cd.size()];
        if (p == RacePhase::Racing) return rc[k % rc.size()];
        return 17;
    };
    out.result = RunRace(0, race.mode);
    const RaceRun& last = h.probe.last;
    // Copied before FreeTestCourses, and bounded by both the laps completed and the table's
    // MAX_LAPS.
    for (int k = 0; k < last.lapsDone && k < MAX_LAPS; ++k) out.lapTimes.push_back(CourseTable.lapTimes[k]);
    // Stays 0 unless the race finished; laps of 20000, 21000 and 20500 give 61500.
    out.total = 0;
    if (out.result == 0)
        for (int k = 0; k < last.totalLaps; ++k) out.total += CourseTable.lapTimes[k];
    out.frames = h.probe.racingFrames;
    out.jams = FrameStats.jamCount;
    if (ReplayBuffer != nullptr) out.replay.assign(ReplayBuffer, ReplayBuffer + replayLength);
    freeRunLaps = 3;
    FreeTestCourses();
}
