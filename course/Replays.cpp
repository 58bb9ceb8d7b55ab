// Replay files: five slots per course and ranking kind.
#include "course/Replays.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "course/Archive.h"
#include "course/CourseLoader.h"
#include "course/ReplaceFile.h"
#include "course/ReplayStream.h"

// The head and the largest number of frame records fill the recording buffer.
static_assert(REPLAY_HEAD_SIZE + REPLAY_MAX_RECORDS * REPLAY_RECORD_SIZE <= REPLAY_CAPACITY);
// 35995 records end at 13 + 107985 = 107998 bytes and one more would need 108001, so the two
// asserts pin the record limit to the buffer size from both sides.
static_assert(REPLAY_HEAD_SIZE + (REPLAY_MAX_RECORDS + 1) * REPLAY_RECORD_SIZE > REPLAY_CAPACITY);

uint8_t* ReplayBuffer = nullptr;
uint32_t replayLength = 0;
// FreeReplay leaves this and replayLapTimes alone, so they describe the current stream only after
// a LoadReplay that returned 0.
int replayLapCount = 0;
uint32_t replayLapTimes[MAX_LAPS] = {};

namespace {

constexpr size_t REPLAY_HEADER_SIZE = 12 + 4 * REPLAY_SLOTS;
// Ties the size limit in the header to the layout written here; with ten laps it is 32 + 5 * (40 +
// 108000) = 540232 bytes.
static_assert(MAX_REPLAY_FILE_SIZE == REPLAY_HEADER_SIZE + REPLAY_SLOTS * (4 * MAX_LAPS + REPLAY_CAPACITY));

uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Append32(ByteBlock& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// PrepareReplay acts differently on each result: Missing starts a new file, Unusable also moves
// the old one aside, and Failed stops the save, so that a passing shortage never displaces a good
// file.
enum class FileRead {
    Read,      // data holds the whole file
    Missing,   // there is no such file
    Unusable,  // there, but no replay file: unreadable, or larger than any can be
    Failed,    // not read for want of memory or file handles; the file may be good
};

// Reads a replay file whole. A file larger than any replay file can be is
// refused by its size, before anything is read or allocated.
FileRead ReadReplayFile(const std::string& path, ByteBlock& data) {
    data.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno == ENOENT) return FileRead::Missing;
        return errno == ENOMEM || errno == EMFILE || errno == ENFILE ? FileRead::Failed : FileRead::Unusable;
    }
    FileRead result = FileRead::Read;
    struct stat info;
    // The checks use the open handle, so they hold for the very file that is read. S_ISREG is
    // needed because a folder can be opened for reading too.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        uint64_t(info.st_size) > MAX_REPLAY_FILE_SIZE) {
        result = FileRead::Unusable;
    } else {
        try {
            data.resize(size_t(info.st_size));
        } catch (const std::bad_alloc&) {
            result = FileRead::Failed;
        }
    }
    if (result == FileRead::Read) {
        // An empty file counts as Read here; ParseReplayFile then refuses it for being shorter
        // than its header.
        size_t n = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), file);
        if (std::ferror(file)) result = FileRead::Unusable;
        data.resize(n);  // a file that shrank meanwhile reads as what is left
    }
    std::fclose(file);
    return result;
}

// Reads and parses a replay file for the readers: 0, or -1 for a missing or
// unusable file.
int ReadReplayImage(const ReplayFiles& files, int course, int kind, ByteBlock& data, ReplayFileImage& image) {
    if (ReadReplayFile(ReplayPath(files, course, kind), data) != FileRead::Read) return -1;
    // The stream pointers in image lead into data, so a caller must keep data alive and unresized
    // for as long as it uses them.
    return ParseReplayFile(data.data(), data.size(), image);
}

bool ValidSlot(int course, int kind) {
    return course >= 0 && course < MAX_COURSES && (kind == REPLAY_LAP || kind == REPLAY_TOTAL);
}

}  // namespace

ReplayFiles GameReplayFiles() { return ReplayFiles{recordDir, CourseTable.coursePrefix, CourseTable.raceLaps}; }

