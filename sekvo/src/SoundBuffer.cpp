/*
 * Keeps a fixed table of playable buffers and adds the playing ones into the mixer's float
 * channels. Creating a buffer converts the wave data once to floats; duplicates share that sample
 * but have their own position and settings. The control calls only change table entries, and
 * BuffersMix reads them on the next fill, moves the positions and ends buffers that run out. One
 * lock guards the table, and an entry is free exactly when it has no sample.
 */
#include "SoundBuffer.h"

#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace sekvo {

namespace {

// A sample converted once to float frames (one or two channels).
struct Sample {
    int channels = 1;
    int rate = 22050;
    std::vector<float> frames;  // interleaved when stereo
    // Frames, not floats: 8 stereo floats are 4 frames.
    size_t Count() const { return frames.size() / size_t(channels); }
};

struct Buffer {
    std::shared_ptr<const Sample> sample;
    int volume = 0;
    int pan = 0;
    int frequency = 0;
    // Keeps its fraction between fills, so resampling continues without a jump at block borders.
    double position = 0;  // in sample frames
    bool playing = false;
    // Derived from volume and pan by UpdateGains, which must run after either changes.
    float gainLeft = 1, gainRight = 1;
    int64_t playCalled = 0;  // monotonic ns of the last BufferPlay
};

std::mutex bufferLock;
Buffer buffers[SOUND_BUFFERS];

// 2000 hundredths of a decibel are a factor of ten: -2000 gives 0.1 and -600 about 0.5. The lowest
// value gives exactly zero instead of a faint rest.
float CentibelsToGain(int cb) {
    if (cb <= VOLUME_SILENT) return 0.0f;
    return float(std::pow(10.0, cb / 2000.0));
}

// A pan to one side lowers only the other: pan 2000 leaves the right at full volume and takes the
// left to a tenth.
void UpdateGains(Buffer& b) {
    float g = CentibelsToGain(b.volume);
    b.gainLeft = g * (b.pan > 0 ? CentibelsToGain(-b.pan) : 1.0f);
    b.gainRight = g * (b.pan < 0 ? CentibelsToGain(b.pan) : 1.0f);
}

std::shared_ptr<const Sample> Convert(const WaveData& w) {
    auto s = std::make_shared<Sample>();
    s->channels = w.format.channels;
    s->rate = int(w.format.samplesPerSec);
    // Division drops an incomplete last value: 9 bytes of 16-bit data give 4 values.
    size_t count = w.bytes.size() / (w.format.bitsPerSample / 8);
    s->frames.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (w.format.bitsPerSample == 8) {
            // 8-bit data is unsigned with 128 as silence, so 0 becomes -1.0 and 255 about 0.992.
            s->frames[i] = (int(w.bytes[i]) - 128) / 128.0f;
        } else {
            // Low byte first; the cast restores the sign, so bytes 00 80 become -32768 and then
            // -1.0.
            int16_t v = int16_t(w.bytes[2 * i] | (w.bytes[2 * i + 1] << 8));
            s->frames[i] = v / 32768.0f;
        }
    }
    return s;
}

bool Valid(int h) { return h >= 0 && h < SOUND_BUFFERS && buffers[h].sample; }

// The caller holds the lock until it has stored a sample, or two callers could get the same entry.
int FreeHandle() {
    for (int h = 0; h < SOUND_BUFFERS; ++h) {
        if (!buffers[h].sample) return h;
    }
    return -1;
}

}  // namespace

int BufferCreate(const WaveData& wave) {
    if (!WaveFormatPlayable(wave.format) || wave.bytes.empty()) return -1;
    std::shared_ptr<const Sample> s = Convert(wave);  // outside the lock
    std::lock_guard<std::mutex> g(bufferLock);
    int h = FreeHandle();
    if (h < 0) return -1;
    buffers[h] = Buffer{};
    buffers[h].sample = std::move(s);
    buffers[h].frequency = int(wave.format.samplesPerSec);
    UpdateGains(buffers[h]);
    return h;
}

int BufferDuplicate(int src) {
    std::lock_guard<std::mutex> g(bufferLock);
    if (!Valid(src)) return -1;
    int h = FreeHandle();
    if (h < 0) return -1;
    buffers[h] = buffers[src];
    buffers[h].position = 0;
    buffers[h].playing = false;
    return h;
}

