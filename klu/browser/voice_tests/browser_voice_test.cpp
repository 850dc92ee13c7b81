// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's voice-note commands against a private PulseAudio server with a null sink: photos
// made by ImageMagick carry side sound files (tones made by sox), and what the browser plays is
// recorded back from the sink's monitor and measured.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/controls/sound_player/sound_player.h"
#include "platform/media/tests/monitor_recording.h"
#include "platform/media/tests/private_sound_server.h"
#include "platform/media/tests/sound_checks.h"

namespace {

namespace fs = std::filesystem;
namespace media_test = kp::media::test;
using Clock = std::chrono::steady_clock;

constexpr UINT kPlayVoiceNoteCommand = 10071;
constexpr UINT kStopSoundCommand = 10107;
constexpr uint32_t kRate = media_test::kMonitor.rate;

class BrowserVoiceTest : public BrowserWindowTest {
 protected:
  BrowserVoiceTest() : BrowserWindowTest("Software\\KelvoBrowserVoiceTest", L"BrowserVoiceMain", "browser_voice") {}

  void SetUp() override {
    if (!fs::exists(media_test::PrivateSoundServer::kProgram))
      GTEST_SKIP() << "no sound server program " << media_test::PrivateSoundServer::kProgram
                   << ": tools/install-deps installs pulseaudio";
    server_ = std::make_unique<media_test::PrivateSoundServer>();
    device_ = server_->Connect();
    ASSERT_TRUE(device_);
    UseSoundPlayerDevice(device_.get());
    BrowserWindowTest::SetUp();
    const fs::path photos = root_ / "photos";
    fs::create_directories(photos);
    // a: a long low tone, b: a short high one, c: no voice note.
    for (const char* name : {"a.png", "b.png", "c.png"}) browser_test::MakePhoto(photos / name, "32x24");
    Tone(photos / "a.wav", 3.0, 440);
    Tone(photos / "b.wav", 1.0, 880);
    browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items >= 3; }, true));
  }
  void TearDown() override {
    if (!server_) return;
    BrowserWindowTest::TearDown();
    UseSoundPlayerDevice(nullptr);
    device_.reset();
    server_.reset();
  }

  static void Tone(const fs::path& file, double seconds, int frequency) {
    media_test::Sox({"-n", "-r", "22050", "-c", "1", "-b", "16", file.string(), "synth", std::to_string(seconds),
                     "sine", std::to_string(frequency), "vol", "0.5"});
  }
  // Answers the browser's messages (the player's stream posts to its window) for a while, or
  // until the browser's player is gone.
  void Pump(double seconds, bool untilSilent) {
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
      if (untilSilent && browser_.MediaPlayer() == nullptr) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      kp::ui::null_host::PumpMessages();
    }
  }

  std::unique_ptr<media_test::PrivateSoundServer> server_;
  std::unique_ptr<kp::media::Device> device_;
};

TEST_F(BrowserVoiceTest, OnlyOneSelectedPhotoWithAVoiceNoteEnablesThePlayCommand) {
  struct Case {
    std::vector<std::string> selected;
    bool enabled;
  };
  for (const Case& step : {Case{{}, false}, Case{{"c.png"}, false}, Case{{"a.png", "b.png"}, false},
                           Case{{"a.png"}, true}, Case{{"b.png"}, true}}) {
    Select(step.selected);
    const std::string shown = step.selected.empty() ? "none" : step.selected.front();
    EXPECT_EQ(Enabled(kPlayVoiceNoteCommand), step.enabled) << shown << " of " << step.selected.size();
    browser_.SendMessage(WM_COMMAND, kPlayVoiceNoteCommand, 0);
    // Where the command is disabled it plays nothing when invoked all the same.
    EXPECT_EQ(browser_.MediaPlayer() != nullptr, step.enabled) << shown << " of " << step.selected.size();
    EXPECT_EQ(Enabled(kStopSoundCommand), step.enabled);
    browser_.SendMessage(WM_COMMAND, kStopSoundCommand, 0);
    EXPECT_EQ(browser_.MediaPlayer(), nullptr);
    EXPECT_FALSE(Enabled(kStopSoundCommand));
  }
}

TEST_F(BrowserVoiceTest, ASecondVoiceNoteStopsTheFirstAndPlaysItself) {
  media_test::Recorder recorder(device_.get(), media_test::kMonitor, 4800);
  ASSERT_TRUE(recorder.stream());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  Select({"a.png"});
  browser_.SendMessage(WM_COMMAND, kPlayVoiceNoteCommand, 0);
  ASSERT_NE(browser_.MediaPlayer(), nullptr);
  EXPECT_EQ(fs::path(browser_.MediaPlayer()->CurrentFile()).filename(), "a.wav");
  Pump(0.8, false);
  Select({"b.png"});
  const auto second = Clock::now();
  browser_.SendMessage(WM_COMMAND, kPlayVoiceNoteCommand, 0);
  ASSERT_NE(browser_.MediaPlayer(), nullptr);
  EXPECT_EQ(fs::path(browser_.MediaPlayer()->CurrentFile()).filename(), "b.wav");
  // The second note ends after its own second and its player closes itself.
  Pump(8, true);
  EXPECT_EQ(browser_.MediaPlayer(), nullptr);
  EXPECT_NEAR(std::chrono::duration<double>(Clock::now() - second).count(), 1.0, 0.35);
  Pump(0.5, false);

  const std::vector<int16_t> samples = media_test::Channel(recorder.Finish(), 1, 0);
  const auto [first, last] = media_test::LoudSpan(samples, 4000);
  ASSERT_GT(last, first);
  // 0.8 s of the first tone, then the whole second one; nothing of the first's other 2.2 s.
  EXPECT_NEAR(double(last - first) / kRate, 1.8, 0.35);
  EXPECT_NEAR(media_test::ToneFrequency(samples, first + kRate / 10, first + kRate / 2, kRate), 440, 5);
  EXPECT_NEAR(media_test::ToneFrequency(samples, last - kRate / 2, last - kRate / 10, kRate), 880, 5);
}

}  // namespace
