// SPDX-License-Identifier: GPL-3.0-or-later
// The sound thread against a private PulseAudio server: its window, started by the thread
// under a window of the test, plays a tone that the test records back from the null sink's
// monitor, answering with its progress and its end, records into a temporary file until
// stopped, deletes it and shuts down.
#include "kbadlgs/voice/sound_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/media/tests/monitor_recording.h"
#include "platform/media/tests/private_sound_server.h"
#include "platform/ui/host_null.h"
#include "platform/ui/queue.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kp::media::test::ExpectTone;
using kp::media::test::kMonitor;
using kp::media::test::PrivateSoundServer;
using kp::media::test::Recorder;

constexpr int kRate = 22050;

// A posted message with the time it was taken, since `start`.
struct Answer {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  double seconds;
};

// Takes the owner's messages until `last` comes (or 15 s pass), keeping the sound ones.
std::vector<Answer> AnswersUntil(HWND owner, UINT last, Clock::time_point start,
                                 const std::function<void(double)>& meanwhile = {}) {
  std::vector<Answer> answers;
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < deadline) {
    MSG msg;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (PeekMessageW(&msg, owner, WM_SOUND_PLAY, WM_SOUND_PROGRESS, PM_REMOVE)) {
      answers.push_back({msg.message, msg.wParam, msg.lParam, seconds});
      if (msg.message == last) break;
      continue;
    }
    if (meanwhile) meanwhile(seconds);
    Sleep(2);
  }
  return answers;
}

std::vector<uint8_t> Tone(double seconds) {
  std::vector<uint8_t> pcm;
  for (int i = 0; i < static_cast<int>(seconds * kRate); ++i) {
    const auto value = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / kRate));
    pcm.push_back(static_cast<uint8_t>(value));
    pcm.push_back(static_cast<uint8_t>(value >> 8));
  }
  return pcm;
}

// An answer comes once its sound has been played at the sound's own pace: never well before,
// and late only by what a loaded machine delays the server and the thread.
void ExpectPlayedAt(double seconds, double played) {
  EXPECT_GE(seconds, played - 0.4);
  EXPECT_LE(seconds, played + 3.0);
}

TEST(SoundThreadOnAServer, PlaysRecordsAndShutsDownThroughItsWindow) {
  if (!fs::exists(PrivateSoundServer::kProgram)) GTEST_SKIP() << PrivateSoundServer::kProgram << " is not installed";
  PrivateSoundServer server;
  const auto monitor = server.Connect();
  ASSERT_NE(monitor, nullptr);
  kp::ui::null_host::Scope host;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"voice note", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));

  auto* thread = static_cast<CKamSoundThread*>(
      AfxBeginThread(RUNTIME_CLASS(CKamSoundThread), THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED));
  ASSERT_NE(thread, nullptr);
  thread->m_hOwner = owner.m_hWnd;
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  MSG msg;
  const auto ready_deadline = Clock::now() + std::chrono::seconds(10);
  while (!PeekMessageW(&msg, owner.m_hWnd, WM_SOUND_READY, WM_SOUND_READY, PM_REMOVE) && Clock::now() < ready_deadline)
    Sleep(2);
  ASSERT_EQ(msg.message, WM_SOUND_READY);
  const auto sound = reinterpret_cast<HWND>(msg.wParam);
  EXPECT_EQ(GetParent(sound), owner.m_hWnd);
  EXPECT_FALSE(IsWindowVisible(sound));

  const tagSoundSetup setup{owner.m_hWnd, nullptr, nullptr, kRate, 16, 1, 1000};
  ASSERT_TRUE(PostMessageW(sound, WM_SOUND_SETUP, 0, reinterpret_cast<LPARAM>(&setup)));
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};

  // 2.5 s streamed in halves of 0.5 s: progress after each of the first three halves played.
  const std::vector<uint8_t> tone = Tone(2.5);
  Recorder recorder(monitor.get(), kMonitor, kMonitor.ByteRate() / 10);
  tagSoundRequest play{0, const_cast<BYTE*>(tone.data()), static_cast<int32_t>(tone.size()), &format, owner.m_hWnd};
  const auto played_from = Clock::now();
  ASSERT_TRUE(PostMessageW(sound, WM_SOUND_PLAY, 0, reinterpret_cast<LPARAM>(&play)));
  const auto answers = AnswersUntil(owner.m_hWnd, WM_SOUND_PLAYED, played_from);
  const std::vector<uint8_t> heard = recorder.Finish();
  ASSERT_EQ(answers.size(), 4u);
  const std::pair<WPARAM, LPARAM> progress[] = {{44100, 40}, {66150, 60}, {88200, 80}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(answers[i].message, WM_SOUND_PROGRESS);
    EXPECT_EQ(std::make_pair(answers[i].wParam, answers[i].lParam), progress[i]) << i;
    ExpectPlayedAt(answers[i].seconds, 0.5 * (i + 1));
  }
  EXPECT_EQ(answers[3].message, WM_SOUND_PLAYED);
  ExpectPlayedAt(answers[3].seconds, 2.5);
  ExpectTone(heard, kMonitor, 2.5);

  // Recording into a file, stopped after 1.2 s: two halves with their progress, then the rest.
  tagSoundRequest record{1, nullptr, 0, &format, owner.m_hWnd};
  const auto recorded_from = Clock::now();
  ASSERT_TRUE(PostMessageW(sound, WM_SOUND_RECORD, 0, reinterpret_cast<LPARAM>(&record)));
  bool stopped = false;
  const auto recorded = AnswersUntil(owner.m_hWnd, WM_SOUND_RECORDED, recorded_from, [&](double seconds) {
    if (!stopped && seconds >= 1.2) stopped = PostMessageW(sound, WM_SOUND_STOP, 0, 0);
  });
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].message, WM_SOUND_PROGRESS);
  EXPECT_EQ(std::make_pair(recorded[0].wParam, recorded[0].lParam), std::make_pair(WPARAM{22050}, LPARAM{0}));
  EXPECT_EQ(std::make_pair(recorded[1].wParam, recorded[1].lParam), std::make_pair(WPARAM{44100}, LPARAM{1}));
  ASSERT_EQ(recorded[2].message, WM_SOUND_RECORDED);
  ASSERT_NE(recorded[2].wParam, static_cast<WPARAM>(-1));
  const fs::path file = kp::WideToUtf8(reinterpret_cast<const wchar_t*>(recorded[2].wParam));
  EXPECT_EQ(file.filename().string().substr(0, 3), "kim");
  EXPECT_EQ(fs::file_size(file), static_cast<uintmax_t>(recorded[2].lParam));
  EXPECT_NEAR(recorded[2].lParam / double(kRate * 2), 1.2, 0.3);
  EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::others_all, fs::perms::none);

  ASSERT_TRUE(PostMessageW(sound, WM_SOUND_DELETETEMP, 0, 0));
  ASSERT_TRUE(PostMessageW(sound, WM_SOUND_SHUTDOWN, reinterpret_cast<WPARAM>(owner.m_hWnd), 0));
  const auto closed = AnswersUntil(owner.m_hWnd, WM_SOUND_CLOSED, Clock::now());
  ASSERT_FALSE(closed.empty());
  EXPECT_EQ(closed.back().message, WM_SOUND_CLOSED);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(IsWindow(sound));

  ASSERT_TRUE(thread->PostThreadMessage(WM_QUIT, 0, 0));
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  delete thread;
  owner.DestroyWindow();
}

}  // namespace
