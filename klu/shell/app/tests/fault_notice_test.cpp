// SPDX-License-Identifier: GPL-3.0-or-later
// The notice of a fault that ended the last run: a probe process (tests/peers/
// fault_notice_probe.cpp) arms the marker as the main window does and dies by SIGSEGV inside a
// guard of a class; the next start of the application shows that class's notice over its
// window, and the start after it shows none.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "klu/dialogs/notice/notice_dialog.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/fault_notices.h"
#include "klu/shell/frame/main_frame.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}

// Dies in a guard of the class; the sanitizer leaves the fault to the program's own handler.
void RunFaultingProbe(int faultClass) {
  const kelvo::test::RunResult run = kelvo::test::RunProgram(kelvo::test::TestBinDir() / "klu_fault_notice_probe",
                                                             {std::to_string(faultClass)},
                                                             {{"ASAN_OPTIONS", "handle_segv=0:detect_leaks=0"}});
  ASSERT_EQ(run.exit_code, 128 + SIGSEGV) << run.err;
}

class FaultNotice : public testing::Test {
 protected:
  // Starts the application and ends it; which of the two notices waited modally during the
  // start (each answered with Enter): "1" the application's, "2" the media services'.
  std::string StartAndEnd() {
    texts_.clear();
    // An answer not used by a start without a notice waits for the next one.
    if (!answerWaiting_) {
      answerWaiting_ = true;
      AnswerNotice();
    }
    EXPECT_TRUE(app_.InitInstance());
    std::string shown;
    for (const auto& [notice, name] : {std::pair{30292u, "1"}, std::pair{30290u, "2"}}) {
      const std::wstring text = Text(notice);
      EXPECT_FALSE(text.empty());
      if (texts_.find(text) != std::wstring::npos) shown += name;
    }
    // This run's marker stands, empty, while the window exists.
    EXPECT_TRUE(fs::exists(FaultMarkerPath()));
    EXPECT_EQ(kelvo::test::ReadFileBytes(FaultMarkerPath()), "");
    if (CMainFrame* frame = app_.GetFrame()) ::SendMessageW(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
    app_.ExitInstance();
    // The end's quit message would end the next start's modal notice at once; a process
    // starts only once.
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    return shown;
  }

  // Once a notice dialog waits: its texts, then Enter. Other waits are left alone.
  void AnswerNotice() {
    kp::ui::null_host::WhenIdle([this] {
      const HWND active = ::GetActiveWindow();
      if (active == nullptr || ::GetDlgItem(active, CInstallSomethingDlg::kMessageId) == nullptr) {
        AnswerNotice();
        return;
      }
      answerWaiting_ = false;
      wchar_t text[512] = {};
      for (HWND child = ::GetWindow(active, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::GetWindowTextW(child, text, 512);
        texts_ += std::wstring(text) + L"|";
      }
      kp::ui::InjectKey(VK_RETURN, true);
      kp::ui::InjectKey(VK_RETURN, false);
    });
  }

  kp::ui::null_host::Scope host_;
  CKluApp app_;
  std::wstring texts_;
  bool answerWaiting_ = false;
};

TEST_F(FaultNotice, TheStartAfterAFaultShowsItsClassesNoticeOnceAndAnOrderlyEndLeavesNoMarker) {
  const struct {
    int faultClass;
    const char* recorded;  // the marker's contents, and the notice the next start shows
  } cases[] = {{1, "1"}, {2, "2"}, {3, ""}};
  for (const auto& item : cases) {
    SCOPED_TRACE(item.faultClass);
    RunFaultingProbe(item.faultClass);
    EXPECT_EQ(kelvo::test::ReadFileBytes(FaultMarkerPath()), item.recorded);
    EXPECT_EQ(StartAndEnd(), item.recorded);
    EXPECT_FALSE(fs::exists(FaultMarkerPath()));
    EXPECT_EQ(StartAndEnd(), "");
  }
}

}  // namespace
