// SPDX-License-Identifier: GPL-3.0-or-later
// Playing files that the ffmpeg program made: durations against ffprobe, frames after a seek
// against the ffmpeg program's own frame at that time, the clock while playing, pausing,
// stopping, seeking and the end, with a private sound server, without one, and with the fake
// device whose played bytes are compared with the ffmpeg program's decode.
#include "platform/media/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/media/fake_device.h"
#include "platform/media/tests/private_sound_server.h"
#include "tests/support/test_support.h"

namespace kp::media {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::string Ffmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-v", "error", "-y"};
  all.insert(all.end(), args.begin(), args.end());
  const auto run = kelvo::test::RunProgram("/usr/bin/ffmpeg", all);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

std::string Ffprobe(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-v", "error", "-of", "csv=p=0"};
  all.insert(all.end(), args.begin(), args.end());
  const auto run = kelvo::test::RunProgram("/usr/bin/ffprobe", all);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// The clips of the tests, made once: a moving picture whose every frame differs from the next.
struct Clips {
  fs::path dir = kelvo::test::MakeTempDir("player");
  fs::path with_sound = dir / "clip.mp4";   // 320x240 H.264 at 25 frames a second, AAC, 2 s
  fs::path video_only = dir / "silent.avi";  // 160x120 MPEG-4 at 10 frames a second, 1.5 s
  fs::path sound_only = dir / "tone.ogg";    // 1 s of 440 Hz
  fs::path noise = dir / "noise.wav";        // 2 s of noise, 48000 Hz mono 16-bit: no two places alike

  Clips() {
    Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=2", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-g", "12",
            "-c:a", "aac", "-shortest", with_sound.string()});
    Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=1.5", "-c:v", "mpeg4", "-q:v", "2",
            video_only.string()});
    Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libvorbis", sound_only.string()});
    Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=duration=2:sample_rate=48000:amplitude=0.5:seed=7", "-c:a", "pcm_s16le",
            noise.string()});
  }
};

const Clips& TheClips() {
  static const Clips clips;
  return clips;
}

int64_t ProbedDurationMs(const fs::path& file) {
  return std::llround(std::stod(Ffprobe({"-show_entries", "format=duration", file.string()})) * 1000);
}

int ProbedFrames(const fs::path& file) {
  return std::stoi(Ffprobe({"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
                            file.string()}));
}

// The frame the ffmpeg program decodes at the time, as BGRA.
std::string ReferenceFrame(const fs::path& file, int64_t ms) {
  const fs::path out = file.parent_path() / ("ref" + std::to_string(ms) + ".raw");
  Ffmpeg({"-ss", std::to_string(ms / 1000.0), "-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
          "bgra", out.string()});
  return kelvo::test::ReadFileBytes(out);
}

// The file's sound as the ffmpeg program decodes it: 16-bit PCM.
std::string ReferenceSound(const fs::path& file) {
  const fs::path out = file.parent_path() / (file.stem().string() + ".pcm");
  Ffmpeg({"-i", file.string(), "-f", "s16le", "-c:a", "pcm_s16le", out.string()});
  return kelvo::test::ReadFileBytes(out);
}

double Psnr(const std::string& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i % 4 == 3) continue;  // alpha
    const double d = double(uint8_t(a[i])) - b[i];
    sum += d * d;
  }
  const double mse = sum / (a.size() * 3 / 4);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Keeps the last frame shown and counts them.
struct FrameLog : VideoTarget {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<uint8_t> pixels;
  int64_t position_ms = -1;
  int shown = 0;

  void OnFrame(const VideoFrame& frame) override {
    std::lock_guard hold(lock);
    pixels.clear();
    for (int y = 0; y < frame.height; ++y) {
      const uint8_t* row = frame.pixels + ptrdiff_t(y) * frame.stride;
      pixels.insert(pixels.end(), row, row + frame.width * 4);
    }
    position_ms = frame.position_ms;
    ++shown;
    changed.notify_all();
  }
  // Waits for a frame shown after `count` frames; false after the limit.
  bool WaitPast(int count, milliseconds limit = milliseconds(5000)) {
    std::unique_lock hold(lock);
    return changed.wait_for(hold, limit, [&] { return shown > count; });
  }
  // Waits for the frame at `ms` shown after `count` frames; false after the limit. A frame the
  // player was already showing when it was told to move may come first.
  bool WaitForFrameAt(int64_t ms, int count, milliseconds limit = milliseconds(5000)) {
    std::unique_lock hold(lock);
    return changed.wait_for(hold, limit, [&] { return shown > count && position_ms == ms; });
  }
  int Shown() {
    std::lock_guard hold(lock);
    return shown;
  }
};

