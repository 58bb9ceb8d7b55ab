// Result codes of the interface, pause and stop, and damaged song images.
#include <cstring>
#include <string>

#include "SekvoFixture.h"

namespace sekvo_test {
namespace {

using Api = SekvoTest;

// One note held for 960 ticks. At division 96 and the default tempo a tick lasts 5.208 ms, so the
// note-off comes about five seconds in, and tests that pause or stop after 20 or 100 ms still find
// the song playing.
Bytes Simple() { return Smf(96, {TrackBuilder().Ev(0, {0x90, 60, 100}).Ev(960, {0x80, 60, 0}).End()}); }

TEST_F(Api, InitSendsTheChannelDefaultsAndRefusesAnUnopenableDevice) {
  // The fixture has already opened the library, so it is closed and the capture cleared first; the
  // count below then covers this svInit alone.
  svEnd();
  sekvo::TestClearCaptured();
  ASSERT_EQ(svInit(-1), SV_OK);
  auto all = Messages();
  // Three controllers (07, 0A, 0B) on 16 channels give 48 messages, sent channel by channel, so
  // index 47 is the last controller of channel 15.
  ASSERT_EQ(all.size(), 48u);
  EXPECT_EQ(all[0], "S B0 07 3F");
  EXPECT_EQ(all[1], "S B0 0A 3F");
  EXPECT_EQ(all[2], "S B0 0B 3F");
  EXPECT_EQ(all[47], "S BF 0B 3F");
  EXPECT_EQ(svGetCurSong(), -1);
  EXPECT_EQ(svGetVolumeLevel(), 100);

  sekvo::TestCaptureRefuseOpen(true);
  EXPECT_EQ(svInit(-1), SV_ERR_MIDI_OUT);
  sekvo::TestCaptureRefuseOpen(false);
  // The refusal is already lifted here, but the failed svInit left no open device and sending does
  // not retry the open.
  EXPECT_EQ(svSendMidiMessage(0x403C90), SV_ERR_MIDI_OUT);
  int before = svGetSpentTime(0);
  svPlay(0);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_STOPPED);
  EXPECT_EQ(svGetSpentTime(0), before);
}

TEST_F(Api, SlotFunctionsReturnTheirCodes) {
  std::string path = WriteTemp(Simple());
  // The calls run while the table is initialized, from top to bottom, and depend on each other:
  // slot 0x10001 is cut to 1, "free loaded" empties that slot, and "total of empty" then finds it
  // empty. Moving a row can change its result.
  struct Case {
    const char* what;
    int result, expected;
  } cases[] = {
      {"load slot 128", svLoadMID(path.c_str(), 128), SV_ERR_SLOT},
      {"load slot -1", svLoadMID(path.c_str(), -1), SV_ERR_SLOT},
      {"load missing file", svLoadMID("/nonexistent/x.mid", 1), SV_ERR_FILE},
      {"load no name", svLoadMID(nullptr, 1), SV_ERR_FILE},
      {"load slot 0x10001 (16-bit: 1)", svLoadMID(path.c_str(), 0x10001), SV_OK},
      {"free empty", svFreeMID(2), SV_ERR_SLOT},
      {"free out of range", svFreeMID(200), SV_ERR_SLOT},
      {"free loaded", svFreeMID(1), SV_OK},
      {"total of empty", svGetTotalTime(1), SV_ERR_SLOT},
      {"total out of range", svGetTotalTime(128), SV_ERR_SLOT},
      {"total no current", svGetTotalTime(-1), SV_ERR_SLOT},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST_F(Api, FilesThatAreNotFormat0Or1DoNotPlay) {
  Bytes format2 = Smf(96, {TrackBuilder().Ev(0, {0x90, 60, 1}).End()}, 2);
  Bytes notMidi = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0};
  Bytes division0 = Smf(0, {TrackBuilder().Ev(0, {0x90, 60, 1}).End()});
  Bytes tooShort = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0};
  for (const Bytes* b : {&format2, &notMidi, &division0, &tooShort}) {
    // Loading does not judge the content, so even the nine-byte image is accepted; svGetTotalTime
    // is what reports the bad format.
    ASSERT_EQ(svLoadMID(WriteTemp(*b).c_str(), 9), SV_OK);
    EXPECT_EQ(svGetTotalTime(9), SV_ERR_NOT_SMF);
    svPlay(9);
    EXPECT_EQ(svGetStatus(-1), SV_STATUS_STOPPED);
    // A refused svPlay does not make the slot current, which the svPlay(-1) below relies on.
    EXPECT_EQ(svGetCurSong(), -1);
  }
  svPlay(10);  // empty slot
  svPlay(-1);  // no current song
  svPlay(300);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_STOPPED);
  Tick(50);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Api, ThePlayingSlotIsProtected) {
  Play(Simple(), 4);
  EXPECT_EQ(svGetCurSong(), 4);
  EXPECT_EQ(svFreeMID(4), SV_ERR_PLAYING);
  svStop();
  EXPECT_EQ(svFreeMID(4), SV_OK);
  // Freeing the image keeps the song number, so a current song does not imply a loaded slot.
  EXPECT_EQ(svGetCurSong(), 4);
  // Loading into the playing slot stops the song first.
  Play(Simple(), 4);
  Tick(20);
  ASSERT_EQ(svLoadMID(WriteTemp(Simple()).c_str(), 4), SV_OK);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_STOPPED);
  EXPECT_EQ(svGetStatus(0), SV_STATUS_STOPPED);
  auto all = Messages();
  // Only the last 16 messages are compared, because the note-on at 6 ms was captured before them.
  EXPECT_EQ(std::vector<std::string>(all.end() - 16, all.end()), AllSoundOff());
}