void BufferRelease(int h) {
    // Declared before the guard, so it is destroyed after the unlock and freeing a large sample
    // does not hold up the mix.
    std::shared_ptr<const Sample> drop;  // freed outside the lock
    std::lock_guard<std::mutex> g(bufferLock);
    if (!Valid(h)) return;
    drop = std::move(buffers[h].sample);
    buffers[h] = Buffer{};
}

bool BufferValid(int h) {
    std::lock_guard<std::mutex> g(bufferLock);
    return Valid(h);
}

// Does not rewind: a buffer that has run out needs BufferRewind first, or the next mix stops it at
// once. The time is taken before the lock, so waiting for a running mix counts towards the
// measured delay.
void BufferPlay(int h) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::lock_guard<std::mutex> g(bufferLock);
    if (!Valid(h)) return;
    buffers[h].playing = true;
    buffers[h].playCalled = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void BufferStop(int h) {
    std::lock_guard<std::mutex> g(bufferLock);
    if (Valid(h)) buffers[h].playing = false;
}

void BufferRewind(int h) {
    std::lock_guard<std::mutex> g(bufferLock);
    if (Valid(h)) buffers[h].position = 0;
}

bool BufferPlaying(int h) {
    std::lock_guard<std::mutex> g(bufferLock);
    return Valid(h) && buffers[h].playing;
}

int BufferPosition(int h) {
    std::lock_guard<std::mutex> g(bufferLock);
    return Valid(h) ? int(buffers[h].position) : 0;
}

void BufferSetVolume(int h, int cb) {
    std::lock_guard<std::mutex> g(bufferLock);
    if (!Valid(h)) return;
    buffers[h].volume = cb < VOLUME_SILENT ? VOLUME_SILENT : cb > 0 ? 0 : cb;
    UpdateGains(buffers[h]);
}

int BufferVolume(int h) {
    std::lock_guard<std::mutex> g(bufferLock);
    return Valid(h) ? buffers[h].volume : VOLUME_SILENT;
}

void BufferSetPan(int h, int cb) {
    std::lock_guard<std::mutex> g(bufferLock);
    if (!Valid(h)) return;
    // Pan runs from -10000 to 10000, unlike the volume, which stops at 0.
    buffers[h].pan = cb < VOLUME_SILENT ? VOLUME_SILENT : cb > -VOLUME_SILENT ? -VOLUME_SILENT : cb;
    UpdateGains(buffers[h]);
}

void BufferSetFrequency(int h, int hz) {
    std::lock_guard<std::mutex> g(bufferLock);
    if (!Valid(h)) return;
    buffers[h].frequency = hz < 100 ? 100 : hz > 200000 ? 200000 : hz;
}

int BuffersMix(float* left, float* right, int frames, int outRate, int64_t* playCalls) {
    std::lock_guard<std::mutex> g(bufferLock);
    int started = 0;
    for (Buffer& b : buffers) {
        if (!b.playing || !b.sample) continue;
        // Position 0 means that the first frame falls into this mix. Each buffer adds at most one
        // entry, so SOUND_BUFFERS places are enough.
        if (playCalls && b.position == 0 && b.playCalled != 0) playCalls[started++] = b.playCalled;
        const Sample& s = *b.sample;
        const size_t count = s.Count();
        // Sample frames per output frame: 22050 Hz into 44100 Hz gives 0.5, so position 2.5 is
        // halfway between frames 2 and 3.
        const double step = double(b.frequency) / outRate;
        const float* f = s.frames.data();
        for (int i = 0; i < frames; ++i) {
            size_t k = size_t(b.position);
            if (k >= count) {
                b.playing = false;
                break;
            }
            double frac = b.position - double(k);
            // The last frame has no successor and is blended with itself, which avoids reading
            // past the end.
            size_t k1 = k + 1 < count ? k + 1 : k;
            float l, r;
            if (s.channels == 1) {
                l = r = float(f[k] + (f[k1] - f[k]) * frac);
            } else {
                l = float(f[2 * k] + (f[2 * k1] - f[2 * k]) * frac);
                r = float(f[2 * k + 1] + (f[2 * k1 + 1] - f[2 * k + 1]) * frac);
            }
            left[i] += l * b.gainLeft;
            right[i] += r * b.gainRight;
            b.position += step;
        }
        // Catches a buffer that ends exactly with the block, so BufferPlaying does not report it
        // until the next fill.
        if (size_t(b.position) >= count) b.playing = false;
    }
    return started;
}

}  // namespace sekvo
