// SPDX-License-Identifier: GPL-3.0-or-later
// The sound server device against a private PulseAudio server with a null sink: tones played
// are recorded back from the sink's monitor (by our capture stream and by the server's own
// recorder), tones the server's own player plays are recorded by ours; frequency and length
// are checked, as are the period and drain notices, pausing and stopping.
#include "platform/media/sound_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/media/decoder.h"
#include "platform/media/tests/monitor_recording.h"
#include "platform/media/tests/private_sound_server.h"
#include "platform/media/tests/sound_checks.h"
#include "tests/support/test_support.h"

namespace kp::media {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using test::ExpectTone;
using test::kMonitor;
using test::Recorder;
using test::Sox;
using test::ToneFrequency;

// The notices of a playback stream with their times, and a wait for the end.
struct PlaybackLog : PlaybackListener {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::pair<uint64_t, Clock::time_point>> periods;
  bool drained = false;

  void OnPeriodPlayed(uint64_t played) override {
    std::lock_guard hold(lock);
    periods.emplace_back(played, Clock::now());
  }
  void OnDrained() override {
    std::lock_guard hold(lock);
    drained = true;
    changed.notify_all();
  }
  bool WaitDrained(milliseconds limit) {
    std::unique_lock hold(lock);
    return changed.wait_for(hold, limit, [&] { return drained; });
  }
};

// Writes a whole sound into a stream as room appears, then drains it.
void Feed(PlaybackStream* stream, const std::vector<uint8_t>& sound) {
  for (size_t written = 0; written < sound.size();) {
    written += stream->Write(sound.data() + written, sound.size() - written);
    std::this_thread::sleep_for(milliseconds(10));
  }
  stream->Drain();
}

// A 440 Hz tone of `seconds` in the voice notes' format (22050 Hz mono 16-bit) or another.
DecodedSound Tone(const std::string& name, double seconds, uint32_t rate = 22050, int channels = 1) {
  const auto path = kelvo::test::MakeTempDir("tone") / name;
  Sox({"-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16", path.string(), "synth",
       std::to_string(seconds), "sine", "440", "vol", "0.5"});
  DecodedSound sound;
  EXPECT_EQ(DecodeFile(path.string(), {}, &sound), Status::kOk);
  return sound;
}


class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(test::PrivateSoundServer::kProgram)) {
      GTEST_SKIP() << "no sound server program " << test::PrivateSoundServer::kProgram
                   << ": tools/install-deps installs pulseaudio";
    }
    server_ = std::make_unique<test::PrivateSoundServer>();
    device_ = server_->Connect();
    ASSERT_TRUE(device_);
  }

  // A recorder of the server's monitor, given time to start before anything plays.
  std::unique_ptr<Recorder> MonitorRecorder() {
    auto recorder = std::make_unique<Recorder>(device_.get(), kMonitor, 4800);
    if (recorder->stream()) std::this_thread::sleep_for(milliseconds(200));
    return recorder;
  }

  std::unique_ptr<test::PrivateSoundServer> server_;
  std::unique_ptr<Device> device_;
};

// A voice note of three half-buffers (1.5 s, half a second a period) streams with its periods
// half a second apart and then drains; the monitor records the tone at its length.
TEST_F(SoundServerTest, PlaysAToneThatTheMonitorRecordsBack) {
  const DecodedSound tone = Tone("tone.wav", 1.5);
  const auto recorder = MonitorRecorder();
  ASSERT_TRUE(recorder->stream());

  PlaybackLog log;
  std::unique_ptr<PlaybackStream> stream;
  const uint32_t half = tone.format.ByteRate() / 2;
  ASSERT_EQ(device_->OpenPlayback(tone.format, half, &log, &stream), Status::kOk);
  const auto start = Clock::now();
  Feed(stream.get(), tone.samples);
  ASSERT_TRUE(log.WaitDrained(milliseconds(10000)));
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(milliseconds(300));
  const std::vector<uint8_t> recording = recorder->Finish();

  EXPECT_NEAR(took, 1.5, 0.35);
  EXPECT_EQ(stream->PlayedBytes(), tone.samples.size());
  ASSERT_EQ(log.periods.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log.periods[i].first, half * (i + 1));
    EXPECT_NEAR(std::chrono::duration<double>(log.periods[i].second - start).count(), 0.5 * (i + 1), 0.3);
  }
  ExpectTone(recording, kMonitor, 1.5);

  EXPECT_FALSE(recorder->periods().empty());
}