bool WaitUntil(const std::function<bool()>& done, milliseconds limit) {
  for (const auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(milliseconds(10))) {
    if (done()) return true;
  }
  return done();
}

class PlayerTest : public ::testing::TestWithParam<bool> {
 protected:
  // With the parameter set, the player plays its sound to a private server.
  void SetUp() override {
    if (GetParam()) {
      if (!fs::exists(test::PrivateSoundServer::kProgram)) {
        GTEST_SKIP() << "no sound server program " << test::PrivateSoundServer::kProgram
                     << ": tools/install-deps installs pulseaudio";
      }
      server_ = std::make_unique<test::PrivateSoundServer>();
      device_ = server_->Connect();
      ASSERT_TRUE(device_);
    }
    player_ = std::make_unique<Player>(device_.get());
    player_->SetTarget(&frames_);
  }
  void TearDown() override { player_.reset(); }

  std::unique_ptr<test::PrivateSoundServer> server_;
  std::unique_ptr<Device> device_;
  FrameLog frames_;
  std::unique_ptr<Player> player_;
};

// Each kind of clip opens stopped at its start with the streams, size and duration ffprobe
// finds; a video shows its first frame at once.
TEST_P(PlayerTest, OpensClipsWithTheirStreamsAndDuration) {
  struct Case {
    fs::path file;
    bool video, sound;
    int width, height;
  };
  const Clips& c = TheClips();
  for (const Case& k : {Case{c.with_sound, true, true, 320, 240}, Case{c.video_only, true, false, 160, 120},
                        Case{c.sound_only, false, true, 0, 0}}) {
    SCOPED_TRACE(k.file.filename());
    const int before = frames_.Shown();
    ASSERT_EQ(player_->Open(k.file.string()), Status::kOk);
    EXPECT_EQ(player_->HasVideo(), k.video);
    EXPECT_EQ(player_->HasSound(), k.sound);
    EXPECT_EQ(player_->VideoWidth(), k.width);
    EXPECT_EQ(player_->VideoHeight(), k.height);
    EXPECT_NEAR(player_->DurationMs(), ProbedDurationMs(k.file), 1);
    EXPECT_EQ(player_->state(), PlayState::kStopped);
    EXPECT_EQ(player_->PositionMs(), 0);
    EXPECT_FALSE(player_->Ended());
    if (k.video) {
      ASSERT_TRUE(frames_.WaitPast(before));
      EXPECT_EQ(frames_.position_ms, 0);
    }
  }
}

TEST_P(PlayerTest, RefusesWhatItCannotPlay) {
  const fs::path text = TheClips().dir / "notes.txt";
  kelvo::test::WriteFileBytes(text, "not a clip");
  EXPECT_EQ(player_->Open((TheClips().dir / "missing.mp4").string()), Status::kCannotOpen);
  EXPECT_EQ(player_->Open(text.string()), Status::kCannotOpen);
  EXPECT_EQ(player_->Open(""), Status::kCannotOpen);
  // Nothing open: the controls do nothing.
  player_->Run();
  EXPECT_EQ(player_->PositionMs(), 0);
  EXPECT_FALSE(player_->Ended());
}

// A seek while paused shows the frame the ffmpeg program decodes at that time (neighbouring
// frames of the clip are about 20 dB apart) and the position is the time sought.
TEST_P(PlayerTest, SeekShowsTheFrameAtTheTime) {
  const Clips& c = TheClips();
  for (const fs::path& file : {c.with_sound, c.video_only}) {
    SCOPED_TRACE(file.filename());
    ASSERT_EQ(player_->Open(file.string()), Status::kOk);
    player_->Pause();
    for (const int64_t ms : {1200, 400, 0, 1000}) {
      SCOPED_TRACE(ms);
      const int before = frames_.Shown();
      player_->Seek(ms);
      ASSERT_TRUE(frames_.WaitPast(before));
      EXPECT_EQ(player_->PositionMs(), ms);
      std::lock_guard hold(frames_.lock);
      EXPECT_EQ(frames_.position_ms, ms);
      EXPECT_GT(Psnr(ReferenceFrame(file, ms), frames_.pixels), 35.0);
    }
    EXPECT_EQ(player_->state(), PlayState::kPaused);
  }
}

