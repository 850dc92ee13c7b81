// SPDX-License-Identifier: GPL-3.0-or-later
// The fake device on the headless host's virtual clock: the order and timing of period,
// drain and capture notices that a half-buffer sound loop relies on.
#include "platform/media/fake_device.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/ui/host_null.h"

namespace kp::media {
namespace {

namespace host = kp::ui::null_host;

// 8000 Hz mono 16-bit: 16 bytes a millisecond, a period of 1600 bytes lasts 100 ms.
const PcmFormat kFormat{1, 8000, 16};
constexpr uint32_t kPeriod = 1600;

// Notices as "what@milliseconds since the start".
struct Log : PlaybackListener, CaptureListener {
  uint64_t start = host::Now();
  std::vector<std::string> notes;

  void Note(const std::string& what) { notes.push_back(what + "@" + std::to_string(host::Now() - start)); }
  void OnPeriodPlayed(uint64_t played) override { Note("played " + std::to_string(played)); }
  void OnDrained() override { Note("drained"); }
  void OnPeriodCaptured(uint64_t captured) override { Note("captured " + std::to_string(captured)); }
  void OnCaptureEnded(uint64_t captured) override { Note("ended " + std::to_string(captured)); }
};

std::vector<uint8_t> Ramp(size_t length) {
  std::vector<uint8_t> bytes(length);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  return bytes;
}

class FakeDeviceTest : public ::testing::Test {
 protected:
  // Moves the virtual clock in 10 ms steps, pumping the device at each one, and calls `step`
  // after each pump.
  void Run(uint32_t ms, const std::function<void()>& step = [] {}) {
    for (uint32_t t = 0; t < ms; t += 10) {
      host::AdvanceClock(10);
      device.Pump();
      step();
    }
  }

