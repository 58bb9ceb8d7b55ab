// Shared pieces of the course data tests: a scratch install folder, map members,
// archives and the messages shown.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "course/Archive.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"

namespace coursetest {

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

inline void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text)); }

// A fresh folder used as installDir and recordDir, with data/ inside.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        static int serial = 0;
        path = (std::filesystem::temp_directory_path() /
                ("kavro-course-" + std::to_string(getpid()) + "-" + std::to_string(serial++)))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path + "/data");
        SetupPaths(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Makes writes past limit bytes fail (without SIGXFSZ) while it lives: a
// disk that fills up in the middle of a file.
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t limit) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit now = old;
        now.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

// The names of the regular files in folder.
inline std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Collects the ids and texts of the messages shown while it lives.
struct MessageLog {
    std::vector<int> ids;
    std::vector<std::string> texts;
    MessageLog() {
        SetMessageSink([this](int id, const char* text) {
            ids.push_back(id);
            texts.push_back(text ? text : "");
        });
    }
    void Clear() {
        ids.clear();
        texts.clear();
    }
    ~MessageLog() { SetMessageSink(nullptr); }
};

struct MapShape {
    char kind = '2';  // '2' byte map, '3' word map
    int width = 64, height = 64;
    int checkGate = 1;
    int startColumn = 5, startRow = 7;
    uint16_t tileBase = 0;  // tile (x, y) = tileBase + x + 3y (masked to a byte for "me2")
};

inline uint16_t ShapeTile(const MapShape& s, int x, int y) {
    uint16_t t = uint16_t(s.tileBase + x + 3 * y);
    return s.kind == '2' ? uint16_t(t & 0xFF) : t;
}

inline void Put16BE(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

inline std::vector<uint8_t> MapMember(const MapShape& s) {
    std::vector<uint8_t> out = {'m', 'e', uint8_t(s.kind)};
    Put16BE(out, s.width);
    Put16BE(out, s.height);
    out.push_back(uint8_t(s.checkGate));
    out.push_back(0);
    out.push_back(0);
    Put16BE(out, s.startColumn);
    Put16BE(out, s.startRow);
    for (int i = 2; i < 16; ++i) Put16BE(out, 0x7777);
    for (int g = 0; g < 16; ++g) {
        Put16BE(out, g);        // left
        Put16BE(out, g + 1);    // top
        Put16BE(out, g + 2);    // right
        Put16BE(out, g + 3);    // bottom
        Put16BE(out, g - 8);    // dirX
        Put16BE(out, g % 2 ? 1 : -1);  // dirY
    }
    int w = s.kind == '2' ? 64 : s.width;
    int h = s.kind == '2' ? 64 : s.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint16_t t = ShapeTile(s, x, y);
            out.push_back(uint8_t(t));
            if (s.kind == '3') out.push_back(uint8_t(t >> 8));
        }
    }
    return out;
}

inline void WriteArchive(const std::string& path, const std::vector<std::vector<uint8_t>>& members) {
    ArchiveHandle a = CreateArchive(path.c_str());
    for (const auto& m : members) WriteArchiveMember(a, m.data(), uint32_t(m.size()));
    CloseArchive(a);
}

// A course block of the records file with times derived from seed.
inline std::string CourseBlock(int seed, bool oldFormat = false) {
    std::string s;
    if (oldFormat) s += "COURSE" + std::to_string(seed) + "\n";
    s += std::to_string(60 + seed) + "," + std::to_string(10 + seed) + "\n";
    for (int i = 0; i < 10; ++i) {
        if (i == 0 && seed % 2 == 0)
            s += "ACE" + std::to_string(seed) + "," + std::to_string(30000 + seed) + ",**\n";
        else
            s += "NONAME,999999,-\n";
    }
    return s + "\n";
}

}  // namespace coursetest
