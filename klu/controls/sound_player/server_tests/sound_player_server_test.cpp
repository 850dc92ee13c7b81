// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player against a private PulseAudio server with a null sink: an image's voice note
// (a tone sox made) is recorded back from the sink's monitor at its length and pitch, and the
// player closes itself when the server has played it out.
#include "klu/controls/sound_player/sound_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "kba/runtime.h"
#include "platform/media/tests/monitor_recording.h"
#include "platform/media/tests/private_sound_server.h"
#include "platform/media/tests/sound_checks.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
namespace media_test = kp::media::test;

TEST(SoundPlayerServer, PlaysAVoiceNoteThatTheMonitorRecordsBack) {
  if (!fs::exists(media_test::PrivateSoundServer::kProgram))
    GTEST_SKIP() << "no sound server program " << media_test::PrivateSoundServer::kProgram
                 << ": tools/install-deps installs pulseaudio";
  media_test::PrivateSoundServer server;
  const std::unique_ptr<kp::media::Device> device = server.Connect();
  ASSERT_TRUE(device);
  kp::ui::null_host::Scope host;
  KbaInit();
  UseSoundPlayerDevice(device.get());

  const fs::path folder = kelvo::test::MakeTempDir("player");
  media_test::Sox({"-n", "-r", "22050", "-c", "1", "-b", "16", (folder / "photo.wav").string(), "synth", "1.2", "sine",
                   "440", "vol", "0.5"});
  kelvo::test::WriteFileBytes(folder / "photo.bmp", "BM");
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));

  media_test::Recorder recorder(device.get(), media_test::kMonitor, 4800);
  ASSERT_TRUE(recorder.stream());
  std::this_thread::sleep_for(milliseconds(200));
  CDlgPlayer* holder = nullptr;
  const auto start = Clock::now();
  ASSERT_TRUE(PlayVoiceNote(&parent, (folder / "photo.bmp").wstring().c_str(), &holder));
  // The player's stream posts to its window from the device's thread; the messages are answered here.
  while (holder != nullptr && Clock::now() - start < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(milliseconds(10));
    kp::ui::null_host::PumpMessages();
  }
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(milliseconds(300));
  const std::vector<uint8_t> recording = recorder.Finish();

  EXPECT_EQ(holder, nullptr);
  EXPECT_NEAR(took, 1.2, 0.35);
  media_test::ExpectTone(recording, media_test::kMonitor, 1.2);
  ReleaseMediaPlayer(&holder);
  parent.DestroyWindow();
  UseSoundPlayerDevice(nullptr);
  KbaDone();
}

}  // namespace