  host::Scope scope;
  FakeDevice device{host::Now};
  Log log;
};

// A streamed sound of 2.5 periods: the loop writes two periods, then refills after each period
// played; the periods come at 100 and 200 ms, the end (the partial last piece) at 250 ms, and
// no period is told past the end.
TEST_F(FakeDeviceTest, PlaysAStreamedSoundWithItsPeriodsAndEnd) {
  const auto sound = Ramp(kPeriod * 5 / 2);
  std::unique_ptr<PlaybackStream> stream;
  ASSERT_EQ(device.OpenPlayback(kFormat, kPeriod, &log, &stream), Status::kOk);
  EXPECT_EQ(stream->Writable(), 2 * kPeriod);
  size_t written = stream->Write(sound.data(), sound.size());
  EXPECT_EQ(written, 2 * kPeriod);
  Run(400, [&] {
    if (written < sound.size() && stream->Writable() > 0) {
      written += stream->Write(sound.data() + written, sound.size() - written);
      if (written == sound.size()) stream->Drain();
    }
  });
  EXPECT_EQ(log.notes, (std::vector<std::string>{"played 1600@100", "played 3200@200", "drained@250"}));
  EXPECT_EQ(device.TakePlayed(), sound);
  EXPECT_EQ(stream->PlayedBytes(), sound.size());
}

// A sound shorter than a period waits for Drain, then plays once and ends without a period.
// Pausing holds the position; resuming goes on where it stood.
TEST_F(FakeDeviceTest, ShortSoundWaitsForDrainAndPauseHolds) {
  const auto sound = Ramp(800);
  std::unique_ptr<PlaybackStream> stream;
  ASSERT_EQ(device.OpenPlayback(kFormat, kPeriod, &log, &stream), Status::kOk);
  EXPECT_EQ(stream->Write(sound.data(), sound.size()), 800u);
  Run(100);
  EXPECT_EQ(stream->PlayedBytes(), 0u);
  stream->Drain();
  Run(20);
  stream->Pause(true);
  Run(100);
  EXPECT_EQ(stream->PlayedBytes(), 320u);
  stream->Pause(false);
  Run(100);
  EXPECT_EQ(log.notes, (std::vector<std::string>{"drained@250"}));
  EXPECT_EQ(device.TakePlayed(), sound);
  EXPECT_EQ(stream->Write(sound.data(), sound.size()), 0u);  // nothing follows a drain
}

// A flush drops what is queued and a drain asked: the played count stays, playing waits for a
// period of new bytes, and those are the next played, with their periods and end.
TEST_F(FakeDeviceTest, FlushDropsWhatIsQueued) {
  const auto sound = Ramp(2 * kPeriod);
  std::unique_ptr<PlaybackStream> stream;
  ASSERT_EQ(device.OpenPlayback(kFormat, kPeriod, &log, &stream), Status::kOk);
  stream->Write(sound.data(), sound.size());
  Run(50);
  stream->Drain();
  stream->Flush();
  EXPECT_EQ(stream->PlayedBytes(), 800u);
  EXPECT_EQ(stream->Writable(), 2 * kPeriod);
  Run(100);
  EXPECT_EQ(stream->PlayedBytes(), 800u);

  const std::vector<uint8_t> next(sound.rbegin(), sound.rbegin() + 2400);
  EXPECT_EQ(stream->Write(next.data(), next.size()), next.size());
  stream->Drain();
  Run(200);
  EXPECT_EQ(log.notes, (std::vector<std::string>{"played 1600@200", "played 3200@300", "drained@300"}));
  std::vector<uint8_t> heard(sound.begin(), sound.begin() + 800);
  heard.insert(heard.end(), next.begin(), next.end());
  EXPECT_EQ(device.TakePlayed(), heard);
  EXPECT_EQ(stream->PlayedBytes(), 3200u);
}

// Writes take whole frames only and never more than two periods not played.
TEST_F(FakeDeviceTest, WritesWholeFramesWithinTwoPeriods) {
  const auto sound = Ramp(5000);
  std::unique_ptr<PlaybackStream> stream;
  ASSERT_EQ(device.OpenPlayback(PcmFormat{2, 8000, 16}, 1001, &log, &stream), Status::kOk);
  EXPECT_EQ(stream->period_bytes(), 1000u);
  EXPECT_EQ(stream->Write(sound.data(), 7), 4u);
  EXPECT_EQ(stream->Write(sound.data(), sound.size()), 1996u);
  EXPECT_EQ(stream->Writable(), 0u);
}

// Capture tells each period at its time and hands the source's bytes over in order; a stop one
// third into a period leaves that third readable and tells nothing more.
TEST_F(FakeDeviceTest, CapturesPeriodsAndThePartAfterAStop) {
  const auto source = Ramp(10000);
  device.SetCaptureSource(source);
  std::unique_ptr<CaptureStream> stream;
  ASSERT_EQ(device.OpenCapture(kFormat, kPeriod, &log, &stream), Status::kOk);
  std::vector<uint8_t> got;
  Run(200, [&] {
    std::vector<uint8_t> piece(stream->Readable());
    got.insert(got.end(), piece.begin(), piece.begin() + stream->Read(piece.data(), piece.size()));
  });
  host::AdvanceClock(30);
  stream->Stop();
  Run(100);
  EXPECT_EQ(stream->Readable(), 480u);
  std::vector<uint8_t> rest(1000);
  rest.resize(stream->Read(rest.data(), rest.size()));
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(log.notes, (std::vector<std::string>{"captured 1600@100", "captured 3200@200"}));
  EXPECT_EQ(got, std::vector<uint8_t>(source.begin(), source.begin() + 3680));
  EXPECT_EQ(stream->CapturedBytes(), 3680u);
}

// A capture of a set length (2.5 periods, as recording over a note of that length) tells its
// periods, then its end at the partial piece, and keeps exactly those bytes.
TEST_F(FakeDeviceTest, CaptureOfASetLengthEndsByItself) {
  const auto source = Ramp(10000);
  device.SetCaptureSource(source);
  std::unique_ptr<CaptureStream> stream;
  ASSERT_EQ(device.OpenCapture(kFormat, kPeriod, &log, &stream), Status::kOk);
  stream->StopAt(4001);
  std::vector<uint8_t> got;
  Run(400, [&] {
    std::vector<uint8_t> piece(stream->Readable());
    got.insert(got.end(), piece.begin(), piece.begin() + stream->Read(piece.data(), piece.size()));
  });
  EXPECT_EQ(log.notes, (std::vector<std::string>{"captured 1600@100", "captured 3200@200", "ended 4000@250"}));
  EXPECT_EQ(got, std::vector<uint8_t>(source.begin(), source.begin() + 4000));
  EXPECT_EQ(stream->CapturedBytes(), 4000u);
}

// A capture nobody reads keeps the newest two periods; after the source ends it records silence.
TEST_F(FakeDeviceTest, UnreadCaptureKeepsTheNewestTwoPeriods) {
  const auto source = Ramp(4000);
  device.SetCaptureSource(source);
  std::unique_ptr<CaptureStream> stream;
  ASSERT_EQ(device.OpenCapture(kFormat, kPeriod, &log, &stream), Status::kOk);
  Run(250);
  EXPECT_EQ(stream->CapturedBytes(), 4000u);
  std::vector<uint8_t> kept(4000);
  kept.resize(stream->Read(kept.data(), kept.size()));
  EXPECT_EQ(kept, std::vector<uint8_t>(source.begin() + 800, source.end()));
  Run(100);
  std::vector<uint8_t> silence(1600);
  EXPECT_EQ(stream->Read(silence.data(), silence.size()), 1600u);
  EXPECT_EQ(silence, std::vector<uint8_t>(1600, 0));
}

// A stream destroyed while it plays is told nothing more; refusals and bad arguments fail the open.
TEST_F(FakeDeviceTest, DestroyedStreamIsSilentAndOpensCanFail) {
  const auto sound = Ramp(3200);
  std::unique_ptr<PlaybackStream> stream;
  ASSERT_EQ(device.OpenPlayback(kFormat, kPeriod, &log, &stream), Status::kOk);
  stream->Write(sound.data(), sound.size());
  Run(50);
  stream.reset();
  Run(300);
  EXPECT_TRUE(log.notes.empty());

  device.RefuseNextOpen();
  EXPECT_EQ(device.OpenPlayback(kFormat, kPeriod, &log, &stream), Status::kStreamFailed);
  std::unique_ptr<CaptureStream> capture;
  EXPECT_EQ(device.OpenCapture(kFormat, kPeriod, &log, &capture), Status::kOk);
  EXPECT_EQ(device.OpenCapture(PcmFormat{1, 8000, 12}, kPeriod, &log, &capture), Status::kBadArgument);
  // Opening into a pointer that holds a stream ends the old one.
  EXPECT_EQ(device.OpenCapture(kFormat, kPeriod, &log, &capture), Status::kOk);
  EXPECT_EQ(device.OpenPlayback(kFormat, kPeriod, nullptr, &stream), Status::kBadArgument);
}

}  // namespace
}  // namespace kp::media