std::string ReplayPath(int course, int kind) { return ReplayPath(GameReplayFiles(), course, kind); }

std::string ReplayPath(const ReplayFiles& files, int course, int kind) {
    // The prefix comes from the records file: keep it to a file name.
    std::string prefix = files.prefix;
    // A slash would lead into another folder: prefix "a/b", course 0 and REPLAY_TOTAL end in
    // "a_bTT01.REP".
    for (char& c : prefix) {
        if (c == '/') c = '_';
    }
    char round[16];
    std::snprintf(round, sizeof round, "%02d", course + 1);
    return files.recordDir + "/" + RECORD_FOLDER + "/" + prefix + (kind == REPLAY_TOTAL ? "TT" : "LP") + round + ".REP";
}

int ParseReplayFile(const uint8_t* data, size_t size, ReplayFileImage& image) {
    image = ReplayFileImage{};
    if (data == nullptr || size < REPLAY_HEADER_SIZE) return -1;
    if (Load32(data) != 0 || Load32(data + 4) != REPLAY_SLOTS) return -1;
    uint32_t laps = Load32(data + 8);
    // Must come before the slot loop, because laps bounds the writes into lapTimes and keeps 4 *
    // laps small.
    if (laps > MAX_LAPS) return -1;
    image.lapCount = laps;
    // Start of the current slot's block. It never passes size, since each length is checked
    // against what is left, so size - offset cannot wrap.
    size_t offset = REPLAY_HEADER_SIZE;
    for (int i = 0; i < REPLAY_SLOTS; ++i) {
        uint32_t length = Load32(data + 12 + 4 * i);
        // The first test also guards the last one, whose subtraction would wrap for a length below
        // 4 * laps.
        if (length < 4 * laps || length > size - offset || length - 4 * laps > REPLAY_CAPACITY) return -1;
        image.length[i] = length;
        for (uint32_t k = 0; k < laps; ++k) image.lapTimes[i][k] = Load32(data + offset + 4 * k);
        // With 3 laps, slot 0 of length 12 is empty and keeps a null stream; slot 1 of length 112
        // starts at 32 + 12 = 44, and its 100 stream bytes at 56.
        if (length > 4 * laps) image.stream[i] = data + offset + 4 * laps;
        offset += length;
    }
    return 0;
}

int QueryReplays(int course, int kind, int flags[REPLAY_SLOTS]) {
    return QueryReplays(GameReplayFiles(), course, kind, flags);
}

int QueryReplays(const ReplayFiles& files, int course, int kind, int flags[REPLAY_SLOTS]) {
    for (int i = 0; i < REPLAY_SLOTS; ++i) flags[i] = 0;
    if (!ValidSlot(course, kind)) return -1;
    ByteBlock data;
    ReplayFileImage image;
    if (ReadReplayImage(files, course, kind, data, image) != 0) return -1;
    for (int i = 0; i < REPLAY_SLOTS; ++i) flags[i] = image.stream[i] != nullptr ? 1 : 0;
    return 0;
}

int LoadReplay(int course, int position, int kind) {
    // Runs before any check, so a failed load leaves no current replay rather than the previous
    // one.
    FreeReplay();
    if (!ValidSlot(course, kind) || position < 0 || position >= REPLAY_SLOTS) return -1;
    ByteBlock data;
    ReplayFileImage image;
    if (ReadReplayImage(GameReplayFiles(), course, kind, data, image) != 0) return -1;
    uint32_t length = image.length[position] - 4 * image.lapCount;
    uint8_t* stream = nullptr;
    if (length > 0) {
        // The stream needs its own copy because data ends with this function; new[] matches the
        // delete[] in FreeReplay.
        stream = new (std::nothrow) uint8_t[length];
        if (stream == nullptr) return -1;
        std::memcpy(stream, image.stream[position], length);
    }
    // The globals are set only from here on, when nothing can fail any more. An empty slot still
    // returns 0, with ReplayBuffer null and replayLength 0.
    replayLapCount = int(image.lapCount);
    std::memset(replayLapTimes, 0, sizeof replayLapTimes);
    std::memcpy(replayLapTimes, image.lapTimes[position], 4 * image.lapCount);
    ReplayBuffer = stream;
    replayLength = length;
    return 0;
}

