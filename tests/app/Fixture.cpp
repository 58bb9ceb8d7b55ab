/*
 * Builds the files and folders that the app tests run against. WriteFixtureDataSet fills dir/data
 * with an archive, a records template, a mask and pictures, leaning on the course module's own
 * writers for the archive and record formats. The record writers take a FILE, so their output goes
 * to a scratch file in a fresh temporary folder and is read back into a string. Failures come back
 * as false or an empty string.
 */
#include "Fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "course/Archive.h"
#include "course/CourseModel.h"
#include "course/Records.h"

std::string MakeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kavro-app-XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs a writable copy with its own terminating
    // NUL.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}

bool UsePrivateHome() {
    std::string home = MakeTempDir();
    if (home.empty()) return false;
    std::string config = home + "/config", data = home + "/data", runtime = home + "/run";
    mkdir(config.c_str(), 0700);
    mkdir(data.c_str(), 0700);
    mkdir(runtime.c_str(), 0700);
    // These replace inherited values for the whole process, so the call must come before code that
    // looks the folders up.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose writes out what is still buffered, so its failure counts too; calling it first closes
    // the file even after a short write.
    return std::fclose(f) == 0 && ok;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool WriteBmp(const std::string& path, int width, int height, uint32_t rgb) {
    // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16, width 16 takes
    // exactly 48.
    int stride = (width * 3 + 3) & ~3;
    uint32_t pixelBytes = static_cast<uint32_t>(stride * height);
    std::string b;
    auto u16 = [&](uint32_t v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    b += "BM";
    // 54 is the 14-byte file header plus the 40-byte info header; a 16 x 16 picture has 768 pixel
    // bytes and a file size of 822.
    u32(54 + pixelBytes); u32(0); u32(54);
    u32(40); u32(static_cast<uint32_t>(width)); u32(static_cast<uint32_t>(height));
    u16(1); u16(24); u32(0); u32(pixelBytes); u32(2835); u32(2835); u32(0); u32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // BMP stores the colour bytes as blue, green, red.
            b += char(rgb & 0xFF);
            b += char((rgb >> 8) & 0xFF);
            b += char((rgb >> 16) & 0xFF);
        }
        for (int p = width * 3; p < stride; ++p) b += '\0';
    }
    return WriteFile(path, b);
}

bool WriteBmp8(const std::string& path, int width, int height, uint32_t rgb) {
    int stride = (width + 3) & ~3;
    uint32_t pixelBytes = static_cast<uint32_t>(stride * height);
    // The two table entries of 4 bytes each move the pixels from offset 54 to 62.
    uint32_t offset = 54 + 2 * 4;
    std::string b;
    auto u16 = [&](uint32_t v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    b += "BM";
    u32(offset + pixelBytes); u32(0); u32(offset);
    u32(40); u32(static_cast<uint32_t>(width)); u32(static_cast<uint32_t>(height));
    u16(1); u16(8); u32(0); u32(pixelBytes); u32(2835); u32(2835); u32(2); u32(0);
    u32(0);  // entry 0: black
    b += char(rgb & 0xFF); b += char((rgb >> 8) & 0xFF); b += char((rgb >> 16) & 0xFF); b += '\0';
    for (int y = 0; y < height; ++y) {
        // Pixels hold table index 1; the bytes that pad the row hold 0.
        for (int x = 0; x < stride; ++x) b += char(x < width ? 1 : 0);
    }
    return WriteFile(path, b);
}

namespace {

std::vector<uint8_t> MapMember() {
    // A 234-byte header and 32 x 32 cells of 2 bytes make 2282 bytes.
    std::vector<uint8_t> m(234 + 32 * 32 * 2, 0);
    m[0] = 'm'; m[1] = 'e'; m[2] = '3';
    m[4] = 32;  // width, big-endian
    m[6] = 32;  // height
    m[11] = 4;  // start column
    m[13] = 4;  // start row
    for (size_t i = 234; i < m.size(); i += 2) m[i] = 1;
    return m;
}

// Returns count identical course blocks as text, or an empty string when the scratch file cannot
// be opened. With totals, first place in each total ranking gets 50000 instead of the 99999 that
// fills the other places.
std::string CourseBlocks(int count, bool totals) {
    std::string path = MakeTempDir() + "/blocks.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return "";
    for (int c = 0; c < count; ++c) {
        Course course;
        course.timeLimit = 60;
        course.lapExtension = 20;
        for (int r = 0; r < RANK_PLACES; ++r) {
            course.lapRanking[r].time = 99999;
            course.totalRanking[r].time = 99999;
        }
        if (totals) {
            std::snprintf(course.totalRanking[0].name, sizeof course.totalRanking[0].name, "ACE");
            course.totalRanking[0].time = 50000;
            std::snprintf(course.totalRanking[0].tag, sizeof course.totalRanking[0].tag, "**");
        }
        WriteCourseBlock(f, course);
    }
    std::fclose(f);
    std::string text;
    f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

}  // namespace

bool WriteFixtureDataSet(const std::string& dir, const FixtureOptions& options) {
    std::string data = dir + "/data";
    mkdir(data.c_str(), 0777);

    ArchiveHandle archive = CreateArchive((data + "/BSCRS.KVR").c_str());
    if (archive == INVALID_ARCHIVE) return false;
    std::vector<uint8_t> map = MapMember();
    // The count matters: sixteen maps make the bonus blocks below member 17.
    for (int c = 0; c < 16; ++c) {
        if (!WriteArchiveMember(archive, map.data(), static_cast<uint32_t>(map.size()))) return false;
    }
    if (options.bonusMember) {
        // Ten cleared courses plus these two give the 12 that the start-up test expects.
        std::string bonus = CourseBlocks(2, false);
        WriteArchiveMember(archive, reinterpret_cast<const uint8_t*>(bonus.data()),
                           static_cast<uint32_t>(bonus.size()));
    }
    if (CloseArchive(archive) != 0) return false;

    std::string header = MakeTempDir() + "/header.txt";
    FILE* f = std::fopen(header.c_str(), "w");
    if (!f) return false;
    WriteRecordsHeader(f, 3, "KV");
    std::fclose(f);
    std::string records;
    f = std::fopen(header.c_str(), "rb");
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) records.append(buf, n);
    std::fclose(f);
    // The course blocks follow the header directly in the template.
    records += CourseBlocks(options.courses, options.totalsEverywhere);
    if (!WriteFile(data + "/RECORD.DA_", records)) return false;

    std::string mask = "msk1";
    mask += char(16);
    mask += char(16);
    // One byte for each of the 16 x 16 points, after 4 tag bytes and 2 size bytes: 262 in all.
    mask += std::string(256, '\0');
    if (!WriteFile(data + "/road_kvr.msk", mask)) return false;

    if (options.bitmaps) {
        // The start-up tests look for this red on the main menu, in a window and in full screen,
        // so the colour and the 8-bit format must stay.
        if (!WriteBmp8(data + "/kavro.bmp", 16, 16, 0xFF0000)) return false;
        if (!WriteBmp(data + "/font1.bmp", 16, 16, 0xFFFFFF)) return false;
        if (!WriteBmp(data + "/road5.bmp", 16, 16, 0x00FF00)) return false;
        if (!WriteBmp(data + "/medal_d.bmp", 16, 16, 0x0000FF)) return false;
    }
    return true;
}
