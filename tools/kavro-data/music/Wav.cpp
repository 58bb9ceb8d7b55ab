/*
 * Builds a WAVE file in memory, a 44-byte header followed by the samples, writing each number byte
 * by byte so that it is little-endian on any host.
 */
#include "Wav.h"

static void Put32(std::vector<uint8_t>& o, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        o.push_back(uint8_t(v >> (8 * i)));
}

static void Put16(std::vector<uint8_t>& o, uint16_t v)
{
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int rate)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> o{'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows this field: 36 more header bytes and the data. 100 samples
    // make 200 data bytes and a size of 236.
    Put32(o, 36 + dataBytes);
    o.insert(o.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(o, 16);
    Put16(o, 1);                            // PCM
    Put16(o, 1);                            // mono
    Put32(o, static_cast<uint32_t>(rate));
    Put32(o, static_cast<uint32_t>(rate) * 2);
    Put16(o, 2);                            // bytes per frame
    Put16(o, 16);                           // bits per sample
    o.insert(o.end(), {'d', 'a', 't', 'a'});
    Put32(o, dataBytes);
    for (int16_t s : samples)
        Put16(o, static_cast<uint16_t>(s));
    return o;
}
