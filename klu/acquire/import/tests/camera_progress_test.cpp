// SPDX-License-Identifier: GPL-3.0-or-later
// The camera transfer's progress window on the headless host: it answers on its own thread
// while the user-interface thread waits, in a modal loop, without dispatching anything.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "kba/runtime.h"
#include "klu/acquire/import/camera_progress.h"
#include "klu/acquire/import/disk_device_camera.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/progress.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// The text of a window of another thread, asked through its thread.
std::wstring TextOf(HWND window) {
  wchar_t text[128] = {};
  ::SendMessageW(window, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text));
  return text;
}

class CameraProgress : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override { KbaDone(); }

  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(CameraProgress, TheWindowTakesACancelAndShowsItsStepsWhileTheWindowThreadIsBusyInAModalLoop) {
  CDiskDeviceCamera modal(nullptr, nullptr);
  int cancelled = 0;
  std::wstring caption, stepText, button;
  int position = -1;
  null_host::WhenIdle([&] {
    const HWND owner = ::GetActiveWindow();
    {
      CProgressDlg progress(owner);
      const HWND window = progress.GetSafeHwnd();
      ASSERT_NE(window, nullptr);
      progress.SetTitle(L"Transferring photos from the camera");
      progress.SetRange(3);
      progress.Step(L"IMG_0001.JPG");
      ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      // Busy as in a camera call: this thread dispatches nothing while it waits.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (progress.IsCancelled() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      cancelled = progress.IsCancelled();
      caption = TextOf(window);
      stepText = TextOf(::GetDlgItem(window, CProgressDlg::kTextId));
      button = TextOf(::GetDlgItem(window, IDCANCEL));
      position = static_cast<int>(::SendMessageW(::GetDlgItem(window, CProgressDlg::kBarId), PBM_GETPOS, 0, 0));
    }
    ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  modal.DoModal();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(caption, L"Transferring photos from the camera");
  EXPECT_EQ(stepText, L"1/3  IMG_0001.JPG");
  EXPECT_EQ(button, L"Wait...");
  EXPECT_EQ(position, 1);
}

}  // namespace
