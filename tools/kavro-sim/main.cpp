// kavro-sim: runs one race headless on the course data of a data folder,
// with scripted input and a deterministic test clock.
//
//   kavro-sim --data DIR --course N [--mode time-attack|free-run] [--laps L]
//             [--tune 0|1|2] [--frame-ms MS] [--no-wait] --input FILE
//             [--trace OUT.csv] [--replay OUT.bin]
//
// DIR is the program folder (it holds data/). Its RECORD.DAT is used when it
// has one; otherwise the records file is made from the template in a
// temporary folder, so the data folder is never written.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "SimProbe.h"
#include "app/GameWindow.h"
#include "base/Messages.h"
#include "base/Settings.h"
#include "base/Tick.h"
#include "base/WindowHost.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "course/Replays.h"
#include "course/RoadMask.h"
#include "gfx/HeadlessDisplay.h"
#include "race/Race.h"

namespace {

// A course of -1 means the option was not given, which ParseArguments reports; a tune of -1 leaves
// the tune in the settings word as it is.
struct Options {
    std::string data, input, trace, replay;
    int course = -1;
    RaceMode mode = TimeAttack;
    int laps = 0;  // 0: the course set's (TIME ATTACK) or 3 (FREE RUN)
    int tune = -1;
    long frameMs = 17;
    bool noWait = false;
};

const char* const USAGE =
    "usage: kavro-sim --data DIR --course N --input FILE [--mode time-attack|free-run]\n"
    "                 [--laps L] [--tune 0|1|2] [--frame-ms MS] [--no-wait]\n"
    "                 [--trace OUT.csv] [--replay OUT.bin]\n"
    "       kavro-sim --help | --version\n"
    "Runs one race headless on the course data of the program folder DIR, with\n"
    "the input script FILE (one input byte per line) and a test clock of MS\n"
    "milliseconds a frame (default 17). Prints the result, the lap times, the\n"
    "total and the number of racing frames.\n"
    "  --course N      course index from 0\n"
    "  --mode M        time-attack (default) or free-run\n"
    "  --laps L        lap count 1-10\n"
    "  --tune T        car tune: 0 DRIFT, 1 SEMI-DR, 2 SPEED\n"
    "  --no-wait       NO-WAIT graphic pacing\n"
    "  --trace OUT     one CSV line per racing frame\n"
    "  --replay OUT    the replay stream of a TIME ATTACK race\n";

int Fail(const std::string& text) {
    std::fprintf(stderr, "kavro-sim: %s\n", text.c_str());
    return 1;
}

// Accepts a whole string as one number. Base 0 lets the text choose: 0x10 is 16 and 010 is octal
// 8. A null or empty text fails, so a caller can pass on a missing argument unchecked, and out is
// written only on success.
bool ParseLong(const char* text, long& out) {
    if (text == nullptr || *text == '\0') return false;
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise make a
    // good number fail.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 0);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// Returns an empty string when the arguments are good, else the complaint.
std::string ParseArguments(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value it returns, so the loop does not read the value as an option. At
        // the end of the arguments it returns nullptr and i stays.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long n = 0;
        if (a == "--data") {
            const char* v = value();
            if (!v) return "--data needs a folder";
            o.data = v;
        } else if (a == "--course") {
            if (!ParseLong(value(), n) || n < 0 || n >= MAX_COURSES) return "--course needs an index 0 to 15";
            o.course = static_cast<int>(n);
        } else if (a == "--mode") {
            const char* v = value();
            if (v && std::strcmp(v, "time-attack") == 0) {
                o.mode = TimeAttack;
            } else if (v && std::strcmp(v, "free-run") == 0) {
                o.mode = FreeRun;
            } else {
                return "--mode is time-attack or free-run";
            }
        } else if (a == "--laps") {
            if (!ParseLong(value(), n) || n < 1 || n > MAX_LAPS) return "--laps needs 1 to 10";
            o.laps = static_cast<int>(n);
        } else if (a == "--tune") {
            if (!ParseLong(value(), n) || n < 0 || n > 2) return "--tune is 0, 1 or 2";
            o.tune = static_cast<int>(n);
        } else if (a == "--frame-ms") {
            if (!ParseLong(value(), n) || n < 1 || n > 60000) return "--frame-ms needs 1 to 60000";
            o.frameMs = n;
        } else if (a == "--no-wait") {
            o.noWait = true;
        } else if (a == "--input") {
            const char* v = value();
            if (!v) return "--input needs a file";
            o.input = v;
        } else if (a == "--trace") {
            const char* v = value();
            if (!v) return "--trace needs a file";
            o.trace = v;
        } else if (a == "--replay") {
            const char* v = value();
            if (!v) return "--replay needs a file";
            o.replay = v;
        } else {
            return "unknown argument " + a;
        }
    }
    // Checked after the loop because the options may come in any order.
    if (o.data.empty()) return "--data DIR is required";
    if (o.course < 0) return "--course N is required";
    if (o.input.empty()) return "--input FILE is required";
    return "";
}

// One InputBits value per line, decimal or 0x hex; blank lines and lines
// starting with '#' are skipped.
std::string ReadScript(const std::string& path, std::vector<InputBits>& script) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return "cannot open input " + path;
    char line[256];
    int number = 0;
    std::string error;
    while (std::fgets(line, sizeof line, file)) {
        ++number;
        std::string s = line;
        size_t b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos || s[b] == '#') continue;
        // The trailing newline has to go, since ParseLong refuses anything left after the digits.
        size_t e = s.find_last_not_of(" \t\r\n");
        s = s.substr(b, e - b + 1);
        long v = 0;
        if (!ParseLong(s.c_str(), v) || v < 0 || v > 255) {
            // Leaves the loop instead of returning, so the file is still closed below. The number
            // counts skipped lines too and matches what an editor shows.
            error = path + ":" + std::to_string(number) + ": not an input value 0-255";
            break;
        }
        script.push_back(static_cast<InputBits>(v));
    }
    // A folder opens but cannot be read: it is no script.
    if (error.empty() && std::ferror(file)) error = "cannot read input " + path + ": " + std::strerror(errno);
    std::fclose(file);
    return error;
}

