// SPDX-License-Identifier: GPL-3.0-or-later
// The notice dialog on the headless host: what it shows, the box that silences it stored and
// honoured, and a notice without the box.
#include "klu/dialogs/notice/notice_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kba/registry.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Runs the notice for real and checks both what it displayed and what it left in the settings. Run
// blocks until the dialog closes, so each test first queues a callback that fills a Seen and
// presses OK, then calls Run and compares the results.
constexpr wchar_t kKey[] = L"InstallSomethingDlg";

// Makes a text id look like a text pointer: 30817 is below 0x10000 (65536), so the dialog loads
// the text with that id.
const wchar_t* Id(UINT id) { return reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(id)); }

// What the open notice showed, and the answer given to it.
struct Seen {
  bool shown = false;
  std::wstring title, message, link;
  bool boxVisible = false;
};

class NoticeDialog : public DialogTestHost {
 protected:
  NoticeDialog() : DialogTestHost("Software\\KelvoNoticeDialogTest", RECT{100, 100, 500, 400}) {}
  // Answers the next notice with OK, ticking its box first when asked.
  void AnswerNextNotice(Seen& seen, bool tickBox) {
    // Holds a reference to the caller's Seen, which must therefore outlive the callback.
    null_host::WhenIdle([&seen, tickBox] {
      const HWND dialog = ::GetActiveWindow();
      seen.shown = ::GetDlgItem(dialog, CInstallSomethingDlg::kMessageId) != nullptr;
      // Without an open notice the active window has no message control. The callback then leaves
      // shown false and clicks nothing.
      if (!seen.shown) return;
      wchar_t title[256] = {};
      ::GetWindowTextW(dialog, title, 256);
      seen.title = title;
      seen.message = ItemText(dialog, CInstallSomethingDlg::kMessageId);
      seen.link = ItemText(dialog, CInstallSomethingDlg::kLinkId);
      seen.boxVisible = ::IsWindowVisible(::GetDlgItem(dialog, CInstallSomethingDlg::kDontShowId));
      // The tick has to come before OK, which closes the dialog and fixes the box's state.
      if (tickBox) ::SendDlgItemMessageW(dialog, CInstallSomethingDlg::kDontShowId, BM_CLICK, 0, 0);
      ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    });
  }
};

TEST_F(NoticeDialog, ATickedBoxSilencesTheNoticeFromThenOn) {
  Seen first;
  AnswerNextNotice(first, false);
  EXPECT_EQ(CInstallSomethingDlg::Run(CWnd::FromHandle(owner_), Id(30817), Id(30820), L"More", TRUE, kKey,
                                      L"bShowNextTimeBPP"),
            IDOK);
  EXPECT_TRUE(first.shown);
  EXPECT_EQ(first.title, Text(100));
  EXPECT_EQ(first.message, Text(30817));
  EXPECT_EQ(first.link, L"More");
  EXPECT_TRUE(first.boxVisible);
  // The default passed is the opposite of the expected value, so a setting that was never stored
  // would fail the check.
  EXPECT_TRUE(KbaLoadRegBOOLW(kKey, L"bShowNextTimeBPP", FALSE, 0));

  Seen second;
  AnswerNextNotice(second, true);
  CInstallSomethingDlg::Run(CWnd::FromHandle(owner_), Id(30817), Id(30820), Id(30820), TRUE, kKey,
                            L"bShowNextTimeBPP");
  EXPECT_TRUE(second.shown);
  EXPECT_FALSE(KbaLoadRegBOOLW(kKey, L"bShowNextTimeBPP", TRUE, 0));

  // Silenced: the answer comes at once and nothing is shown.
  Seen third;
  AnswerNextNotice(third, false);
  EXPECT_EQ(CInstallSomethingDlg::Run(CWnd::FromHandle(owner_), Id(30817), Id(30820), Id(30820), TRUE, kKey,
                                      L"bShowNextTimeBPP"),
            1);
  // Run returned without a modal loop, so the queued callback may not have run yet. Pumping gives
  // it the chance while third still exists.
  null_host::PumpMessages();
  EXPECT_FALSE(third.shown);
}

TEST_F(NoticeDialog, WithoutTheBoxTheNoticeIsShownAndNothingIsStored) {
  // A stored FALSE would silence a notice that offers the box. This one must appear all the same.
  KbaSaveRegBOOLW(kKey, L"bShowNextTimeADO", FALSE, 0);
  Seen seen;
  AnswerNextNotice(seen, false);
  CInstallSomethingDlg::Run(CWnd::FromHandle(owner_), L"The driver is missing.", L"https://example.org/driver",
                            L"Get the driver", FALSE, kKey, L"bShowNextTimeADO");
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.message, L"The driver is missing.");
  EXPECT_EQ(seen.link, L"Get the driver");
  EXPECT_FALSE(seen.boxVisible);
  // The box was left unticked, so saving its state would have turned the value to TRUE. FALSE
  // shows that the setting was left alone.
  EXPECT_FALSE(KbaLoadRegBOOLW(kKey, L"bShowNextTimeADO", TRUE, 0));
}

}  // namespace
