// The replay stream: the head, the frame records and the speed word, as the
// race writes them and playback and the ghost read them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "course/ReplayStream.h"

namespace {

// A race's recording from its start position, frame by frame, against the
// bytes the stream layout gives for it: head 1, FF FF FF, the speed word
// trunc(f * 100000) little-endian, x and y big-endian, 0; then per frame
// dx and dy as sign and magnitude and the sector with the lap in bit 7.
// Read back, every frame gives its move, sector and lap again.
TEST(ReplayStream, RoundTripsEveryFieldThroughTheBytesOfTheLayout) {
    struct Move {
        int x, y, sector;
        bool lap;
    };
    const struct {
        const char* what;
        int startX, startY;
        double speedFactor;
        std::vector<Move> moves;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"17 ms frames: 17.5 / 17 gives 102941 = 0x0001921D",
         520, 1032, 17.5 / 17,
         {{517, 1034, 6, false}, {644, 907, 23, true}},
         {0x01, 0xFF, 0xFF, 0xFF, 0x1D, 0x92, 0x01, 0x00, 0x02, 0x08, 0x04, 0x08, 0x00,
          0x83, 0x02, 0x06,    // 3 left, 2 down, sector 6
          0x7F, 0xFF, 0x97}},  // 127 right, 127 up, sector 23 with a lap
        {"NO-WAIT: 100000 = 0x000186A0; a frame standing still, one moving left",
         8, 8, 1.0,
         {{8, 8, 0, true}, {7, 8, 12, false}},
         {0x01, 0xFF, 0xFF, 0xFF, 0xA0, 0x86, 0x01, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00,
          0x00, 0x00, 0x80,
          0x81, 0x00, 0x0C}},
        {"the largest start the reader keeps (13 bits) and 1.75 = 175000 = 0x0002AB98",
         8191, 4104, 1.75,
         {{8191 - 16, 4104 + 16, 18, false}},
         {0x01, 0xFF, 0xFF, 0xFF, 0x98, 0xAB, 0x02, 0x00, 0x1F, 0xFF, 0x10, 0x08, 0x00,
          0x90, 0x10, 0x12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> stream(REPLAY_HEAD_SIZE + REPLAY_RECORD_SIZE * c.moves.size());
        WriteReplayHead(stream.data(), c.startX, c.startY);
        int lastX = c.startX, lastY = c.startY;
        for (size_t i = 0; i < c.moves.size(); ++i) {
            const Move& m = c.moves[i];
            EncodeReplayRecord(stream.data() + REPLAY_HEAD_SIZE + REPLAY_RECORD_SIZE * i, lastX, lastY, m.x, m.y,
                               m.sector, m.lap);
            lastX = m.x;
            lastY = m.y;
        }
        WriteReplaySpeed(stream.data(), c.speedFactor);
        EXPECT_EQ(stream, c.bytes);

        ReplayCursor cur;
        ASSERT_TRUE(ReadReplayHead(c.bytes.data(), c.bytes.size(), cur));
        EXPECT_TRUE(cur.current);
        EXPECT_EQ(cur.startX, c.startX);
        EXPECT_EQ(cur.startY, c.startY);
        EXPECT_EQ(RecordedSpeedFactor(c.bytes.data(), c.bytes.size()),
                  static_cast<uint32_t>(c.speedFactor * 100000) / 100000.0);
        int x = cur.startX, y = cur.startY;
        for (const Move& m : c.moves) {
            ReplayFrame f;
            ASSERT_TRUE(ReadReplayFrame(c.bytes.data(), c.bytes.size(), cur, f));
            x += f.dx;
            y += f.dy;
            EXPECT_EQ(x, m.x);
            EXPECT_EQ(y, m.y);
            EXPECT_EQ(f.sector, m.sector);
            EXPECT_EQ(f.lap, m.lap);
        }
        ReplayFrame f;
        EXPECT_FALSE(ReadReplayFrame(c.bytes.data(), c.bytes.size(), cur, f)) << "past the last frame";
    }
}

TEST(ReplayStream, HeadAndSpeedWord) {
    uint8_t head[REPLAY_HEAD_SIZE];
    WriteReplayHead(head, 520, 1032);
    const uint8_t expect[REPLAY_HEAD_SIZE] = {1, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x02, 0x08, 0x04, 0x08, 0};
    for (int i = 0; i < REPLAY_HEAD_SIZE; ++i) EXPECT_EQ(head[i], expect[i]) << i;
    WriteReplaySpeed(head, 17.5 / 17);
    const uint32_t v = head[4] | head[5] << 8 | head[6] << 16 | static_cast<uint32_t>(head[7]) << 24;
    EXPECT_EQ(v, 102941u);
    EXPECT_EQ(head[8], 0x02);
}

TEST(ReplayStream, FrameRecords) {
    const struct {
        int lastX, lastY, x, y, sector;
        bool lap;
        uint8_t b0, b1, b2;
    } cases[] = {
        {520, 1032, 517, 1034, 6, false, 0x83, 0x02, 0x06},  // 3 left, 2 down
        {10, 10, 10, 10, 0, true, 0x00, 0x00, 0x80},
        {10, 10, 17, 2, 23, false, 0x07, 0x88, 0x17},
        {100, 100, 90, 108, 12, true, 0x8A, 0x08, 0x8C},
    };
    for (const auto& c : cases) {
        uint8_t out[3];
        EncodeReplayRecord(out, c.lastX, c.lastY, c.x, c.y, c.sector, c.lap);
        EXPECT_EQ(out[0], c.b0);
        EXPECT_EQ(out[1], c.b1);
        EXPECT_EQ(out[2], c.b2);
    }
}

TEST(ReplayStream, DecodesBothFormsAndStopsAtTheLastWholeFrame) {
    const uint8_t current[] = {0x01, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x01, 0x20, 0xE2, 0x10, 0,
                               0x83, 0x02, 0x06, 0x05, 0x81, 0x97, 0x01};  // last frame cut
    ReplayCursor cur;
    ASSERT_TRUE(ReadReplayHead(current, sizeof current, cur));
    EXPECT_TRUE(cur.current);
    EXPECT_EQ(cur.startX, 0x120);
    EXPECT_EQ(cur.startY, 0x210);  // the high byte keeps only its low five bits
    ReplayFrame f;
    ASSERT_TRUE(ReadReplayFrame(current, sizeof current, cur, f));
    EXPECT_EQ(f.dx, -3);
    EXPECT_EQ(f.dy, 2);
    EXPECT_EQ(f.sector, 6);
    EXPECT_FALSE(f.lap);
    ASSERT_TRUE(ReadReplayFrame(current, sizeof current, cur, f));
    EXPECT_EQ(f.dx, 5);
    EXPECT_EQ(f.dy, -1);
    EXPECT_EQ(f.sector, 23);
    EXPECT_TRUE(f.lap);
    EXPECT_FALSE(ReadReplayFrame(current, sizeof current, cur, f)) << "a frame cut by the end";

    const uint8_t older[] = {0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x40, 0x01, 0x08, 0, 0x13, 0x02, 0xB4, 0xE1};
    ASSERT_TRUE(ReadReplayHead(older, sizeof older, cur));
    EXPECT_FALSE(cur.current);
    EXPECT_EQ(cur.startX, 0x40);
    EXPECT_EQ(cur.startY, 0x108);
    ASSERT_TRUE(ReadReplayFrame(older, sizeof older, cur, f));
    EXPECT_EQ(f.dx, -3);
    EXPECT_EQ(f.dy, 2);
    EXPECT_EQ(f.sector, 0);
    ASSERT_TRUE(ReadReplayFrame(older, sizeof older, cur, f));
    EXPECT_EQ(f.dx, -4);        // 0xB4: magnitude 4, sign bit 4 set
    EXPECT_EQ(f.dy, 1);         // 0xE1: magnitude 1
    EXPECT_EQ(f.sector, 0x17);  // bits 2-4 from 0xB4 >> 5 = 5, bits 0-1 from 0xE1 >> 5 & 3 = 3
    EXPECT_TRUE(f.lap);

    for (size_t n : {size_t(0), size_t(3), size_t(12)}) {
        EXPECT_FALSE(ReadReplayHead(current, n, cur)) << "shorter than its head: " << n;
    }
    EXPECT_FALSE(ReadReplayHead(nullptr, 100, cur));
}

}  // namespace
