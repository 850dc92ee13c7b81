// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of a copy on the headless host with the application's texts, read on a
// clock of the test's own: it can be minimised and has a taskbar button, it stays hidden for
// the first second (of the transfer or of measuring the sources), and the speed and the time left appear only once more than two seconds of
// transfer were sampled, then follow the average of the samples.
#include "klu/dialogs/file_operations/file_operation_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "klu/tests/dialog_test_host.h"
#include "klu/tests/recording_taskbar.h"
#include "platform/com/com.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

using namespace std::chrono_literals;
constexpr uint64_t kMiB = 1 << 20;

// An operation that runs and reports what the test sets.
struct RunningCopy : IFileOperationControl {
  int ButtonAction() const override { return 1; }
  int State() const override { return state; }
  void PressPauseButton() override {}
  void Cancel() override {}
  bool Cancelled() const override { return false; }
  uint64_t BytesDone() const override { return done; }
  uint64_t BytesTotal() const override { return 12 * kMiB; }
  uint64_t FileBytesDone() const override { return done; }
  uint64_t FileBytesSize() const override { return 12 * kMiB; }
  uint64_t FilesDone() const override { return 0; }
  uint64_t FilesTotal() const override { return 1; }
  uint64_t done = 0;
  int state = 0;
};

class FileOperationProgressWindow : public DialogTestHost {};