int ReadReplaySlot(int course, int position, int kind, std::vector<uint8_t>& stream,
                   uint32_t lapTimes[MAX_LAPS], int& lapCount) {
    return ReadReplaySlot(GameReplayFiles(), course, position, kind, stream, lapTimes, lapCount);
}

int ReadReplaySlot(const ReplayFiles& files, int course, int position, int kind, std::vector<uint8_t>& stream,
                   uint32_t lapTimes[MAX_LAPS], int& lapCount) {
    stream.clear();
    lapCount = 0;
    std::memset(lapTimes, 0, sizeof(uint32_t) * MAX_LAPS);
    if (!ValidSlot(course, kind) || position < 0 || position >= REPLAY_SLOTS) return -1;
    ByteBlock data;
    ReplayFileImage image;
    if (ReadReplayImage(files, course, kind, data, image) != 0) return -1;
    lapCount = int(image.lapCount);
    std::memcpy(lapTimes, image.lapTimes[position], 4 * image.lapCount);
    // The pointer test keeps an empty slot apart; its lap times are still handed out.
    if (image.stream[position] != nullptr)
        stream.assign(image.stream[position], image.stream[position] + (image.length[position] - 4 * image.lapCount));
    return 0;
}

int SaveReplay(int course, int position, int kind) {
    PendingReplay pending;
    // A failed PrepareReplay has already removed its temporary file, so there is nothing to
    // abandon.
    if (PrepareReplay(course, position, kind, pending) != 0) return -1;
    return CommitReplay(pending);
}

int PrepareReplay(int course, int position, int kind, PendingReplay& pending) {
    // Only pointers are passed. The recording must last until PrepareReplay returns; after that
    // its bytes are in the temporary file and ReplayBuffer may be freed before the commit.
    return PrepareReplay(GameReplayFiles(), ReplayRecording{ReplayBuffer, replayLength, CourseTable.lapTimes}, course,
                         position, kind, pending);
}