TEST_F(Api, FreeingAPausedSongStopsItsTracks) {
  // The tracks read from the image: after it is gone, resuming must play nothing.
  Play(Simple(), 4);
  Tick(20);
  svMute();
  EXPECT_EQ(svFreeMID(4), SV_OK);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_STOPPED);
  svResume();
  sekvo::TestClearCaptured();
  Tick(2000);
  EXPECT_TRUE(Messages().empty());
  // Slot 4 is still the current song but holds no image, so there is nothing to seek in.
  EXPECT_EQ(svSeekToPos(0), SV_ERR_SLOT);
}

TEST_F(Api, MuteResumeAndStop) {
  Play(Simple());
  Tick(100);
  sekvo::TestClearCaptured();
  EXPECT_EQ(svMute(), SV_OK);
  EXPECT_EQ(Messages(), AllSoundOff());
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PAUSED);
  EXPECT_EQ(svGetStatus(0), SV_STATUS_PAUSED);
  // Index 1 counts played time and freezes during the pause; index 0 runs on with the timer.
  int spent = svGetSpentTime(1), since = svGetSpentTime(0);
  Tick(300);
  EXPECT_EQ(svGetSpentTime(1), spent);
  EXPECT_EQ(svGetSpentTime(0), since + 300);
  EXPECT_EQ(svResume(), SV_OK);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_PLAYING);
  // The note-off comes at step 961, about 5005 ms of play (the steps keep
  // their millisecond phase through the pause).
  int rest = RunToEnd();
  EXPECT_EQ(svGetSpentTime(1), spent + rest);
  EXPECT_NEAR(svGetSpentTime(1), 5005, 6);
  EXPECT_EQ(svStop(), SV_OK);
  EXPECT_EQ(svGetStatus(-1), SV_STATUS_STOPPED);
  EXPECT_EQ(svGetStatus(0), SV_STATUS_STOPPED);
}

TEST_F(Api, StatusTextsAndMessages) {
  // Accepted arguments run from -1 (the whole song) to 37; 38 is the first one refused.
  EXPECT_EQ(svGetStatus(38), -1);
  EXPECT_EQ(svGetStatus(-2), -1);
  EXPECT_EQ(svGetStatus(0xFFFF), SV_STATUS_STOPPED);  // 16-bit: -1
  EXPECT_EQ(svGetStatus(37), SV_STATUS_STOPPED);
  // The limit is 255 characters and applies to either argument.
  std::string t255(255, 'a'), t256(256, 'a');
  EXPECT_EQ(svSetEventText(t255.c_str(), "*j"), SV_OK);
  EXPECT_EQ(svSetEventText("*m", t256.c_str()), SV_ERR_TEXT_LONG);
  EXPECT_EQ(svSetEventText(t256.c_str(), "*j"), SV_ERR_TEXT_LONG);
  EXPECT_EQ(svSetVolumeLevel(0), 100);
  EXPECT_EQ(svEnableLoop(0), SV_OK);
  sekvo::TestClearCaptured();
  // The status is in the lowest byte: 0x7F3C90 goes out as 90 3C 7F.
  EXPECT_EQ(svSendMidiMessage(0x7F3C90), SV_OK);
  const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  EXPECT_EQ(svSendMidiExclusive(sysex, sizeof sysex), SV_OK);
  // A length of 0 succeeds but sends nothing, so only two messages are expected.
  EXPECT_EQ(svSendMidiExclusive(sysex, 0), SV_OK);
  std::vector<std::string> expected = {"S 90 3C 7F", "L F0 7E 7F 09 01 F7"};
  EXPECT_EQ(Messages(), expected);
}

// ---- Damaged images: the engine stays inside the image ----