TEST_F(FileOperationProgressWindow, ItHasATaskbarButtonAndTimesTheTransferOnItsClock) {
  RunningCopy copy;
  CFileOperationExDlg::Clock::time_point now{};
  CFileOperationExDlg window(&copy, false, L"harbour.jpg", L"/photos", [&now] { return now; });
  ASSERT_TRUE(window.CreateHidden());
  EXPECT_TRUE(::GetWindowLongPtrW(window.m_hWnd, GWL_STYLE) & WS_MINIMIZEBOX) << "it can be minimised";
  EXPECT_TRUE(::GetWindowLongPtrW(window.m_hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "with a taskbar button";
  const auto at = [&](std::chrono::milliseconds time, uint64_t done) {
    now = CFileOperationExDlg::Clock::time_point(time);
    copy.done = done;
    window.Refresh();
  };
  const auto text = [&](int id) { return kp::WideToUtf8(ItemText(window.m_hWnd, id)); };
  struct Step {
    const char* what;
    std::chrono::milliseconds time;
    uint64_t done;
    bool shown;
    std::string remaining;  // a part of the line; empty: no line yet
    std::string elapsed;
  };
  const Step steps[] = {
      {"within the first second", 900ms, kMiB / 2, false, "", "00:00:00"},
      {"after the first second", 1001ms, kMiB, true, "", "00:00:01"},
      {"two seconds are no sample yet", 2000ms, 2 * kMiB, true, "", "00:00:02"},
      {"1 MiB/s over 2.5 s: 9.5 s of 12 MiB left", 2500ms, 5 * kMiB / 2, true, "00:00:09", "00:00:02"},
      {"within the next window the estimate stands", 4000ms, 6 * kMiB, true, "00:00:09", "00:00:04"},
      {"2 MiB/s next: the average 1.5 MiB/s, 4.5 MiB left", 5000ms, 15 * kMiB / 2, true, "00:00:03", "00:00:05"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    at(step.time, step.done);
    EXPECT_EQ(::IsWindowVisible(window.m_hWnd) != FALSE, step.shown);
    if (step.remaining.empty()) {
      EXPECT_EQ(text(CFileOperationExDlg::kRemainingId), "");
      EXPECT_EQ(text(CFileOperationExDlg::kSpeedId), "");
    } else {
      EXPECT_NE(text(CFileOperationExDlg::kRemainingId).find(step.remaining), std::string::npos)
          << text(CFileOperationExDlg::kRemainingId);
      EXPECT_FALSE(text(CFileOperationExDlg::kSpeedId).empty());
    }
    EXPECT_NE(text(CFileOperationExDlg::kElapsedId).find(step.elapsed), std::string::npos)
        << text(CFileOperationExDlg::kElapsedId);
  }
  window.DestroyWindow();
}

TEST_F(FileOperationProgressWindow, ItsTaskbarButtonShowsThePercentAndAHeldOperationAsPaused) {
  RecordingTaskbar taskbar;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_TaskbarList, static_cast<IClassFactory*>(&taskbar), CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  RunningCopy copy;
  CFileOperationExDlg window(&copy, true, L"harbour.jpg", L"/photos");
  ASSERT_TRUE(window.CreateHidden());
  window.Refresh();
  copy.done = 3 * kMiB;
  window.Refresh();
  copy.state = 1;  // paused
  window.Refresh();
  copy.state = 2;  // waiting behind another operation
  copy.done = 6 * kMiB;
  window.Refresh();
  copy.state = 0;
  window.Refresh();
  window.DestroyWindow();
  EXPECT_EQ(taskbar.calls,
            (std::vector<std::string>{"value 0/100", "state 2", "value 25/100", "state 2", "value 25/100", "state 8",
                                      "value 50/100", "state 8", "value 50/100", "state 2", "state 0"}));
  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(taskbar.references, 0u) << "the window lets the taskbar object go";
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
}

// COM counts the initialisations of each thread: the first answers S_OK, later ones S_FALSE.
// The window runs on a thread of its own, as it does for an operation in the background.
TEST_F(FileOperationProgressWindow, ItInitialisesComOnItsThreadWhileItLivesAndBalancesIt) {
  const auto initialisedBefore = [] {
    const HRESULT answer = CoInitialize(nullptr);
    CoUninitialize();
    return answer == S_FALSE;
  };
  std::vector<bool> initialised;
  std::thread([&] {
    initialised.push_back(initialisedBefore());
    RunningCopy copy;
    CFileOperationExDlg window(&copy, false, L"harbour.jpg", L"/photos");
    if (!window.CreateHidden()) return;
    initialised.push_back(initialisedBefore());
    window.DestroyWindow();
    initialised.push_back(initialisedBefore());
  }).join();
  EXPECT_EQ(initialised, (std::vector<bool>{false, true, false})) << "initialised only while the window lives";
}

TEST_F(FileOperationProgressWindow, TheFoldersExaminedAreShownAtMostEvery50MsAndTheWindowAfterASecond) {
  RunningCopy copy;
  CFileOperationExDlg::Clock::time_point now{};
  CFileOperationExDlg window(&copy, false, L"trip", L"/photos", [&now] { return now; });
  ASSERT_TRUE(window.CreateHidden());
  const std::wstring preparing = ItemText(window.m_hWnd, CFileOperationExDlg::kMainTextId);
  struct Step {
    std::chrono::milliseconds time;
    const wchar_t* folder;
    const wchar_t* shown;
    bool visible;
  } const steps[] = {
      {0ms, L"/trip", L"/trip", false},           {30ms, L"/trip/day1", L"/trip", false},
      {50ms, L"/trip/day2", L"/trip", false},     {51ms, L"/trip/day3", L"/trip/day3", false},
      {140ms, L"/trip/day4", L"/trip/day4", false}, {1000ms, L"/trip/day5", L"/trip/day5", false},
      {1020ms, L"/trip/day6", L"/trip/day5", true},
  };
  for (const Step& step : steps) {
    now = CFileOperationExDlg::Clock::time_point(step.time);
    window.ShowExamined(step.folder);
    EXPECT_EQ(ItemText(window.m_hWnd, CFileOperationExDlg::kMainTextId), preparing + L"\n\n" + step.shown)
        << step.time.count() << " ms";
    EXPECT_EQ(::IsWindowVisible(window.m_hWnd) != FALSE, step.visible) << step.time.count() << " ms";
  }
  window.DestroyWindow();
}

// A question asked before the window's time to show has shown it already and stands in front:
// the time to show leaves the question in front.
TEST_F(FileOperationProgressWindow, ItsTimeToShowLeavesAQuestionInFront) {
  RunningCopy copy;
  CFileOperationExDlg::Clock::time_point now{};
  CFileOperationExDlg window(&copy, false, L"trip", L"/photos", [&now] { return now; });
  ASSERT_TRUE(window.CreateHidden());
  ::ShowWindow(window.m_hWnd, SW_SHOW);
  const HWND question = ::CreateWindowExW(0, L"STATIC", L"Question", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr,
                                          nullptr, nullptr, nullptr);
  ASSERT_NE(question, nullptr);
  ::SetForegroundWindow(question);
  now = CFileOperationExDlg::Clock::time_point(2000ms);
  window.ShowExamined(L"/trip");
  EXPECT_EQ(::GetForegroundWindow(), question);
  ::DestroyWindow(question);
  window.DestroyWindow();
}

}  // namespace
