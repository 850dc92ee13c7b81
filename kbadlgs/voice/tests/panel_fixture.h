// SPDX-License-Identifier: GPL-3.0-or-later
// What the voice-note panel's tests share: the library's resources and theme, a panel made
// under a top-level window that records the sound thread's answers, and waiting by pumping
// the headless host's messages in real time (the sound thread runs in real time).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "kbadlgs/res/voice_ids.h"
#include "kbadlgs/voice/voice_panel.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/media/fake_device.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "tests/support/test_support.h"

namespace kbadlgs_test {

// A sound thread's answer as the panel took it.
struct SoundAnswer {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const SoundAnswer&) const = default;
  friend void PrintTo(const SoundAnswer& answer, std::ostream* out) {
    *out << "WM_USER+" << answer.message - WM_USER << "(" << answer.wParam << ", " << answer.lParam << ")";
  }
};

class RecordingPanel : public CAudioDlg {
 public:
  std::vector<SoundAnswer> answers;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_SOUND_PLAY && message <= WM_SOUND_PROGRESS && message != WM_SOUND_READY)
      answers.push_back({message, message == WM_SOUND_RECORDED && wParam != WPARAM(-1) && wParam ? 1 : wParam, lParam});
    return CAudioDlg::WindowProc(message, wParam, lParam);
  }
};

// Pumps the thread's messages until `done` holds or `seconds` pass; whether it holds.
inline bool PumpUntil(const std::function<bool()>& done, int seconds = 15) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    kp::ui::null_host::PumpMessages();
    if (done()) return true;
    Sleep(2);
  }
  return false;
}

// Pumps the thread's messages for `ms` milliseconds of real time.
inline void PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

// `seconds` of a 440 Hz tone, 16-bit mono.
inline std::vector<uint8_t> Tone(double seconds, int rate) {
  std::vector<uint8_t> pcm;
  for (int i = 0; i < static_cast<int>(seconds * rate); ++i) {
    const auto value = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate));
    pcm.push_back(static_cast<uint8_t>(value));
    pcm.push_back(static_cast<uint8_t>(value >> 8));
  }
  return pcm;
}

// A new sound holding the 16-bit mono samples.
inline CWaveFileText* SoundOf(const std::vector<uint8_t>& pcm, int rate) {
  auto* sound = new CWaveFileText;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, static_cast<DWORD>(rate), static_cast<DWORD>(rate * 2), 2, 16, 0};
  EXPECT_TRUE(sound->CreateEmpty(&format, 0));
  auto* samples = new BYTE[pcm.size()];
  std::copy(pcm.begin(), pcm.end(), samples);
  EXPECT_TRUE(sound->SetData(samples, static_cast<int32_t>(pcm.size())));
  return sound;
}

// The fake sound device on the real clock, given to every sound window and pumped by a
// thread of its own for its lifetime.
class PumpedFakeDevice {
 public:
  PumpedFakeDevice() {
    CDSWnd::UseDevice(&device_);
    pump_ = std::thread([this] {
      while (!done_) {
        device_.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~PumpedFakeDevice() {
    done_ = true;
    pump_.join();
    CDSWnd::UseDevice(nullptr);
  }
  kp::media::FakeDevice& operator*() { return device_; }
  kp::media::FakeDevice* operator->() { return &device_; }

 private:
  static uint64_t RealMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  kp::media::FakeDevice device_{RealMs};
  std::atomic<bool> done_{false};
  std::thread pump_;
};

// The library's resources and theme for the test's lifetime, on the headless host.
template <class Base = testing::Test>
class PanelHostOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    kp::ui::RegisterStandardControlClasses();
    theThemeManager.Initialize(0, 0, 100, 0);
    resources_ = LoadLibraryW((kelvo::test::BinDir() / "KBARes.res").wstring().c_str());
    ASSERT_TRUE(resources_);
    previous_ = AfxGetResourceHandle();
    AfxSetResourceHandle(resources_);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"Image Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 300,
                                nullptr, nullptr));
  }
  void TearDown() override {
    if (panel_.m_hWnd) panel_.DestroyWindow();
    owner_.DestroyWindow();
    AfxSetResourceHandle(previous_);
    FreeLibrary(resources_);
    theThemeManager.Release();
    Base::TearDown();
  }
  // The panel made and shown, once its sound thread is ready.
  void MakePanel() {
    ASSERT_TRUE(panel_.Create(IDD_AUDIO_PANEL, &owner_));
    panel_.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return panel_.SoundWindow() != nullptr; }));
  }
  HWND Item(int id) const { return ::GetDlgItem(panel_.m_hWnd, id); }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)); }
  // The buttons that are enabled, in the order play, stop, stop 2, record, record over,
  // delete, edit, format.
  std::vector<int> EnabledButtons() const {
    std::vector<int> enabled;
    for (int id : {IDC_AUDIO_PLAY, IDC_AUDIO_STOP, IDC_AUDIO_STOP2, IDC_AUDIO_RECORD, IDC_AUDIO_RECORD_OVER,
                   IDC_AUDIO_DELETE, IDC_AUDIO_EDIT, IDC_AUDIO_FORMAT})
      if (Enabled(id)) enabled.push_back(id);
    return enabled;
  }
  std::wstring Position() const {
    wchar_t text[64] = {};
    ::GetWindowTextW(Item(IDC_AUDIO_POSITION), text, 64);
    return text;
  }
  // A click through the host's input at the middle of a control.
  void Click(int id) {
    RECT r{};
    ::GetWindowRect(Item(id), &r);
    kp::ui::null_host::Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  kp::ui::null_host::Scope host_;
  HMODULE resources_ = nullptr;
  HINSTANCE previous_ = nullptr;
  CWnd owner_;
  RecordingPanel panel_;
};
using PanelHost = PanelHostOn<>;

}  // namespace kbadlgs_test