// Prints the raw milliseconds and then minutes:seconds:milliseconds, so 83456 becomes 83456
// 1:23:456. An index of 0 leaves the number out, as the total needs.
void PrintTime(const char* label, int index, uint32_t ms) {
    if (index > 0) {
        std::printf("%s %d %u %u:%02u:%03u\n", label, index, ms, ms / 60000, (ms / 1000) % 60, ms % 1000);
    } else {
        std::printf("%s %u %u:%02u:%03u\n", label, ms, ms / 60000, (ms / 1000) % 60, ms % 1000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int info = tool::InfoOption(argc, argv, "kavro-sim", USAGE);
    if (info >= 0) return info;
    Options opt;
    std::string complaint = ParseArguments(argc, argv, opt);
    if (!complaint.empty()) return tool::UsageError("kavro-sim", complaint, USAGE);
    std::vector<InputBits> script;
    complaint = ReadScript(opt.input, script);
    if (!complaint.empty()) return Fail(complaint);

    // Loader messages become the tool's one-line complaint: their lines
    // (the fixed text, the file, the round) joined by spaces.
    std::string lastMessage;
    SetMessageSink([&](int, const char* text) {
        lastMessage.clear();
        for (const char* c = text ? text : ""; *c; ++c) {
            if (*c != '\n') lastMessage += *c;
            else if (!lastMessage.empty() && lastMessage.back() != ' ') lastMessage += ' ';
        }
        while (!lastMessage.empty() && lastMessage.back() == ' ') lastMessage.pop_back();
    });

    SetupPaths(opt.data);
    std::filesystem::path tempRecords;
    std::error_code ec;
    if (!std::filesystem::exists(opt.data + "/" + RECORD_FILE, ec)) {
        char pattern[] = "/tmp/kavro-sim-XXXXXX";
        if (!mkdtemp(pattern)) return Fail("cannot make a temporary records folder");
        tempRecords = pattern;
        recordDir = pattern;
    }
    auto cleanUp = [&]() {
        FreeReplay();
        FreeCourses();
        if (!tempRecords.empty()) std::filesystem::remove_all(tempRecords, ec);
    };
    if (LoadRoadMask(ROAD_MASK_FILE) != 0) {
        cleanUp();
        return Fail("cannot load the road mask: " + lastMessage);
    }
    if (LoadCourses(RECORD_FILE) != 0) {
        // Without a records file the courses are read from a copy of the
        // template: a fault in it is the template's.
        const std::string copy = tempRecords.empty() ? std::string() : recordDir + "/" + RECORD_FILE;
        const size_t at = copy.empty() ? std::string::npos : lastMessage.find(copy);
        std::string templateName = RECORD_FILE;
        templateName.back() = '_';
        if (at != std::string::npos) lastMessage.replace(at, copy.size(), installDir + "/data/" + templateName);
        if (lastMessage.empty()) lastMessage = opt.data;
        cleanUp();
        return Fail("cannot load the courses: " + lastMessage);
    }
    if (opt.course >= CourseTable.courseCount) {
        int count = CourseTable.courseCount;
        cleanUp();
        return Fail("course " + std::to_string(opt.course) + " is not loaded (" + std::to_string(count) +
                    " courses)");
    }

    if (opt.tune >= 0) SetModeField(MODE_TUNE_SHIFT, 3, static_cast<uint32_t>(opt.tune));
    SetModeField(MODE_GRAPHIC_SHIFT, 3, opt.noWait ? GRAPHIC_NO_WAIT : GRAPHIC_NORMAL);
    if (opt.laps > 0) {
        if (opt.mode == TimeAttack) CourseTable.raceLaps = opt.laps;
        freeRunLaps = opt.laps;
    }

    FILE* trace = nullptr;
    if (!opt.trace.empty()) {
        trace = std::fopen(opt.trace.c_str(), "w");
        if (!trace) {
            cleanUp();
            return Fail("cannot write " + opt.trace);
        }
        SimProbe::WriteTraceHeader(trace);
    }

    // Present adds no time to a frame of 13 ms or more in window mode (its
    // 13 ms pacing is already met); shorter frames run in full screen with a
    // display that never waits for a refresh. Either way every frame lasts
    // what the probe gives it (at least MIN_FRAME_MS).
    const bool windowed = opt.frameMs >= 13;
    TestClock clock(0);
    SetTickSource(&clock);
    HeadlessDisplay display(0);
    display.refreshHz = 0;
    WindowHost host;
    int result = -2;
    bool stopped = false;
    SimProbe probe(clock, std::move(script), static_cast<uint32_t>(opt.frameMs), trace);
    {
        GameWindow window(&display, &host, windowed);
        theGameWindow = &window;
        if (window.graphics.CreateSurfaces() != 1) {
            theGameWindow = nullptr;
            cleanUp();
            return Fail("cannot create the surfaces");
        }
        GraphicsAlive = 1;
        SetRaceProbe(&probe);
        try {
            result = RunRace(opt.course, opt.mode);
        } catch (const GameThreadExit&) {
            stopped = true;
        }
        SetRaceProbe(nullptr);
        GraphicsAlive = 0;
        window.graphics.ReleaseSurfaces();
        theGameWindow = nullptr;
    }
    SetTickSource(nullptr);
    int status = 0;
    if (trace && !tool::CloseOutput(trace, "kavro-sim", opt.trace)) status = 1;

    if (stopped) {
        std::printf("result none (stopped after %llu racing frames)\n",
                    static_cast<unsigned long long>(probe.RacingFrames()));
    } else {
        std::printf("result %d\n", result);
    }
    const int laps = probe.LastRun().lapsDone < MAX_LAPS ? probe.LastRun().lapsDone : MAX_LAPS;
    uint32_t total = 0;
    for (int k = 0; k < laps; ++k) {
        PrintTime("lap", k + 1, CourseTable.lapTimes[k]);
        total += CourseTable.lapTimes[k];
    }
    PrintTime("total", 0, total);
    std::printf("frames %llu\n", static_cast<unsigned long long>(probe.RacingFrames()));

    if (!opt.replay.empty()) {
        if (ReplayBuffer == nullptr || replayLength == 0) {
            std::fprintf(stderr, "kavro-sim: no replay was recorded\n");
        } else if (FILE* out = std::fopen(opt.replay.c_str(), "wb")) {
            std::fwrite(ReplayBuffer, 1, replayLength, out);
            if (!tool::CloseOutput(out, "kavro-sim", opt.replay)) status = 1;
        } else {
            status = Fail("cannot write " + opt.replay + ": " + std::strerror(errno));
        }
    }
    cleanUp();
    if (!tool::FinishStdout("kavro-sim")) status = 1;
    return status;
}