// Playing moves the position with the time; a pause holds it and shows no more frames; playing
// again goes on from there; stop rewinds to the first frame.
TEST_P(PlayerTest, PauseHoldsAndStopRewinds) {
  ASSERT_EQ(player_->Open(TheClips().with_sound.string()), Status::kOk);
  const auto started = Clock::now();
  player_->Run();
  EXPECT_EQ(player_->state(), PlayState::kRunning);
  ASSERT_TRUE(WaitUntil([&] { return player_->PositionMs() >= 500; }, milliseconds(3000)));
  player_->Pause();
  const int64_t held = player_->PositionMs();
  const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - started).count();
  EXPECT_LE(held, elapsed + 50);
  EXPECT_EQ(player_->state(), PlayState::kPaused);
  std::this_thread::sleep_for(milliseconds(200));  // frames already due arrive
  const int shown = frames_.Shown();
  std::this_thread::sleep_for(milliseconds(400));
  EXPECT_EQ(player_->PositionMs(), held);
  EXPECT_EQ(frames_.Shown(), shown);

  player_->Run();
  ASSERT_TRUE(WaitUntil([&] { return player_->PositionMs() >= held + 300; }, milliseconds(3000)));
  EXPECT_GT(frames_.Shown(), shown);

  const int before = frames_.Shown();
  player_->Stop();
  EXPECT_EQ(player_->state(), PlayState::kStopped);
  EXPECT_EQ(player_->PositionMs(), 0);
  EXPECT_TRUE(frames_.WaitForFrameAt(0, before)) << "the first frame is shown after the stop";
}

// Played to the end, each clip shows every frame ffprobe counts, reports the end with the
// position at the duration and stays there, playing state and all, until it is sought back.
TEST_P(PlayerTest, PlaysToTheEndWithEveryFrame) {
  const Clips& c = TheClips();
  for (const fs::path& file : {c.with_sound, c.video_only, c.sound_only}) {
    SCOPED_TRACE(file.filename());
    // The clip before runs on from its start until this one opens: its frames go nowhere.
    player_->SetTarget(nullptr);
    ASSERT_EQ(player_->Open(file.string()), Status::kOk);
    const int before = frames_.Shown();
    player_->SetTarget(&frames_);
    player_->Run();
    ASSERT_TRUE(WaitUntil([&] { return player_->Ended(); }, milliseconds(8000)));
    EXPECT_EQ(player_->PositionMs(), player_->DurationMs());
    EXPECT_EQ(player_->state(), PlayState::kRunning);
    if (player_->HasVideo()) {
      EXPECT_EQ(frames_.Shown() - before, ProbedFrames(file));
      EXPECT_EQ(player_->counts().frames_shown, uint64_t(ProbedFrames(file)));
    }
    player_->Seek(0);
    EXPECT_FALSE(player_->Ended());
    // Back from the end: a running player's clock goes on from the start at once.
    EXPECT_LT(player_->PositionMs(), player_->DurationMs());
  }
}

// A seek while playing goes on playing from the time sought: the position starts there and moves
// with the time, and the clip ends at the duration ffprobe finds.
TEST_P(PlayerTest, SeekWhilePlayingGoesOnFromTheTime) {
  const fs::path& file = TheClips().with_sound;
  ASSERT_EQ(player_->Open(file.string()), Status::kOk);
  player_->Run();
  ASSERT_TRUE(WaitUntil([&] { return player_->PositionMs() >= 300; }, milliseconds(3000)));
  const auto sought = Clock::now();
  player_->Seek(1200);
  EXPECT_GE(player_->PositionMs(), 1200);
  ASSERT_TRUE(WaitUntil([&] { return player_->PositionMs() >= 1500; }, milliseconds(3000)));
  const int64_t position = player_->PositionMs();
  const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - sought).count();
  EXPECT_LE(position, 1200 + elapsed + 50);
  EXPECT_EQ(player_->state(), PlayState::kRunning);
  ASSERT_TRUE(WaitUntil([&] { return player_->Ended(); }, milliseconds(8000)));
  EXPECT_NEAR(player_->PositionMs(), ProbedDurationMs(file), 1);
}