int PrepareReplay(const ReplayFiles& files, const ReplayRecording& recording, int course, int position, int kind,
                  PendingReplay& pending) {
    // This forgets a temporary file that pending may still hold without closing or removing it, so
    // commit or abandon an earlier save first.
    pending = PendingReplay{};
    if (recording.stream == nullptr || recording.length == 0 || recording.length > REPLAY_CAPACITY) return -1;
    if (recording.lapTimes == nullptr) return -1;
    if (!ValidSlot(course, kind) || position < 0 || position >= REPLAY_SLOTS) return -1;
    std::string path = ReplayPath(files, course, kind);

    ByteBlock old;
    ReplayFileImage image;
    FileRead read = ReadReplayFile(path, old);
    if (read == FileRead::Failed) return -1;
    if (read == FileRead::Read && ParseReplayFile(old.data(), old.size(), image) != 0) read = FileRead::Unusable;
    if (read != FileRead::Read) {
        // No file, or one that cannot be used: start from five empty slots.
        // An unusable file is moved aside below rather than blocking every
        // later save of this course and kind.
        image = ReplayFileImage{};
        image.lapCount = uint32_t(ClampLapCount(files.raceLaps));  // the laps the race ran
        // A length of just the lap times with a null stream is how an empty slot looks, and
        // ParseReplayFile accepts it later.
        for (uint32_t& length : image.length) length = 4 * image.lapCount;
    }
    // A usable old file keeps its own lap count whatever files.raceLaps says, because one V
    // governs the layout of all five slots.
    uint32_t laps = image.lapCount;

    // Runs from the last place upwards so that no slot is overwritten before it is copied: for
    // position 2, slot 3 goes to 4, then 2 to 3, and the old slot 4 drops out. For position 4
    // nothing moves and the slot is simply replaced.
    for (int k = REPLAY_SLOTS - 2; k >= position; --k) {
        image.length[k + 1] = image.length[k];
        image.stream[k + 1] = image.stream[k];
        std::memcpy(image.lapTimes[k + 1], image.lapTimes[k], sizeof image.lapTimes[k]);
    }
    image.length[position] = recording.length + 4 * laps;
    // Borrowed, like the moved streams that point into old, so old and the recording must stay
    // untouched until out is filled.
    image.stream[position] = recording.stream;
    std::memset(image.lapTimes[position], 0, sizeof image.lapTimes[position]);
    std::memcpy(image.lapTimes[position], recording.lapTimes, 4 * laps);

    ByteBlock out;
    try {
        // The whole file is built in memory before BeginReplace, so running out of memory leaves
        // no temporary file to clean up. With V = 3 and a single 100-byte stream the total is 32 +
        // 5 * 12 + 100 = 192.
        size_t total = REPLAY_HEADER_SIZE;
        for (uint32_t length : image.length) total += length;
        out.reserve(total);
        Append32(out, 0);
        Append32(out, REPLAY_SLOTS);
        Append32(out, laps);
        for (uint32_t length : image.length) Append32(out, length);
        for (int i = 0; i < REPLAY_SLOTS; ++i) {
            for (uint32_t k = 0; k < laps; ++k) Append32(out, image.lapTimes[i][k]);
            if (image.stream[i] != nullptr) out.insert(out.end(), image.stream[i], image.stream[i] + (image.length[i] - 4 * laps));
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }

    ReplaceFile& file = pending.file;
    if (!BeginReplace(path, file)) return -1;
    if (std::fwrite(out.data(), 1, out.size(), file.file) != out.size()) {
        AbandonReplace(file);
        return -1;
    }
    // Only noted here; the rename waits for CommitReplay, so an abandoned save leaves the unusable
    // file under its own name.
    pending.moveAside = read == FileRead::Unusable;
    return SyncReplace(file);
}

int CommitReplay(PendingReplay& pending) {
    const std::string& path = pending.file.path;
    // The unusable file is kept as it was, under its name plus ".bad".
    if (pending.moveAside && std::rename(path.c_str(), (path + BAD_REPLAY_SUFFIX).c_str()) != 0) {
        // Going on would let CommitReplace rename the new file over the one that was to be kept.
        AbandonReplace(pending.file);
        return -1;
    }
    // Cleared so that a repeated call cannot move the newly saved file aside; CommitReplace then
    // returns -1, having no temporary file left.
    pending.moveAside = false;
    return CommitReplace(pending.file);
}

void AbandonReplay(PendingReplay& pending) {
    // After a commit there is no temporary file left, so a late call changes nothing on disk.
    AbandonReplace(pending.file);
    pending.moveAside = false;
}

bool ReplayMatchesEntry(int kind, const RankEntry& entry, const uint32_t* lapTimes, int lapCount) {
    // Without the lower bound, zero laps would leave best at 0xFFFFFFFF and total at 0, and either
    // could equal an entry's time by accident.
    if (entry.IsEmpty() || lapTimes == nullptr || lapCount < 1 || lapCount > MAX_LAPS) return false;
    uint32_t best = 0xFFFFFFFFu, total = 0;
    for (int k = 0; k < lapCount; ++k) {
        if (lapTimes[k] < best) best = lapTimes[k];
        total += lapTimes[k];
    }
    // Lap times 3000, 2800 and 3100 match a lap entry of 2800 or a total entry of 8900. The match
    // must be exact, and any kind but REPLAY_LAP is compared with the sum.
    return entry.time == (kind == REPLAY_LAP ? best : total);
}

void FreeReplay() {
    // Deleting null does nothing, so repeated calls are fine. Pointers taken from ReplayBuffer
    // earlier, such as a ReplayRecording's stream, are invalid afterwards.
    delete[] ReplayBuffer;
    ReplayBuffer = nullptr;
    replayLength = 0;
}
