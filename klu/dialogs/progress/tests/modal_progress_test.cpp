// SPDX-License-Identifier: GPL-3.0-or-later
// The modal progress dialog on the headless host with a real worker thread: its place over its
// owner, the worker's positions on the bar, its finish ending the dialog (also a finish before
// the dialog opened), and a cancel that closes the dialog and stops the worker, whose late
// reports then do nothing; the positions on the main window's taskbar button.
#include "klu/dialogs/progress/modal_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "klu/tests/dialog_test_host.h"
#include "klu/tests/recording_taskbar.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/progress.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr int kStatusText = 30524, kCaption = 30536;

class ModalProgress : public DialogTestHost {
 protected:
  // The bar's position and upper bound.
  static std::pair<int, int> Bar(HWND dialog) {
    const HWND bar = ::GetDlgItem(dialog, CModalProgress::kBarId);
    return {static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0)),
            static_cast<int>(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0))};
  }
  // The middle of the window's rectangle on the screen.
  static POINT Middle(HWND window) {
    RECT place{};
    ::GetWindowRect(window, &place);
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  }
};

TEST_F(ModalProgress, TheWorkersPositionsShowAndItsFinishEndsTheDialog) {
  CModalProgress progress(Owner(), kStatusText, kCaption);
  std::wstring caption, status;
  std::pair<int, int> afterEnd{}, afterLast{};
  POINT middle{}, ownerMiddle{};
  // The dialog's thread looks whenever it would wait, so after every posted position. A worker
  // is done posting (phases 2 and 5) before the dialog's thread has answered what it posted:
  // the bar is read at the look after, once the thread has been through its messages again.
  std::atomic<int> phase{0};
  std::function<void()> look = [&] {
    const HWND dialog = ::GetActiveWindow();
    if (phase == 0) {
      wchar_t text[128] = {};
      ::GetWindowTextW(dialog, text, 128);
      caption = text;
      status = ItemText(dialog, CModalProgress::kStatusId);
      middle = Middle(dialog);
      ownerMiddle = Middle(Owner()->GetSafeHwnd());
      phase = 1;
      std::thread([&] {
        for (int file = 0; file <= 5; ++file) progress.SetPos(file, 5);
        phase = 2;
      }).detach();
    } else if (phase == 2 || phase == 5) {
      ++phase;
    } else if (phase == 3) {
      afterEnd = Bar(dialog);
      phase = 4;
      std::thread([&] {
        progress.SetPos(4, 5);
        phase = 5;
      }).detach();
    } else if (phase == 6) {
      afterLast = Bar(dialog);
      std::thread([&] { progress.Finish(); }).join();
      return;
    }
    null_host::WhenIdle(look);
  };
  null_host::WhenIdle(look);
  EXPECT_EQ(progress.DoModal(), IDOK);
  EXPECT_EQ(caption, LoadText(kCaption));
  EXPECT_EQ(status, LoadText(kStatusText));
  EXPECT_LE(std::abs(middle.x - ownerMiddle.x), 1) << "the dialog opens centred over its owner";
  EXPECT_LE(std::abs(middle.y - ownerMiddle.y), 1);
  EXPECT_EQ(afterEnd, std::make_pair(5, 5));
  EXPECT_EQ(afterLast, std::make_pair(4, 5));
  EXPECT_FALSE(progress.IsCancelled());
}

TEST_F(ModalProgress, AFinishBeforeTheDialogOpensEndsItRightAfterItOpens) {
  CModalProgress progress(Owner(), -1, -1);
  std::thread([&] { progress.Finish(); }).join();
  progress.SetPos(3, 10);  // no window yet: nothing happens
  EXPECT_EQ(progress.DoModal(), IDOK);
}

TEST_F(ModalProgress, TheWorkersPositionsShowOnTheMainWindowsTaskbarButton) {
  RecordingTaskbar taskbar;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_TaskbarList, static_cast<IClassFactory*>(&taskbar), CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  const HWND main = ::CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr);
  CWinApp app;
  CWnd mainWindow;
  mainWindow.Attach(main);
  app.m_pMainWnd = &mainWindow;
  {
    CModalProgress progress(Owner(), -1, -1);
    // The positions are posted; the look after the next has seen them shown.
    int looks = 0;
    std::function<void()> look = [&] {
      if (looks == 0) {
        std::thread([&] {
          progress.SetPos(1, 4);
          progress.SetPos(4, 4);
        }).join();
      } else if (looks == 2) {
        progress.Finish();
        return;
      }
      ++looks;
      null_host::WhenIdle(look);
    };
    null_host::WhenIdle(look);
    EXPECT_EQ(progress.DoModal(), IDOK);
  }
  app.m_pMainWnd = nullptr;
  mainWindow.Detach();
  EXPECT_EQ(taskbar.calls, (std::vector<std::string>{"value 1/4", "value 4/4", "state 0"}));
  EXPECT_EQ(taskbar.windows, std::vector<HWND>(3, main));
  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(taskbar.references, 0u) << "the dialog lets the taskbar object go";
  ::DestroyWindow(main);
}

TEST_F(ModalProgress, CancelClosesTheDialogAndStopsTheWorker) {
  CModalProgress progress(Owner(), kStatusText, -1);
  std::atomic<int> reports{0};
  std::thread worker;
  null_host::WhenIdle([&] {
    const HWND dialog = ::GetActiveWindow();
    worker = std::thread([&, dialog] {
      while (!progress.IsCancelled()) {
        progress.SetPos(++reports % 100, 100);
        if (reports == 1) Press(dialog, IDCANCEL);  // the user cancels once the work is under way
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      progress.SetPos(1, 100);  // late: the window may be gone
      progress.Finish();
    });
  });
  EXPECT_EQ(progress.DoModal(), IDCANCEL);
  worker.join();
  EXPECT_TRUE(progress.IsCancelled());
  EXPECT_GT(reports.load(), 0);
  progress.SetPos(2, 100);  // the window is gone: nothing happens
}

}  // namespace