INSTANTIATE_TEST_SUITE_P(Sound, PlayerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithServer" : "WithoutServer"; });

// On the fake device, seeks while playing (forward, back, and after the end) keep the one sound
// stream: what it held is dropped, the next bytes played are the file's at the time sought, and
// the position goes on from that time with the bytes played since.
TEST(PlayerFakeDevice, SeekKeepsTheStreamAndPlaysFromTheTime) {
  const fs::path& file = TheClips().noise;
  const std::string reference = ReferenceSound(file);
  constexpr size_t kBytesPerMs = 96;
  std::atomic<uint64_t> now{0};
  FakeDevice device([&] { return now.load(); });
  Player player(&device);
  ASSERT_EQ(player.Open(file.string()), Status::kOk);
  player.Run();
  // Moves the device's clock by 10 ms at each look until the player stands at the time (at the
  // duration: until it has ended).
  const auto play_to = [&](int64_t ms) {
    return WaitUntil([&] {
      now += 10;
      device.Pump();
      return player.PositionMs() >= ms && (ms < player.DurationMs() || player.Ended());
    }, milliseconds(20000));
  };
  struct Case {
    int64_t from_ms, to_ms;
  };
  for (const Case& k : {Case{300, 1200}, Case{1500, 400}, Case{2000, 500}}) {
    SCOPED_TRACE(k.to_ms);
    ASSERT_TRUE(play_to(k.from_ms));
    EXPECT_EQ(player.Ended(), k.from_ms == player.DurationMs());
    device.TakePlayed();
    player.Seek(k.to_ms);
    EXPECT_EQ(player.PositionMs(), k.to_ms);
    ASSERT_TRUE(play_to(k.to_ms + 200));
    const std::vector<uint8_t> bytes = device.TakePlayed();
    const std::string played(bytes.begin(), bytes.end());
    ASSERT_FALSE(played.empty());
    EXPECT_TRUE(played == reference.substr(size_t(k.to_ms) * kBytesPerMs, played.size()))
        << "what played after the seek is not the file's sound at the time";
    EXPECT_NEAR(player.PositionMs(), k.to_ms + int64_t(played.size() / kBytesPerMs), 1);
    EXPECT_EQ(player.state(), PlayState::kRunning);
  }
  EXPECT_EQ(device.PlaybacksOpened(), 1u);
}

// A server that goes away while a clip plays leaves the video playing on the system clock to
// its end.
TEST(PlayerServerLoss, VideoGoesOnWhenTheServerDies) {
  if (!fs::exists(test::PrivateSoundServer::kProgram)) GTEST_SKIP() << "no sound server program";
  test::PrivateSoundServer server;
  const std::unique_ptr<Device> device = server.Connect();
  ASSERT_TRUE(device);
  FrameLog frames;
  Player player(device.get());
  player.SetTarget(&frames);
  ASSERT_EQ(player.Open(TheClips().with_sound.string()), Status::kOk);
  player.Run();
  ASSERT_TRUE(WaitUntil([&] { return player.PositionMs() >= 300; }, milliseconds(3000)));
  server.Kill();
  ASSERT_TRUE(WaitUntil([&] { return player.Ended(); }, milliseconds(8000)));
  EXPECT_EQ(frames.Shown(), ProbedFrames(TheClips().with_sound));
  EXPECT_EQ(player.failure(), Status::kStreamFailed) << "the owner learns that the sound was lost";
}

// A sound whose stream the server drops ends the player at once with the failure, held where
// the sound stopped, and a stop clears the failure.
TEST(PlayerServerLoss, ASoundEndsWithTheFailureWhenTheServerDies) {
  if (!fs::exists(test::PrivateSoundServer::kProgram)) GTEST_SKIP() << "no sound server program";
  test::PrivateSoundServer server;
  const std::unique_ptr<Device> device = server.Connect();
  ASSERT_TRUE(device);
  Player player(device.get());
  ASSERT_EQ(player.Open(TheClips().noise.string()), Status::kOk);
  player.Run();
  ASSERT_TRUE(WaitUntil([&] { return player.PositionMs() >= 300; }, milliseconds(3000)));
  EXPECT_EQ(player.failure(), Status::kOk);
  server.Kill();
  ASSERT_TRUE(WaitUntil([&] { return player.Ended(); }, milliseconds(2000)));
  EXPECT_EQ(player.failure(), Status::kStreamFailed);
  EXPECT_EQ(player.state(), PlayState::kPaused);
  const int64_t held = player.PositionMs();
  EXPECT_LT(held, player.DurationMs());
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(player.PositionMs(), held);
  player.Stop();
  EXPECT_EQ(player.failure(), Status::kOk);
  EXPECT_FALSE(player.Ended());
}

// A 24-bit file plays whole through the 32-bit path: what the sink of 32-bit samples receives,
// recorded by the server's own recorder, is sox's 32-bit form of the file, sample for sample.
TEST(PlayerDeepSound, TwentyFourBitSamplesPlayWhole) {
  if (!fs::exists(test::PrivateSoundServer::kProgram)) GTEST_SKIP() << "no sound server program";
  const fs::path dir = kelvo::test::MakeTempDir("deep");
  const fs::path tone = dir / "tone.wav", recording = dir / "heard.raw", reference = dir / "tone.raw";
  const auto sox = [](const std::vector<std::string>& args) {
    const auto run = kelvo::test::RunProgram("/usr/bin/sox", args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  };
  sox({"-n", "-b", "24", "-r", "48000", tone.string(), "synth", "1", "sine", "440"});
  sox({tone.string(), "-b", "32", "-e", "signed", "-t", "raw", reference.string()});
  const auto soxi = kelvo::test::RunProgram("/usr/bin/soxi", {"-b", tone.string()});
  ASSERT_EQ(soxi.out, "24\n");
  test::PrivateSoundServer server("format=s32le rate=48000 channels=1");
  const std::unique_ptr<Device> device = server.Connect();
  ASSERT_TRUE(device);
  Player player(device.get());
  ASSERT_EQ(player.Open(tone.string()), Status::kOk);
  server.StartRecorder(recording, "s32le", 48000, 1);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(recording) && fs::file_size(recording) > 48000 * 4 / 10; },
                        milliseconds(5000)))
      << "the recorder records";
  player.Run();
  ASSERT_TRUE(WaitUntil([&] { return player.Ended(); }, milliseconds(5000)));
  std::this_thread::sleep_for(milliseconds(300));
  server.StopRecorder();
  const auto samples = [](const fs::path& file) {
    const std::string bytes = kelvo::test::ReadFileBytes(file);
    std::vector<int32_t> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  };
  const std::vector<int32_t> heard = samples(recording), sent = samples(reference);
  ASSERT_EQ(sent.size(), 48000u);
  // Aligned where the first two samples that are not silence stand in the file's sound.
  const size_t at = size_t(std::find_if(heard.begin(), heard.end(), [](int32_t x) { return x != 0; }) - heard.begin());
  ASSERT_LT(at + 1, heard.size()) << "nothing was heard";
  size_t from = 0;
  while (from + 1 < sent.size() && !(sent[from] == heard[at] && sent[from + 1] == heard[at + 1])) ++from;
  ASSERT_LT(from, sent.size() / 2) << "the first half second of the tone was not heard as it was sent";
  // Every sample comes as it was sent and in its order; a busy machine may let the stream run
  // dry, which the server fills with silence, so a run of silence where a sample was due is
  // stepped over.
  size_t differing = 0, i = from, j = at;
  for (; i < sent.size() && j < heard.size(); ++i, ++j) {
    while (heard[j] == 0 && sent[i] != 0 && j + 1 < heard.size()) ++j;
    differing += heard[j] != sent[i];
  }
  EXPECT_EQ(i, sent.size()) << "the rest of the tone was not heard";
  EXPECT_EQ(differing, 0u) << "of " << sent.size() - from << " samples";
}

}  // namespace
}  // namespace kp::media