// What our stream plays, the server's own recorder hears.
TEST_F(SoundServerTest, ServerRecorderHearsOurPlayback) {
  const DecodedSound tone = Tone("stereo.wav", 1.0, 44100, 2);
  const auto dir = kelvo::test::MakeTempDir("parec");
  const std::string recording_path = (dir / "heard.raw").string();
  std::thread recorder([&] {
    const auto run = kelvo::test::RunProgram(
        "/bin/sh", {"-c", "timeout -s INT 3 parec --raw --format=s16le --rate=48000 --channels=1 > " + recording_path},
        {{"PULSE_SERVER", server_->address()}});
    EXPECT_NE(run.exit_code, 127) << run.err;
  });
  std::this_thread::sleep_for(milliseconds(700));
  PlaybackLog log;
  std::unique_ptr<PlaybackStream> stream;
  ASSERT_EQ(device_->OpenPlayback(tone.format, tone.format.ByteRate() / 4, &log, &stream), Status::kOk);
  Feed(stream.get(), tone.samples);
  EXPECT_TRUE(log.WaitDrained(milliseconds(10000)));
  recorder.join();
  const std::string heard = kelvo::test::ReadFileBytes(recording_path);
  ExpectTone(std::vector<uint8_t>(heard.begin(), heard.end()), kMonitor, 1.0);
}

