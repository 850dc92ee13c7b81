// SPDX-License-Identifier: GPL-3.0-or-later
// The modal progress dialog on the headless host with a real worker thread: the worker's
// positions on the bar, its finish ending the dialog (also a finish before the dialog opened),
// and a cancel that closes the dialog and stops the worker, whose late reports then do nothing.
#include "klu/dialogs/progress/modal_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "klu/tests/dialog_test_host.h"
#include "klu/shell/shell_helpers.h"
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
};

TEST_F(ModalProgress, TheWorkersPositionsShowAndItsFinishEndsTheDialog) {
  CModalProgress progress(Owner(), kStatusText, kCaption);
  std::wstring caption, status;
  std::pair<int, int> afterEnd{}, afterLast{};
  // The dialog's thread looks whenever it would wait, so after every posted position.
  std::atomic<int> phase{0};
  std::function<void()> look = [&] {
    const HWND dialog = ::GetActiveWindow();
    if (phase == 0) {
      wchar_t text[128] = {};
      ::GetWindowTextW(dialog, text, 128);
      caption = text;
      status = ItemText(dialog, CModalProgress::kStatusId);
      phase = 1;
      std::thread([&] {
        for (int file = 0; file <= 5; ++file) progress.SetPos(file, 5);
        phase = 2;
      }).detach();
    } else if (phase == 2) {
      afterEnd = Bar(dialog);
      phase = 3;
      std::thread([&] {
        progress.SetPos(4, 5);
        phase = 4;
      }).detach();
    } else if (phase == 4) {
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
