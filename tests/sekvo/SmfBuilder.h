// Builds small Standard MIDI Files in memory and writes them for svLoadMID.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace sekvo_test {

using Bytes = std::vector<uint8_t>;

// Stores seven bits per byte, low group first into tmp, then copies them out reversed so the high
// group leads; every byte but the last carries 0x80. 960 becomes 87 40.
inline void PutVarLen(Bytes& out, uint32_t v) {
  uint8_t tmp[5];
  int n = 0;
  // Done before the loop so that zero still yields one byte, 00.
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
  while (n) out.push_back(tmp[--n]);
}

// Writes only the low bytes of v, highest first, and drops the rest: 480 in two bytes is 01 E0.
inline void PutBe(Bytes& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One track: events appended with their delta times.
struct TrackBuilder {
  Bytes data;
  TrackBuilder& Ev(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    PutVarLen(data, delta);
    data.insert(data.end(), bytes);
    return *this;
  }
  TrackBuilder& Meta(uint32_t delta, uint8_t type, const Bytes& payload) {
    PutVarLen(data, delta);
    data.push_back(0xFF);
    data.push_back(type);
    PutVarLen(data, static_cast<uint32_t>(payload.size()));
    data.insert(data.end(), payload.begin(), payload.end());
    return *this;
  }
  TrackBuilder& Text(uint32_t delta, const std::string& text) {
    return Meta(delta, 0x01, Bytes(text.begin(), text.end()));
  }
  TrackBuilder& Tempo(uint32_t delta, uint32_t usPerQuarter) {
    // Three bytes, so bits above 24 are lost; 500000 gives 07 A1 20.
    return Meta(delta, 0x51, {uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)});
  }
  TrackBuilder& End(uint32_t delta = 0) { return Meta(delta, 0x2F, {}); }
  // Adds no delta time; the caller must include it where the format needs one.
  TrackBuilder& Raw(std::initializer_list<uint8_t> bytes) {
    data.insert(data.end(), bytes);
    return *this;
  }
};

inline Bytes Smf(int division, const std::vector<TrackBuilder>& tracks, int format = 1) {
  Bytes out = {'M', 'T', 'h', 'd'};
  PutBe(out, 6, 4);
  PutBe(out, static_cast<uint32_t>(format), 2);
  PutBe(out, static_cast<uint32_t>(tracks.size()), 2);
  PutBe(out, static_cast<uint32_t>(division), 2);
  for (const TrackBuilder& t : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The length comes from the data as built; no end event is added here, so call End first.
    PutBe(out, static_cast<uint32_t>(t.data.size()), 4);
    out.insert(out.end(), t.data.begin(), t.data.end());
  }
  return out;
}

// The process id keeps parallel test processes apart; within one process, the same name overwrites
// the earlier file.
inline std::string WriteTemp(const Bytes& bytes, const std::string& name = "song.mid") {
  std::string path = testing::TempDir() + "sekvo_" + std::to_string(::getpid()) + "_" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  // ASSERT_NE would not compile in a function that returns a value.
  EXPECT_NE(f, nullptr);
  if (f) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

}  // namespace sekvo_test