// What the server's own player plays, our capture stream records, in both channels.
TEST_F(SoundServerTest, CapturesWhatTheServerPlayerPlays) {
  const auto dir = kelvo::test::MakeTempDir("paplay");
  const std::string path = (dir / "tone.wav").string();
  Sox({"-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "0.8", "sine", "440", "vol", "0.5"});
  const PcmFormat stereo{2, 48000, 16};
  Recorder recorder(device_.get(), stereo, 9600);
  ASSERT_TRUE(recorder.stream());
  std::this_thread::sleep_for(milliseconds(200));
  const auto run = kelvo::test::RunProgram("/usr/bin/paplay", {path}, {{"PULSE_SERVER", server_->address()}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::this_thread::sleep_for(milliseconds(300));
  ExpectTone(recorder.Finish(), stereo, 0.8);
}

// A paused stream holds its position and goes on when resumed; a stopped capture tells no
// more periods and keeps the part of the period captured before the stop; a capture of a set
// length ends by itself.
TEST_F(SoundServerTest, PauseHoldsAndCaptureStops) {
  const DecodedSound tone = Tone("long.wav", 1.0);
  PlaybackLog log;
  std::unique_ptr<PlaybackStream> stream;
  ASSERT_EQ(device_->OpenPlayback(tone.format, tone.format.ByteRate() / 2, &log, &stream), Status::kOk);
  std::thread feeder([&] { Feed(stream.get(), tone.samples); });
  std::this_thread::sleep_for(milliseconds(400));
  stream->Pause(true);
  std::this_thread::sleep_for(milliseconds(50));
  const uint64_t held = stream->PlayedBytes();
  std::this_thread::sleep_for(milliseconds(400));
  EXPECT_EQ(stream->PlayedBytes(), held);
  EXPECT_GT(held, 0u);
  EXPECT_LT(held, tone.samples.size());
  stream->Pause(false);
  feeder.join();
  EXPECT_TRUE(log.WaitDrained(milliseconds(10000)));
  EXPECT_TRUE(stream->Healthy());

  // A one-second period, stopped after about 1.3 s: one period told, about 0.3 s left to read.
  struct Periods : CaptureListener {
    std::atomic<int> told{0};
    std::atomic<int64_t> ended_ms{-1};
    Clock::time_point start = Clock::now();
    void OnPeriodCaptured(uint64_t) override { ++told; }
    void OnCaptureEnded(uint64_t) override {
      ended_ms = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
    }
  } periods;
  std::unique_ptr<CaptureStream> capture;
  ASSERT_EQ(device_->OpenCapture(kMonitor, kMonitor.ByteRate(), &periods, &capture), Status::kOk);
  std::this_thread::sleep_for(milliseconds(1300));
  capture->Stop();
  const uint64_t captured = capture->CapturedBytes();
  EXPECT_NEAR(double(captured) / kMonitor.ByteRate(), 1.3, 0.3);
  EXPECT_EQ(capture->Readable(), captured);  // two periods hold it all
  std::this_thread::sleep_for(milliseconds(1000));
  EXPECT_EQ(periods.told.load(), 1);

  EXPECT_EQ(capture->CapturedBytes(), captured);
}

// A flush drops what the stream held, a drain asked included: the rest of the first tone is
// never heard, the played count goes on from what was heard with the bytes written after, and
// the tone written after plays whole and drains.
TEST_F(SoundServerTest, FlushDropsWhatTheStreamHeld) {
  PlaybackLog log;
  std::unique_ptr<PlaybackStream> stream;
  const DecodedSound tone = Tone("tone.wav", 1.0);
  ASSERT_EQ(device_->OpenPlayback(tone.format, tone.format.ByteRate() / 2, &log, &stream), Status::kOk);
  const auto recorder = MonitorRecorder();
  ASSERT_TRUE(recorder->stream());
  ASSERT_EQ(stream->Write(tone.samples.data(), tone.samples.size()), tone.samples.size());
  std::this_thread::sleep_for(milliseconds(300));
  stream->Drain();
  stream->Flush();
  const uint64_t held = stream->PlayedBytes();
  EXPECT_GT(held, 0u);
  EXPECT_LT(held, tone.samples.size() / 2);
  Feed(stream.get(), tone.samples);
  ASSERT_TRUE(log.WaitDrained(milliseconds(10000)));
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(stream->PlayedBytes(), held + tone.samples.size());

  // The part of the first tone heard, then the second whole; without the flush the rest of
  // the first would sound too.
  const auto [first, last] = test::LoudSpan(test::Channel(recorder->Finish(), 1, 0), 4000);
  const double heard = double(last - first) / kMonitor.rate;
  EXPECT_GT(heard, 1.0);
  EXPECT_LT(heard, 1.0 + double(held) / tone.format.ByteRate() + 0.2);
}

// A server that dies leaves streams unhealthy and silent, never blocking: writes take nothing,
// new streams fail, and streams and device end.
TEST_F(SoundServerTest, SurvivesTheServerDying) {
  const DecodedSound tone = Tone("tone.wav", 2.0);
  PlaybackLog log;
  std::unique_ptr<PlaybackStream> stream;
  ASSERT_EQ(device_->OpenPlayback(tone.format, tone.format.ByteRate() / 2, &log, &stream), Status::kOk);
  EXPECT_GT(stream->Write(tone.samples.data(), tone.samples.size()), 0u);
  Recorder recorder(device_.get(), kMonitor, 4800);
  server_->Kill();
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (stream->Healthy() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(20));
  EXPECT_FALSE(stream->Healthy());
  EXPECT_FALSE(recorder.stream()->Healthy());
  EXPECT_EQ(stream->Write(tone.samples.data(), tone.samples.size()), 0u);
  stream->Drain();
  std::unique_ptr<PlaybackStream> late;
  EXPECT_EQ(device_->OpenPlayback(tone.format, 4410, &log, &late), Status::kStreamFailed);
  recorder.Finish();
  EXPECT_FALSE(log.drained);
}

// The samples of packed 24-bit PCM.
std::vector<int32_t> Samples24(const std::vector<uint8_t>& pcm) {
  std::vector<int32_t> out(pcm.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t* at = pcm.data() + i * 3;
    out[i] = int32_t(uint32_t(at[0]) << 8 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 24) >> 8;
  }
  return out;
}

// The sent samples turn up whole in what was heard, from where its sound begins; sound heard
// later than the first half second of what was sent fails.
void ExpectHeardWhole(const std::vector<int32_t>& heard, const std::vector<int32_t>& sent, const char* who) {
  SCOPED_TRACE(who);
  const size_t at = size_t(std::find_if(heard.begin(), heard.end(), [](int32_t x) { return x != 0; }) - heard.begin());
  ASSERT_LT(at + 1, heard.size()) << "nothing was heard";
  size_t from = 0;
  while (from + 1 < sent.size() && !(sent[from] == heard[at] && sent[from + 1] == heard[at + 1])) ++from;
  ASSERT_LT(from, sent.size() / 2) << "the first half second was not heard as it was sent";
  ASSERT_GE(heard.size(), at + sent.size() - from) << "the rest was not heard";
  size_t differing = 0;
  for (size_t i = from; i < sent.size(); ++i) differing += heard[at + i - from] != sent[i];
  EXPECT_EQ(differing, 0u) << "of " << sent.size() - from << " samples";
}

// Packed 24-bit samples play and record whole: sox's 24-bit tone played into a sink of 24-bit
// samples is what the server's own recorder hears at that format, and what our 24-bit capture
// of the sink's monitor records, sample for sample.
TEST(SoundServerDeepSamples, TwentyFourBitSamplesPlayAndRecordWhole) {
  if (!std::filesystem::exists(test::PrivateSoundServer::kProgram)) GTEST_SKIP() << "no sound server program";
  const auto dir = kelvo::test::MakeTempDir("deep24");
  const auto tone = dir / "tone.raw", heard = dir / "heard.raw";
  Sox({"-n", "-r", "48000", "-c", "1", "-b", "24", "-e", "signed", "-t", "raw", tone.string(), "synth", "1", "sine",
       "440", "vol", "0.9"});
  const std::string bytes = kelvo::test::ReadFileBytes(tone);
  const std::vector<uint8_t> sound(bytes.begin(), bytes.end());
  ASSERT_EQ(sound.size(), 48000u * 3);
  const PcmFormat deep{1, 48000, 24};
  test::PrivateSoundServer server("format=s24le rate=48000 channels=1");
  const std::unique_ptr<Device> device = server.Connect();
  ASSERT_TRUE(device);
  Recorder ours(device.get(), deep, deep.ByteRate() / 10);
  ASSERT_TRUE(ours.stream());
  server.StartRecorder(heard, "s24le", 48000, 1);
  std::this_thread::sleep_for(milliseconds(500));
  PlaybackLog log;
  std::unique_ptr<PlaybackStream> stream;
  ASSERT_EQ(device->OpenPlayback(deep, deep.ByteRate() / 4, &log, &stream), Status::kOk);
  Feed(stream.get(), sound);
  ASSERT_TRUE(log.WaitDrained(milliseconds(10000)));
  std::this_thread::sleep_for(milliseconds(300));
  server.StopRecorder();
  const std::string recorded = kelvo::test::ReadFileBytes(heard);
  const std::vector<int32_t> sent = Samples24(sound);
  ExpectHeardWhole(Samples24(std::vector<uint8_t>(recorded.begin(), recorded.end())), sent, "the server's recorder");
  ExpectHeardWhole(Samples24(ours.Finish()), sent, "our capture");
}

TEST(SoundServer, ReportsAMissingServer) {
  const auto dir = kelvo::test::MakeTempDir("noserver");
  setenv("PULSE_SERVER", ("unix:" + (dir / "nothing").string()).c_str(), 1);
  Status status = Status::kOk;
  EXPECT_EQ(ConnectSoundServer("kelvo tests", &status), nullptr);
  EXPECT_EQ(status, Status::kNoServer);
  unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace kp::media
