#include "LevelSongs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "FileOut.h"
#include "Loudness.h"
#include "Music.h"
#include "SongGain.h"
#include "SongRender.h"

namespace {

constexpr int SETS = 3;
constexpr size_t WORKERS = 5;
constexpr double SETTLED_DB = 0.3;  // a second measurement for songs that missed by more

struct Job {
    std::string path;
    int set = 0;
    double lufs = 0;
    bool measured = false;
};

// Measures the jobs in worker processes (each library is one instance per
// process). Every worker writes "index lufs" lines into one pipe.
bool MeasureAll(std::vector<Job*>& jobs)
{
    if (jobs.empty())
        return true;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // A fixed number of workers, whatever the machine: a worker renders its
    // songs one after another in one process, and the same order on every
    // machine gives the same measurements and so the same files.
    const int workers = int(std::min<size_t>(jobs.size(), WORKERS));
    std::fflush(nullptr);
    std::vector<pid_t> pids;
    for (int w = 0; w < workers; ++w) {
        const pid_t pid = fork();
        if (pid < 0)
            break;
        if (pid == 0) {
            close(fds[0]);
            for (size_t i = size_t(w); i < jobs.size(); i += size_t(workers)) {
                songrender::Song s;
                const double lufs = songrender::RenderSong(jobs[i]->path, jobs[i]->set, s)
                                        ? loudness::IntegratedLufs(s.body, songrender::RATE)
                                        : -200.0;
                char line[64];
                const int n = std::snprintf(line, sizeof line, "%zu %.4f\n", i, lufs);
                if (write(fds[1], line, size_t(n)) != n)
                    _exit(1);
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(fds[0]);
    bool ok = pids.size() == size_t(workers);
    for (pid_t pid : pids) {
        int status = 0;
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    size_t index = 0;
    double lufs = 0;
    for (const char* p = text.c_str(); *p;) {
        int used = 0;
        if (std::sscanf(p, "%zu %lf\n%n", &index, &lufs, &used) != 2 || used == 0)
            break;
        if (index < jobs.size() && lufs > -100.0)
            jobs[index]->lufs = lufs, jobs[index]->measured = true;
        p += used;
    }
    for (const Job* j : jobs)
        ok = ok && j->measured;
    return ok;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Gives each measured song the gain to the target; the songs whose new
// values could not give all of it stay in `again`.
int ApplyGains(std::vector<Job*>& jobs, std::vector<Job*>& again)
{
    again.clear();
    for (Job* j : jobs) {
        std::vector<uint8_t> bytes;
        double applied = 0;
        const double wanted = SONG_TARGET_LUFS - j->lufs;
        if (!ReadFile(j->path, bytes) || ApplySongGain(bytes, wanted, applied) != 0) {
            std::fprintf(stderr, "kavro-data: cannot level %s\n", j->path.c_str());
            return -1;
        }
        if (WriteWholeFile(j->path, bytes) != 0)
            return -1;
        j->measured = false;
        if (std::fabs(applied - wanted) > SETTLED_DB)
            again.push_back(j);
    }
    return 0;
}

}  // namespace

int LevelSongs(const std::string& outDir)
{
    std::vector<Job> all;
    for (int set = 0; set < SETS; ++set)
        for (int song = 0; song < SONG_COUNT; ++song)
            all.push_back({outDir + "/" + SongFileName(set, song), set});
    std::vector<Job*> jobs, again;
    for (Job& j : all)
        jobs.push_back(&j);
    // The gain is exact for controller values that stay below 127; a song
    // whose values reach it is measured once more and given what is left.
    for (int pass = 0; pass < 2 && !jobs.empty(); ++pass) {
        if (!MeasureAll(jobs)) {
            std::fprintf(stderr, "kavro-data: the songs could not be rendered to set their level\n");
            return -1;
        }
        if (ApplyGains(jobs, again) != 0)
            return -1;
        jobs = again;
    }
    return 0;
}
