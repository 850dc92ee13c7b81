// SPDX-License-Identifier: GPL-3.0-or-later
// The run's progress window: its buttons and log through a run, the bar the script takes
// over, Cancel pressed during an endless loop, a run that waits for Close when it shows its
// log, and the window it disables for the run, a wizard page too.
#include "klu/publish/html/html_progress_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "klu/publish/html/tests/script_test_support.h"
#include "platform/ui/afx/afxprogress.h"
#include "platform/ui/listbox.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

using script_test::ScriptFixture;

// Drives the progress window in two ways: by calling its methods directly, and as the sink an
// engine reports to during a real run. In the second case the test's thread is busy inside
// GenerateAlbum, so PressWhenShown presses the button from a helper thread, which is started
// before the run and joined after it. Both threads use the same dialog_. A window that has closed
// can be begun again, as the test of the disabled page does.
class ProgressWindow : public ScriptFixture {
 protected:
  bool Visible(int id) { return ::IsWindowVisible(::GetDlgItem(dialog_.m_hWnd, id)) != FALSE; }
  // Presses the button from another thread once it shows, as a user would during the run.
  std::thread PressWhenShown(int id) {
    return std::thread([this, id] {
      // Waits 1000 times 20 ms, some 20 seconds, and then ends without a press, so that join
      // returns in any case.
      for (int i = 0; i < 1000; ++i) {
        // Read anew each time, because the window doesn't exist until the run begins.
        const HWND window = dialog_.m_hWnd;
        // The press is posted and not sent: the window's own thread takes it from its queue, and
        // this thread doesn't wait for the answer.
        if (window && ::IsWindowVisible(::GetDlgItem(window, id))) {
          ::PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }

  CHtmlProgressDlg dialog_;
};

TEST_F(ProgressWindow, ShowsCancelWhileRunningAndCloseAfterwardsWithTheLogInLines) {
  dialog_.Begin(&engine_, nullptr, TRUE);
  ASSERT_NE(dialog_.m_hWnd, nullptr);
  EXPECT_FALSE(dialog_.IsClosed());
  EXPECT_TRUE(Visible(IDCANCEL));
  EXPECT_FALSE(Visible(CHtmlProgressDlg::kCloseId));
  dialog_.AddLog(L"Error in 'main.js' on line 3: x\n");
  dialog_.AddLog(L"a\r\nb\rc");
  // Each entry gets its own line end, so the first text, which already ends with a line feed,
  // leaves an empty line behind. LF, CR and CR LF all come out as CR LF.
  EXPECT_EQ(dialog_.LogText(), L"Error in 'main.js' on line 3: x\r\n\r\na\r\nb\r\nc\r\n");
  dialog_.SetProgressEx(2, 0, 4);
  const HWND bar = ::GetDlgItem(dialog_.m_hWnd, CHtmlProgressDlg::kBarId);
  EXPECT_EQ(::SendMessageW(bar, PBM_GETPOS, 0, 0), 2);
  // This also takes the position from 2 back to 0, and the 3 that follows must not reach the bar.
  dialog_.InitProgress(10);
  dialog_.SetProgressEx(3, 0, 4);
  EXPECT_EQ(::SendMessageW(bar, PBM_GETPOS, 0, 0), 0) << "the script owns the bar now";
  dialog_.Finish();
  EXPECT_FALSE(dialog_.IsClosed()) << "the log stays until Close";
  EXPECT_FALSE(Visible(IDCANCEL));
  EXPECT_TRUE(Visible(CHtmlProgressDlg::kCloseId));
  dialog_.Close();
  EXPECT_TRUE(dialog_.IsClosed());
}

TEST_F(ProgressWindow, WithoutTheLogTheWindowGoesAsSoonAsTheScriptEnds) {
  dialog_.Begin(&engine_, nullptr, FALSE);
  EXPECT_FALSE(Visible(CHtmlProgressDlg::kLogId));
  dialog_.AddLog(L"nothing shown");
  EXPECT_EQ(dialog_.LogText(), L"");
  dialog_.Finish();
  EXPECT_TRUE(dialog_.IsClosed());
  // Finish has already closed the window, so this checks that closing twice is allowed.
  dialog_.Close();
}

TEST_F(ProgressWindow, TheWindowItIsGivenIsDisabledForTheRunAndEnabledAfterItEvenAChild) {
  // The frame and the page are made before the dialog is begun, so the Static class has to be
  // registered here.
  ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  const HWND frame = ::CreateWindowExW(0, L"Static", L"wizard", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                       nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  const HWND page = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 150, frame, nullptr,
                                      nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  // Without the log, Finish ends the run; with it, the window stays until Close, so Close has to
  // come before the page is checked.
  for (const BOOL showLog : {FALSE, TRUE}) {
    dialog_.Begin(&engine_, page, showLog);
    EXPECT_FALSE(::IsWindowEnabled(page));
    dialog_.Finish();
    if (showLog) dialog_.Close();
    EXPECT_TRUE(::IsWindowEnabled(page)) << "log shown: " << showLog;
    EXPECT_TRUE(::IsWindowEnabled(frame));
  }
  dialog_.Close();
  ::DestroyWindow(frame);
}

TEST_F(ProgressWindow, CancelDuringAnEndlessLoopEndsTheRunAndKeepsTheOutputList) {
  // The comma operator writes the script first and then yields the folder, so the file is there
  // when the template is loaded.
  ASSERT_TRUE(engine_.LoadTemplate((template_.Write("main.js",
                                                    "function GenerateAlbum(t, o) { SaveString(o + 'a.html', 'a', 0);"
                                                    " for (;;) {} }\nINIT_OK;"),
                                    template_.wide()),
                                   &dialog_));
  std::thread press = PressWhenShown(IDCANCEL);
  // The script saves one file and then loops forever, so this returns only because of the press.
  // The saved file must still be listed.
  const std::wstring result =
      engine_.GenerateAlbum({}, L"", output_.wide() + L"/", 65001, nullptr, FALSE, SAlbum(), L"");
  press.join();
  EXPECT_EQ(result, L"");
  EXPECT_EQ(engine_.GetOutputList(), (std::vector<std::wstring>{output_.wide() + L"/a.html"}));
  EXPECT_TRUE(dialog_.IsClosed());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ProgressWindow, WithTheLogTheRunReturnsOnlyAfterClose) {
  ASSERT_TRUE(engine_.LoadTemplate((template_.Write("main.js", "function GenerateAlbum(t, o) { DEBUG('done'); return 'ok'; }\nINIT_OK;"),
                                    template_.wide()),
                                   &dialog_));
  std::thread press = PressWhenShown(CHtmlProgressDlg::kCloseId);
  // TRUE asks for the log, so the call waits for the helper's press on Close and must keep the
  // script's result meanwhile.
  EXPECT_EQ(engine_.GenerateAlbum({}, L"", output_.wide() + L"/", 65001, nullptr, TRUE, SAlbum(), L""), L"ok");
  press.join();
  EXPECT_TRUE(dialog_.IsClosed());
}

}  // namespace