TEST_F(Api, TracksThatRunPastTheImageEndThere) {
  // The damaged track is the last chunk of the image; a third declared track
  // has no chunk at all.
  struct Case {
    const char* what;
    Bytes tail;
  } cases[] = {
      {"event cut", {0, 0x90, 60, 1, 10, 0x90, 62}},
      {"delta cut", {0, 0x90, 60, 1, 0x81, 0x80}},
      {"meta length past end", {0, 0x90, 60, 1, 0, 0xFF, 0x01, 0x7F, 'x'}},
      {"sysex length past end", {0, 0x90, 60, 1, 0, 0xF0, 0x8F, 0x7F, 1}},
      {"over-long delta", {0, 0x90, 60, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"no events", {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The intact first track ends normally, so the song has a length whatever the damaged one
    // does.
    Bytes song = Smf(96, {TrackBuilder().Ev(0, {0x91, 64, 1}).End(10)});
    song.insert(song.end(), {'M', 'T', 'r', 'k', 0x7F, 0xFF, 0xFF, 0xFF});  // length far past the end
    song.insert(song.end(), c.tail.begin(), c.tail.end());
    // Byte 11 is the low byte of the header's track count.
    song[11] = 3;
    ASSERT_EQ(svLoadMID(WriteTemp(song).c_str(), 0), SV_OK);
    EXPECT_GT(svGetTotalTime(0), 0);
    svPlay(0);
    // RunToEnd returns -1 at its limit, so a positive result proves that the damaged track cannot
    // keep the song running.
    EXPECT_GT(RunToEnd(5000), 0);
    EXPECT_EQ(svGetStatus(1), SV_STATUS_ENDED);
    EXPECT_EQ(svGetStatus(2), SV_STATUS_ENDED);
  }
}

TEST_F(Api, ShortTempoAndMarkEventsAreIgnored) {
  TrackBuilder t;
  t.Meta(0, 0x51, {0x01, 0x00});          // two bytes only: no tempo change
  t.Meta(0, 0x7F, {0x58});                 // one byte only: no mark
  t.Ev(96, {0x90, 60, 1}).Meta(0, 0x7F, {0x58, 0x01}).End();
  // The pointer value -1 selects numbered marks. The track's 58 01 is then a jump, and since the
  // one-byte event set no mark, it is ignored and the song ends.
  svSetEventText(reinterpret_cast<const char*>(-1), reinterpret_cast<const char*>(0x5800));
  Play(Smf(96, {t}));
  // The note is on step 97: 97 x 5.208 = 505.2, so it is sent at 506 ms. An accepted tempo event
  // would shift this.
  EXPECT_EQ(RunToEnd(), 506);
  EXPECT_EQ(TicksOf("S 90 3C 01"), std::vector<uint32_t>{506});
}

TEST_F(Api, SysExLongerThanTheBufferIsNotSent) {
  // With F0 in front this makes 9001 bytes, over the 8192-byte buffer. The fill bytes 11 and 22
  // show which of the two messages was sent.
  Bytes big(9000, 0x11);
  big.back() = 0xF7;
  Bytes fits(8191, 0x22);
  fits.back() = 0xF7;
  TrackBuilder t;
  t.data.push_back(0);
  t.data.push_back(0xF0);
  PutVarLen(t.data, static_cast<uint32_t>(big.size()));
  t.data.insert(t.data.end(), big.begin(), big.end());
  t.data.push_back(0);
  t.data.push_back(0xF0);
  PutVarLen(t.data, static_cast<uint32_t>(fits.size()));
  t.data.insert(t.data.end(), fits.begin(), fits.end());
  t.Ev(0, {0x90, 60, 1}).End();
  Play(Smf(96, {t}));
  RunToEnd();
  const auto& all = sekvo::TestCaptured();
  // The dropped message must still be skipped by its full length, or the events after it would be
  // misread.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(all[0].isLong);
  EXPECT_EQ(all[0].bytes.size(), 8192u);  // F0 + 8191 bytes: exactly the buffer
  EXPECT_EQ(all[0].bytes[1], 0x22);
  EXPECT_EQ(Text(all[1]), "S 90 3C 01");
}

TEST_F(Api, HugeDeltaTimesAreMeasuredWithoutStepingThroughThem) {
  // 268435455 steps of 0.192 ms (division 10240: 48 us per tick, 4 ticks a step).
  Bytes song = Smf(10240, {TrackBuilder().Ev(0x0FFFFFFF, {0x90, 60, 1}).End()});
  ASSERT_EQ(svLoadMID(WriteTemp(song).c_str(), 0), SV_OK);
  EXPECT_NEAR(svGetTotalTime(0), 268435455 * 0.192, 2.0);
  svPlay(0);
  EXPECT_EQ(svSeekToPos(40000000), SV_OK);
  // The seek stops at step 208333334, the first to reach the target: 40000000.128 ms, cut to whole
  // milliseconds.
  EXPECT_EQ(svGetSpentTime(1), 40000000);
}

TEST_F(Api, SongWithoutTracksHasLengthOfOneStep) {
  Bytes none = Smf(96, {});
  ASSERT_EQ(svLoadMID(WriteTemp(none).c_str(), 0), SV_OK);
  // The run-through adds one step even with no track to play: 5.208 ms, cut to 5.
  EXPECT_EQ(svGetTotalTime(0), 5);
  // Nothing was played, so there is no current song to seek in.
  EXPECT_EQ(svSeekToPos(10), SV_ERR_SLOT);
}

}  // namespace
}  // namespace sekvo_test
